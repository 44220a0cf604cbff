/*
 * Checks the high-score window against a stored XML list and the Scores/Invader preference, then
 * exercises its clear button, its close keys and its cell painting. The fixture resets the shared
 * game state and points the preferences object at a temporary game folder. Open writes whichever
 * data files it is given, loads the list through Module1 and only then fetches the window, so a
 * test must call Open before it touches any window. ModalHooks answers the confirmation dialog
 * with a preset choice and records every request, which lets the clear tests see the exact
 * question that was asked.
 */
#include "core/App.h"
#include "core/HighScores.h"
#include "core/Module1.h"
#include "dialogs/frmHighScores.h"
#include "platform/app/Windows.h"
#include "platform/files/FolderItem.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"
#include "platform/testing/ModalHooks.h"
#include "platform/testing/TestApplication.h"
#include "platform/xml/XmlDocument.h"

#include "tests/support/TempUserFolders.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using platform::Ref;
namespace pt = platform::testing;

namespace {

// Ten entries, one for each row the window is expected to show. The first holds escaped markup.
// The second has a non-ASCII name, a leading-zero score and a free-text date. Together they show
// whether cell texts arrive exactly as they were stored.
const QByteArray kSavedList =
    "<HighScores>"
    "<List><Name>Tom &amp; &lt;Jerry&gt;</Name><Score>90210</Score><Date>3/4/25</Date></List>"
    "<List><Name>Zoë</Name><Score>007</Score><Date>whenever</Date></List>"
    "<List><Name>C</Name><Score>7000</Score><Date>1/1/01</Date></List>"
    "<List><Name>D</Name><Score>6000</Score><Date>1/1/01</Date></List>"
    "<List><Name>E</Name><Score>5000</Score><Date>1/1/01</Date></List>"
    "<List><Name>F</Name><Score>4000</Score><Date>1/1/01</Date></List>"
    "<List><Name>G</Name><Score>3000</Score><Date>1/1/01</Date></List>"
    "<List><Name>H</Name><Score>2000</Score><Date>1/1/01</Date></List>"
    "<List><Name>I</Name><Score>1000</Score><Date>1/1/01</Date></List>"
    "<List><Name>J</Name><Score>5</Score><Date>None</Date></List>"
    "</HighScores>";

// The scores the window is expected to show when no list file exists or after a clear.
// ExpectDefaults pairs them row by row with the name Unknown and the date None.
const QString kDefaultScores[] = {"15000", "10000", "7500", "5000", "3000",
                                  "2000",  "1000",  "500",  "250",  "50"};

class HighScoreList : public ::testing::Test {
protected:
    // ResetAll runs first so that no list or flag survives from an earlier test. The game folder
    // is created before the preferences object is given a file inside it.
    HighScoreList() {
        Module1::ResetAll();
        QDir().mkpath(folders.GamePath());
        app.myINI = platform::New<iniClass>(
            platform::New<platform::FolderItem>(folders.GamePath() + "/Korvane.ini"));
    }
    // The state is reset again on teardown so that the store loaded here does not reach the next
    // test.
    ~HighScoreList() override { Module1::ResetAll(); }

    // The store as start-up loads it, then the window as the menu opens it.
    Ref<frmHighScores> Open(const QByteArray& file, const QByteArray& ini) {
        // An empty argument writes nothing, which is how the tests get the case with no file.
        // Non-empty data replaces the stored file.
        if (!file.isEmpty())
            folders.WriteData("Korvane/HighScores.xml", file);
        if (!ini.isEmpty())
            folders.WriteData("Korvane/Korvane.ini", ini);
        // The list is loaded into Module1 before the window is fetched, because the tests expect
        // the window to show whatever the store holds at the moment it opens.
        Module1::GetHighScores();
        return platform::Windows::Get<frmHighScores>();
    }

    // Returns the name, score and date texts of one row, so a whole row can be compared as one
    // list.
    static QStringList Row(const frmHighScores& w, int row) {
        return {w.ListBox1.Cell(row, 0), w.ListBox1.Cell(row, 1), w.ListBox1.Cell(row, 2)};
    }

    // A wrong row count ends the helper at the ASSERT, so Cell is never asked for rows that do not
    // exist.
    static void ExpectDefaults(const frmHighScores& w) {
        ASSERT_EQ(w.ListBox1.ListCount(), 10);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(Row(w, i), (QStringList{"Unknown", kDefaultScores[i], "None"})) << i;
    }

