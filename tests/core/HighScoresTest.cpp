/*
 * Checks the high-score list: where a new score places, how an entry goes in, and how Module1
 * loads and saves HighScores.xml along with the Invader score in Korvane.ini. HighScorePlace and
 * HighScoreEntry work on lists parsed in memory. The Store tests run against a temporary game
 * folder with every message box recorded, then check the files on disk and the messages. A missing
 * or damaged list gives the defaults, and a damaged one is set aside as .bad. A save that cannot
 * write a file shows one message for that file.
 */
#include "core/HighScores.h"
#include "core/App.h"
#include "core/Module1.h"
#include "core/Services.h"
#include "platform/app/Modal.h"
#include "platform/files/FolderItem.h"
#include "platform/xml/XmlDocument.h"

#include "tests/support/TempUserFolders.h"

#include <gtest/gtest.h>

using platform::Ref;
using platform::XmlDocument;

namespace {

// Walks from the root to the entry-th child, then to its field-th child, and returns its text:
// field 0 is the name, 1 the score, 2 the date. Each node must exist.
QString FieldOf(const XmlDocument& list, int entry, int field) {
    return list.Root()->Child(entry)->Child(field)->FirstChild()->Value();
}

// A list with the given scores, best first, named after their place.
Ref<XmlDocument> ListOf(std::initializer_list<int> scores) {
    // Every date is D; any number of scores is taken, unchecked, so a list can be built short or
    // out of order.
    QString text = QStringLiteral("<HighScores>");
    int i = 0;
    for (int s : scores)
        text += QStringLiteral("<List><Name>P%1</Name><Score>%2</Score><Date>D</Date></List>")
                    .arg(i++)
                    .arg(s);
    return platform::New<XmlDocument>(text + QStringLiteral("</HighScores>"));
}

// The application object with its preferences file in a temporary data folder.
struct Store : ::testing::Test {
    // Korvane.ini sits in the game folder through myINI, and each message box is recorded and
    // answered with 0.
    TempUserFolders folders;
    App app;
    std::vector<QString> boxes;

    Store() {
        Module1::ResetAll();
        QDir().mkpath(folders.GamePath());
        app.myINI = platform::New<iniClass>(
            platform::New<platform::FolderItem>(folders.GamePath() + "/Korvane.ini"));
        platform::SetModalResponder([this](const platform::ModalRequest& r) {
            boxes.push_back(r.message);
            return 0;
        });
    }
    // Clears the responder, the name entry hook and the Module1 state for the next test.
    ~Store() override {
        platform::SetModalResponder({});
        Services::RunNameEntry = nullptr;
        Module1::ResetAll();
    }
};

} // namespace

// A score goes under those it equals, so 50 ties the tenth default and gets no place (-1), while
// 51 beats it for place 9. 15000 ties the first entry and takes place 1.
TEST(HighScorePlace, NewEntriesGoUnderEqualScores) {
    struct Case {
        int score;
        int place;
    };
    const auto defaults = HighScores::DefaultList();
    for (const Case c : {Case{51, 9}, Case{50, -1}, Case{15001, 0}, Case{15000, 1}, Case{7501, 2},
                         Case{7500, 3}, Case{0, -1}, Case{-5, -1}}) {
        EXPECT_EQ(HighScores::PlaceFor(*defaults, c.score), c.place) << c.score;
    }
    // Equal to entry k and above entry k+1: place k+1.
    const auto ties = ListOf({900, 800, 800, 800, 700, 600, 500, 400, 300, 0});
    EXPECT_EQ(HighScores::PlaceFor(*ties, 800), 4);
    EXPECT_EQ(HighScores::PlaceFor(*ties, 801), 1);
    EXPECT_EQ(HighScores::PlaceFor(*ties, 0), -1);
}

TEST(HighScoreEntry, ShiftsTheLowerEntriesAndDropsTheLast) {
    auto list = ListOf({100, 90, 80, 70, 60, 50, 40, 30, 20, 10});
    // Entering at place 3 moves the old entries 3 to 8 down one and drops the tenth, score 10; the
    // name is cleaned before it is stored.
    HighScores::Enter(*list, 3, "  New\x01 One\t ", 75, "12/12/26");
    EXPECT_EQ(FieldOf(*list, 3, 0), "New One"); // control character gone, blanks trimmed
    EXPECT_EQ(FieldOf(*list, 3, 1), "75");
    EXPECT_EQ(FieldOf(*list, 3, 2), "12/12/26");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(FieldOf(*list, i, 0), QStringLiteral("P%1").arg(i));
    for (int i = 4; i < 10; ++i) // former entries 3..8
        EXPECT_EQ(FieldOf(*list, i, 0), QStringLiteral("P%1").arg(i - 1));
    EXPECT_TRUE(HighScores::IsWellFormedList(*list));
}