    bool FileExists() const { return folders.DataExists("Korvane/HighScores.xml"); }

    // Members are built in this order and destroyed in reverse. The temporary folders therefore
    // outlive the window scope, the app and the modal hooks.
    TempUserFolders folders;
    pt::WindowScope scope;
    App app;
    pt::ModalHooks modal;
};

} // namespace

// The ini text uses carriage returns as line breaks and sets the Invader preference to 4200. No
// column may start sorted, and each cell must show its stored text unchanged.
TEST_F(HighScoreList, ShowsTheEntriesAsStoredUnderTheirHeadings) {
    const auto w = Open(kSavedList, "[Scores]\rInvader=4200\r");
    EXPECT_EQ(w->Title(), "History's Heros");
    ASSERT_EQ(w->ListBox1.ColumnCount(), 3);
    EXPECT_EQ(w->ListBox1.Heading(0), "Name");
    EXPECT_EQ(w->ListBox1.Heading(1), "Score");
    EXPECT_EQ(w->ListBox1.Heading(2), "Date");
    EXPECT_EQ(w->ListBox1.ColumnAlignment(0), platform::TextAlign::Left);
    EXPECT_EQ(w->ListBox1.ColumnAlignment(1), platform::TextAlign::Center);
    EXPECT_EQ(w->ListBox1.ColumnAlignment(2), platform::TextAlign::Center);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(w->ListBox1.ColumnSortDirection(c), 0);

    ASSERT_EQ(w->ListBox1.ListCount(), 10);
    EXPECT_EQ(Row(*w, 0), (QStringList{"Tom & <Jerry>", "90210", "3/4/25"}));
    // Texts are shown as stored: the score is not reformatted, the date not parsed.
    EXPECT_EQ(Row(*w, 1), (QStringList{QStringLiteral("Zoë"), "007", "whenever"}));
    EXPECT_EQ(Row(*w, 9), (QStringList{"J", "5", "None"}));
    // The Invader figure comes from the preference, not from the list file.
    EXPECT_EQ(w->StaticText1.Text(), "Invader Score: 4200");
}

TEST_F(HighScoreList, WithoutAFileShowsTheDefaultsAndAnInvaderScoreOfZero) {
    // With neither file present, the window is expected to fall back to the ten default rows. The
    // missing Invader key must read as zero.
    const auto w = Open({}, {});
    ExpectDefaults(*w);
    EXPECT_EQ(w->StaticText1.Text(), "Invader Score: 0");
}

TEST_F(HighScoreList, ClearAsksAndOnlyTheClearButtonEmptiesTheList) {
    struct Case {
        const char* what;
        int answer; // index into the dialog's buttons: action, cancel, alternate
        bool cleared;
    };
    // Answer 0 picks Keep and answer 2 picks Clear, matching the three choices asserted below,
    // whose middle (cancel) entry is empty.
    for (const Case c : {Case{"Keep", 0, false}, Case{"Clear", 2, true}}) {
        SCOPED_TRACE(c.what);
        const auto w = Open(kSavedList, "[Scores]\rInvader=4200\r");
        // Requests accumulate across the loop, so the count is taken before the push and exactly
        // one new request is expected.
        const size_t asked = modal.Requests().size();
        modal.Answer(c.answer);
        w->PushButton2.Push();

        ASSERT_EQ(modal.Requests().size(), asked + 1);
        const auto& request = modal.Requests().back();
        EXPECT_EQ(request.kind, platform::ModalRequest::Kind::MessageDialog);
        EXPECT_EQ(request.message, "Do you want to clear your History's Heros?");
        EXPECT_EQ(request.explanation, "If you clear, your high scores will be lost.");
        EXPECT_EQ(request.choices, (QStringList{"Keep", "", "Clear"}));

        EXPECT_FALSE(w->Closed());
        // Clearing is expected to delete the stored file rather than write defaults into it.
        // Keeping leaves the file where it is.
        EXPECT_EQ(FileExists(), !c.cleared);
        if (c.cleared)
            ExpectDefaults(*w);
        else
            EXPECT_EQ(Row(*w, 0), (QStringList{"Tom & <Jerry>", "90210", "3/4/25"}));
        // Neither answer touches the Invader score, because it lives in the preferences and not in
        // the list.
        EXPECT_EQ(w->StaticText1.Text(), "Invader Score: 4200");
        w->Close();
        // Returning to the loop lets the closed window go, so the next iteration's Open, and the
        // Get after the loop, each produce a fresh window.
        pt::WindowScope::ReturnToLoop();
    }
    // Reopened after the clear, the window reads the defaults again.
    const auto again = platform::Windows::Get<frmHighScores>();
    ExpectDefaults(*again);
}