// The Invader score is read from Korvane.ini even though no list file exists, and loading alone
// creates no list file.
TEST_F(Store, MissingFileGivesTheDefaultsAndWritesNothing) {
    folders.WriteData("Korvane/Korvane.ini", "[Scores]\rInvader=4200\r");
    Module1::GetHighScores();
    ASSERT_TRUE(Module1::myhighScores);
    const int expected[] = {15000, 10000, 7500, 5000, 3000, 2000, 1000, 500, 250, 50};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(FieldOf(*Module1::myhighScores, i, 0), "Unknown");
        EXPECT_EQ(FieldOf(*Module1::myhighScores, i, 1), QString::number(expected[i]));
        EXPECT_EQ(FieldOf(*Module1::myhighScores, i, 2), "None");
    }
    EXPECT_EQ(Module1::InvaderHighScore, 4200);
    EXPECT_FALSE(folders.DataExists("Korvane/HighScores.xml"));
}

// Four names entered at places 0 to 3 with 20000 down to 19997 push the defaults down four, so
// entry 4 is the old first, 15000. Markup, quotes, non-ASCII text and the CDATA end must all
// reload unchanged.
TEST_F(Store, NamesWithMarkupAndNonAsciiSurviveASaveAndLoad) {
    Module1::GetHighScores();
    EXPECT_EQ(Module1::InvaderHighScore, 0); // no key
    const QString names[] = {"<b>&amp;</b>", "Tom & \"Jerry\" 'x'", "Zoë Ærø 北京", "]]>"};
    int place = 0;
    for (const auto& name : names) {
        HighScores::Enter(*Module1::myhighScores, place, name, 20000 - place, "1/2/26");
        ++place;
    }
    Module1::InvaderHighScore = 777;
    Module1::SaveHighScores();
    EXPECT_TRUE(boxes.empty());

    Module1::myhighScores.Reset();
    Module1::InvaderHighScore = 0;
    Module1::GetHighScores();
    place = 0;
    for (const auto& name : names)
        EXPECT_EQ(FieldOf(*Module1::myhighScores, place++, 0), name);
    EXPECT_EQ(FieldOf(*Module1::myhighScores, 4, 1), "15000"); // the defaults moved down
    EXPECT_EQ(Module1::InvaderHighScore, 777);
    // The preferences file is created holding only the Scores section.
    EXPECT_EQ(folders.ReadData("Korvane/Korvane.ini"), QByteArray("[Scores]\rInvader=777\r"));
}

// Damaged also covers lists that parse but lack exactly ten entries of three non-empty fields.
// Each is set aside byte for byte and replaced by the defaults.
TEST_F(Store, ADamagedFileIsSetAsideAndTheNextSaveWritesAGoodOne) {
    const QString entry = "<List><Name>A</Name><Score>1</Score><Date>D</Date></List>";
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"not XML", "<HighScores><List>"},
        {"empty file", ""},
        {"nine entries", "<HighScores>" + entry.repeated(9) + "</HighScores>"},
        {"eleven entries", "<HighScores>" + entry.repeated(11) + "</HighScores>"},
        {"a field without text",
         "<HighScores>" + entry.repeated(9) +
             "<List><Name></Name><Score>1</Score><Date>D</Date></List></HighScores>"},
        {"a field too many",
         "<HighScores>" + entry.repeated(9) +
             "<List><Name>A</Name><Score>1</Score><Date>D</Date><X>y</X></List></HighScores>"},
    };
    for (const auto& c : cases) {
        // Removed each round so the set-aside name stays .bad.
        QFile::remove(folders.GamePath() + "/HighScores.xml.bad");
        folders.WriteData("Korvane/HighScores.xml", c.text.toUtf8());
        Module1::GetHighScores();
        ASSERT_TRUE(Module1::myhighScores) << c.name;
        EXPECT_TRUE(HighScores::IsWellFormedList(*Module1::myhighScores)) << c.name;
        EXPECT_EQ(FieldOf(*Module1::myhighScores, 0, 1), "15000") << c.name;
        EXPECT_FALSE(folders.DataExists("Korvane/HighScores.xml")) << c.name;
        EXPECT_EQ(folders.ReadData("Korvane/HighScores.xml.bad"), c.text.toUtf8()) << c.name;
    }
    // A save after the fallback writes a list file that then loads as well formed.
    Module1::SaveHighScores();
    Module1::myhighScores.Reset();
    Module1::GetHighScores();
    EXPECT_TRUE(HighScores::IsWellFormedList(*Module1::myhighScores));
    EXPECT_FALSE(folders.ReadData("Korvane/HighScores.xml").isEmpty());
}

// Names that load only through escaping or CDATA, and an unusual instruction, must be written so
// that the next load takes them rather than setting the file aside.
TEST_F(Store, AHandEditedListThatLoadsStaysLoadableAfterTheNextScore) {
    const QString entry = "<List><Name>%1</Name><Score>%2</Score><Date>D</Date></List>";
    // The first two names score 900 and 800, then P2 to P9 score 800 - 50 i, from 700 down to 350.
    // After 1000 goes in at place 0, the 350 drops, and entry 9 holds the 400 that was entry 8.
    const auto list = [&](const QString& first, const QString& second) {
        QString text = "<HighScores>" + entry.arg(first).arg(900) + entry.arg(second).arg(800);
        for (int i = 2; i < 10; ++i)
            text += entry.arg(QStringLiteral("P%1").arg(i)).arg(800 - 50 * i);
        return text + "</HighScores>";
    };
    const struct {
        const char* name;
        QString text;
        QString firstName;  // entry 0's name as loaded, which moves to entry 1
        QString secondName; // entry 1's, which moves to entry 2
    } cases[] = {
        // The name that ends a CDATA section, moved into one.
        {"a CDATA name under one holding ]]>", list("]]&gt;", "<![CDATA[Unknown]]>"), "]]>",
         "Unknown"},
        {"a CDATA name holding markup", list("<![CDATA[<b>&amp;]]>", "B"), "<b>&amp;", "B"},
        // The parser takes this instruction but refuses it as it would be written back.
        {"an odd instruction before the list", "<?$?>" + list("A", "B"), "A", "B"},
    };
    for (const auto& c : cases) {
        QFile::remove(folders.GamePath() + "/HighScores.xml.bad");
        folders.WriteData("Korvane/HighScores.xml", c.text.toUtf8());
        Module1::GetHighScores();
        ASSERT_EQ(FieldOf(*Module1::myhighScores, 0, 0), c.firstName) << c.name << ": loaded";

        HighScores::Enter(*Module1::myhighScores, 0, "Top", 1000, "D");
        Module1::SaveHighScores();
        Module1::myhighScores.Reset();
        Module1::GetHighScores();
        EXPECT_FALSE(folders.DataExists("Korvane/HighScores.xml.bad")) << c.name << ": set aside";
        EXPECT_EQ(FieldOf(*Module1::myhighScores, 0, 0), "Top") << c.name;
        EXPECT_EQ(FieldOf(*Module1::myhighScores, 1, 0), c.firstName) << c.name;
        EXPECT_EQ(FieldOf(*Module1::myhighScores, 2, 0), c.secondName) << c.name;
        EXPECT_EQ(FieldOf(*Module1::myhighScores, 9, 1), "400") << c.name << ": the last moved out";
    }
    EXPECT_TRUE(boxes.empty());
}

// The folder is made after the load, so only the save meets it: one message for the list file, and
// the Invader score still reaches Korvane.ini.
TEST_F(Store, AListFileThatCannotBeCreatedIsReportedAndTheInvaderScoreStillStored) {
    Module1::GetHighScores();
    QDir().mkpath(folders.GamePath() + "/HighScores.xml"); // a folder in the file's place
    Module1::InvaderHighScore = 31;
    Module1::SaveHighScores();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error finding high scores file!");
    EXPECT_EQ(folders.ReadData("Korvane/Korvane.ini"), QByteArray("[Scores]\rInvader=31\r"));
}

TEST_F(Store, AFailingPreferencesWriteEndsTheSaveWithItsMessage) {
    Module1::GetHighScores();
    QDir(folders.GamePath()).removeRecursively();
    // The game folder replaced by a plain file: neither file can be created in it.
    TempUserFolders::Write(folders.GamePath(), "not a folder");
    Module1::SaveHighScores();
    // Two messages in order: the list file first, then the preferences.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Error finding high scores file!");
    EXPECT_EQ(boxes[1], "Error saving high scores!");
}

// RunNameEntry is called with the place and score only when PlaceFor finds a place. 50 ties the
// last default and opens nothing; 51 and 15001 go to places 9 and 0.
TEST_F(Store, CheckHighScoreOpensTheNameEntryOnlyForAPlace) {
    Module1::GetHighScores();
    std::vector<std::pair<int, int>> entries;
    Services::RunNameEntry = [&](int32_t place, int32_t score) {
        entries.emplace_back(place, score);
    };
    Module1::CheckHighScore(50);
    EXPECT_TRUE(entries.empty());
    Module1::CheckHighScore(51);
    Module1::CheckHighScore(15001);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], std::make_pair(9, 51));
    EXPECT_EQ(entries[1], std::make_pair(0, 15001));
}