TEST_F(HighScoreList, ClearWithoutAFileRefillsTheDefaultsSilently) {
    // Here the changed list lives only in memory. An entry is added to the defaults and shown
    // through FillHighList, and then Clear is answered with no file on disk. The window must go
    // back to the defaults, and no error message may appear for the missing file.
    const auto w = Open({}, "[Scores]\rInvader=17\r");
    Module1::myhighScores = HighScores::DefaultList();
    HighScores::Enter(*Module1::myhighScores, 0, QStringLiteral("Unsaved"), 99999, "x");
    w->FillHighList();
    EXPECT_EQ(w->ListBox1.Cell(0, 0), "Unsaved");
    modal.Answer(2);
    w->PushButton2.Push();
    ExpectDefaults(*w);
    EXPECT_EQ(w->StaticText1.Text(), "Invader Score: 17");
    EXPECT_EQ(modal.Requests().size(), 1u) << "only the question, no message";
    EXPECT_FALSE(FileExists());
}

TEST_F(HighScoreList, CloseReturnAndEscapeEachCloseTheWindow) {
    enum class How { Button, Return, Escape };
    // Each way of leaving gets a fresh window. ReturnToLoop lets the closed window go before the
    // next case opens its own.
    for (How how : {How::Button, How::Return, How::Escape}) {
        const auto w = Open({}, {});
        switch (how) {
        case How::Button:
            w->PushButton1.Push();
            break;
        case How::Return:
            QTest::keyClick(w->Content(), Qt::Key_Return);
            break;
        case How::Escape:
            QTest::keyClick(w->Content(), Qt::Key_Escape);
            break;
        }
        EXPECT_TRUE(w->Closed()) << static_cast<int>(how);
        pt::WindowScope::ReturnToLoop();
    }
}

TEST_F(HighScoreList, EveryCellFadesFromTheTopColourToTheBottomColour) {
    // Three cells from different rows and columns are painted into an offscreen 119 by 16 picture,
    // and each is sampled at its left edge, middle and right edge. The handler is expected to
    // return false every time.
    const auto w = Open({}, {});
    struct Line {
        int y;
        QRgb colour;
    };
    // Cells 16 high: the top line is the top colour; line 8 has the channels 243.5, 239.5 and
    // 238.5 before they are made whole numbers; line 15 is one step above the bottom colour.
    const Line lines[] = {
        {0, qRgb(255, 251, 250)}, {8, qRgb(243, 239, 238)}, {15, qRgb(233, 229, 228)}};
    for (const auto& [row, column] : {std::pair{0, 0}, std::pair{5, 1}, std::pair{9, 2}}) {
        platform::Picture cell(119, 16);
        EXPECT_FALSE(w->ListBox1_CellBackgroundPaint(*cell.Graphics(), row, column));
        for (const Line& line : lines) {
            for (int x : {0, 60, 118})
                EXPECT_EQ(cell.Pixel(x, line.y), line.colour)
                    << "row " << row << " column " << column << " y " << line.y << " x " << x;
        }
    }

    // On screen: the top pixel line of every visible cell carries the top colour.
    w->Show();
    // The grab checks the real paint path. x sits 5 pixels inside each column, and y is the row's
    // top line, which must carry the top colour in every visible cell.
    const QImage shot = w->ListBox1.Widget()->grab().toImage();
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 3; ++column) {
            const int x = w->ListBox1.ColumnLeft(column) + 5;
            const int y = w->ListBox1.RowTop(row);
            // Stops the test when a row's top lies below the grabbed image, instead of comparing a
            // pixel outside it.
            ASSERT_LT(y, shot.height());
            EXPECT_EQ(shot.pixel(x, y), qRgb(255, 251, 250)) << row << "," << column;
        }
    }
}
