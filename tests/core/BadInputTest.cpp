// Damaged, odd or unwritable files in the player's data folder: each gives one clear outcome,
// and nothing the player had is lost.
#include "core/App.h"
#include "core/HighScores.h"
#include "core/IniText.h"
#include "core/Module1.h"
#include "core/Services.h"
#include "core/iniClass.h"
#include "platform/app/Modal.h"
#include "platform/errors/Exceptions.h"
#include "platform/files/FolderItem.h"
#include "platform/files/TextStreams.h"
#include "platform/xml/XmlDocument.h"

#include "tests/support/TempUserFolders.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <functional>
#include <limits>
#include <ostream>
#include <vector>

using platform::Ref;
using platform::XmlDocument;

namespace {

// Expected values for numbers beyond 32 bits. The cases below read a larger text as kMaxInt and a
// smaller one as kMinInt; for example, SoundVolume=99999999999 reads as kMaxInt.
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();

// Walks from the root to the entry-th child, then to its field-th child, and returns that child's
// text. With the layout Entry writes, field 0 is the name, 1 the score and 2 the date. Every node
// on the way must exist, so a field with no text cannot be read this way.
QString FieldOf(const XmlDocument& list, int entry, int field) {
    return list.Root()->Child(entry)->Child(field)->FirstChild()->Value();
}

// Takes the score text of the first ten entries, in list order; the list must hold at least ten,
// as the tests expect of every loaded list.
QStringList ScoresOf(const XmlDocument& list) {
    QStringList scores;
    for (int i = 0; i < 10; ++i)
        scores << FieldOf(list, i, 1);
    return scores;
}

// The scores of the built-in list, best first; a load that ends up with exactly these has fallen
// back to the defaults.
const QStringList kDefaultScores = {"15000", "10000", "7500", "5000", "3000",
                                    "2000",  "1000",  "500",  "250",  "50"};

// One entry with its fields in name, score, date order; the texts go in unescaped, so a caller can
// put markup or damage straight into the file.
QString Entry(const QString& name, const QString& score, const QString& date = "1/2/26") {
    return "<List><Name>" + name + "</Name><Score>" + score + "</Score><Date>" + date +
           "</Date></List>";
}

// A list file as the store writes it, with the scores given (best first).
QByteArray ListFile(const QStringList& scores, const QString& root = "HighScores") {
    // Entries are named P0, P1, ... in the order of the scores given; root lets a case use another
    // outer element name.
    QString text = '<' + root + '>';
    for (int i = 0; i < scores.size(); ++i)
        text += Entry(QStringLiteral("P%1").arg(i), scores[i]);
    return (text + "</" + root + '>').toUtf8();
}

// Ten descending scores unlike the defaults, so a test can tell a list that loaded from one that
// fell back.
const QStringList kPlayerScores = {"9000", "8000", "7000", "6000", "5000",
                                   "4000", "3000", "2000", "1000", "10"};

// Seeded, so each run gets the same bytes for the same seed; each byte is 0 to 255 and may be CR,
// LF or NUL.
QByteArray RandomBytes(quint32 seed, int size) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random.bounded(256));
    return bytes;
}

// Makes a folder and everything in it unwritable for as long as it lives. Permission bits do not
// stop the superuser, so then the files are also marked immutable where the file system allows.
class ReadOnlyFolder {
public:
    // Collects every file under the folder, hidden ones too, then the folder itself. Files become
    // owner read-only and the folder owner read and execute, so its files can still be listed and
    // read but none can be created or removed in it.
    explicit ReadOnlyFolder(const QString& path) {
        QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            mPaths << it.next();
        mPaths << path; // the folder last: its entries are changed before it is locked
        for (const QString& p : mPaths) {
            QFile::setPermissions(p, QFileInfo(p).isDir()
                                         ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                         : QFileDevice::ReadOwner);
            SetImmutable(p, true);
        }
        // Permission and flag changes can fail without notice, so a real write attempt decides
        // Locked; if it succeeds the probe file is removed again so the folder holds only what the
        // test put there.
        const QString probe = path + "/.probe";
        QFile f(probe);
        mLocked = !f.open(QIODevice::WriteOnly);
        if (!mLocked)
            QFile::remove(probe);
    }
    // Clears the immutable flag before restoring owner read, write and execute, since permissions
    // of an immutable file cannot be changed; this lets the temporary folder be cleaned up
    // afterwards.
    ~ReadOnlyFolder() {
        for (const QString& p : mPaths) {
            SetImmutable(p, false);
            QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner);
        }
    }
    // Not copyable, so the restore in the destructor runs once per lock.
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // False when nothing available here could make the folder read-only.
    bool Locked() const { return mLocked; }

private:
    // Only the superuser can set the immutable flag, so for others this does nothing and the
    // permission bits alone must hold. O_RDONLY opens folders as well as files, and O_NONBLOCK
    // keeps the open from waiting on special files. Every failure is ignored; the constructor's
    // probe reports the result.
    static void SetImmutable(const QString& path, bool on) {
        if (geteuid() != 0)
            return;
        const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return;
        int flags = 0;
        // Reads the current flags first so only the immutable bit changes; a file system without
        // these flags fails the read and is left as it is.
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        close(fd);
    }

    // Files first, the folder last; both loops go through them in this order.
    QStringList mPaths;
    // Set only by the constructor's write probe.
    bool mLocked = false;
};

// The application object over a temporary data folder, with every message box recorded.
struct BadFiles : ::testing::Test {
    // Temporary data folder with the game folder inside; every path below points into it.
    TempUserFolders folders;
    App app;
    // Text of every modal message, in the order shown.
    std::vector<QString> boxes;

    // ResetAll clears the Module1 state an earlier test may have left. The responder records the
    // message and answers 0, so no box waits for a click.
    BadFiles() {
        Module1::ResetAll();
        QDir().mkpath(folders.GamePath());
        platform::SetModalResponder([this](const platform::ModalRequest& r) {
            boxes.push_back(r.message);
            return 0;
        });
    }
    // Removes the responder and the name entry hook and resets Module1 again, so nothing set here
    // reaches the next test.
    ~BadFiles() override {
        platform::SetModalResponder({});
        Services::RunNameEntry = nullptr;
        Module1::ResetAll();
    }

    // Absolute path of a file in the game folder.
    QString Game(const QString& name) const { return folders.GamePath() + '/' + name; }
    // Read and Write reach the same game folder files as Game, addressed relative to the data
    // folder under Korvane.
    QByteArray Read(const QString& name) const { return folders.ReadData("Korvane/" + name); }
    void Write(const QString& name, const QByteArray& bytes) const {
        folders.WriteData("Korvane/" + name, bytes);
    }
    // Tests that call GetHighScores or SaveHighScores without Main need this, since the Invader
    // score is read from and written to Korvane.ini through myINI.
    void UseIni() {
        app.myINI =
            platform::New<iniClass>(platform::New<platform::FolderItem>(Game("Korvane.ini")));
    }
};

} // namespace

// Each case writes a damaged list. Loading must fall back to the defaults, move the file unchanged
// to HighScores.xml.bad and show no message.
TEST_F(BadFiles, DamagedListFilesAreSetAsideWithEveryByteKept) {
    const QByteArray good = ListFile(kPlayerScores);
    // "truncated inside a tag" keeps up to "<Sco" of the first <Score> at or past byte 200
    // (indexOf + 4). "truncated between entries" ends just before the first <List> at or past byte
    // 100, leaving whole entries and no closing root. Length 7 keeps the NUL in "<Da\0te>". A
    // missing field, an empty name or a count other than ten also counts as damaged, though such
    // lists parse.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"truncated inside a tag", good.left(good.indexOf("<Score>", 200) + 4)},
        {"truncated between entries", good.left(good.indexOf("<List>", 100))},
        {"random bytes", RandomBytes(7, 3000)},
        {"bytes with NULs inside the markup",
         QByteArray(good).replace("<Date>", QByteArray("<Da\0te>", 7))},
        {"zero bytes", QByteArray()},
        {"a text file", "HighScores\n9000 P0\n8000 P1\n"},
        {"another document", "<html><body><p>scores</p></body></html>"},
        {"root without entries", "<HighScores/>"},
        {"entries missing their date",
         QByteArray(good).replace(QByteArray("<Date>1/2/26</Date>"), QByteArray())},
        {"an entry without a score",
         QByteArray(good).replace(QByteArray("<Score>7000</Score>"), QByteArray())},
        {"an empty name", QByteArray(good).replace("<Name>P3</Name>", "<Name></Name>")},
        {"twenty entries", ListFile(kPlayerScores + kPlayerScores)},
        {"two roots", good + good},
    };
    UseIni();
    for (const auto& c : cases) {
        // Removed each round so the set-aside name stays HighScores.xml.bad; an existing one would
        // push the next to .bad2, as a later test shows.
        QFile::remove(Game("HighScores.xml.bad"));
        Write("HighScores.xml", c.bytes);
        Module1::GetHighScores();
        ASSERT_TRUE(Module1::myhighScores) << c.name;
        ASSERT_TRUE(HighScores::IsWellFormedList(*Module1::myhighScores)) << c.name;
        EXPECT_EQ(ScoresOf(*Module1::myhighScores), kDefaultScores) << c.name;
        // Moved, not copied: no list file remains until the next save.
        EXPECT_FALSE(QFile::exists(Game("HighScores.xml"))) << c.name;
        EXPECT_EQ(Read("HighScores.xml.bad"), c.bytes) << c.name;
        // The defaults play on: the lowest score that enters them still does.
        EXPECT_EQ(HighScores::PlaceFor(*Module1::myhighScores, 51), 9) << c.name;
    }
    // No damaged file shows a message.
    EXPECT_TRUE(boxes.empty());
    // Saving the defaults writes a good list. Loading it again must leave the last case's .bad as
    // it was, so nothing new is set aside.
    Module1::SaveHighScores();
    Module1::myhighScores.Reset();
    Module1::GetHighScores();
    EXPECT_EQ(ScoresOf(*Module1::myhighScores), kDefaultScores);
    EXPECT_EQ(Read("HighScores.xml.bad"), cases[std::size(cases) - 1].bytes)
        << "a good file is never set aside";
}

// Lists that parse with ten full entries load as they are, however odd their texts. A new score
// still finds its place and survives a save.
TEST_F(BadFiles, OddButCompleteListsAreKeptAndStillPlaceScores) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList scores; // as loaded
        int32_t newScore;   // a finished game's score
        int32_t place;      // where it goes
    };
    // "lots" at place 4 counts as 0, so 4500 passes it after 9000, 8000, 7000 and 6000: place 4.
    QStringList words = kPlayerScores;
    words[4] = "lots";
    // Both huge texts count as kMaxInt, and a new entry goes under equal scores, so kMaxInt lands
    // at place 2.
    QStringList huge = kPlayerScores;
    huge[0] = "99999999999999999999999";
    huge[1] = "1e308";
    // -2147483649 is one below kMinInt and counts as kMinInt, so a score of 0 beats only it: place
    // 9.
    QStringList negative = kPlayerScores;
    negative[9] = "-2147483649";
    const Case cases[] = {
        // A score without a number counts as 0: anything above it takes its place.
        {"a score that is a word", ListFile(words), words, 4500, 4},
        {"scores beyond every integer", ListFile(huge), huge, kMaxInt, 2},
        {"a score below every integer", ListFile(negative), negative, 0, 9},
        {"laid out with a declaration and line breaks",
         "<?xml version=\"1.0\"?>\n" +
             QByteArray(ListFile(kPlayerScores)).replace("<List>", "\n  <List>"),
         kPlayerScores, 8500, 1},
        {"another root name around ten entries", ListFile(kPlayerScores, "Scores"), kPlayerScores,
         9001, 0},
    };
    UseIni();
    for (const auto& c : cases) {
        Write("HighScores.xml", c.bytes);
        Module1::GetHighScores();
        ASSERT_TRUE(Module1::myhighScores) << c.name;
        EXPECT_EQ(ScoresOf(*Module1::myhighScores), c.scores) << c.name;
        EXPECT_FALSE(QFile::exists(Game("HighScores.xml.bad"))) << c.name;
        const int32_t place = HighScores::PlaceFor(*Module1::myhighScores, c.newScore);
        EXPECT_EQ(place, c.place) << c.name;

        // Entering it and saving keeps the other entries, readable on the next start.
        HighScores::Enter(*Module1::myhighScores, place, "New", c.newScore, "3/4/26");
        Module1::SaveHighScores();
        Module1::myhighScores.Reset();
        Module1::GetHighScores();
        // The loaded texts with the new score inserted at its place and the tenth dropped.
        // Untouched entries keep their own text, so "1e308" and "lots" are saved back as written.
        QStringList expected = c.scores;
        expected.insert(place, QString::number(c.newScore));
        expected.removeLast();
        EXPECT_EQ(ScoresOf(*Module1::myhighScores), expected) << c.name;
        // The saved file loads without being set aside.
        EXPECT_FALSE(QFile::exists(Game("HighScores.xml.bad"))) << c.name;
    }
    EXPECT_TRUE(boxes.empty());
}

// A folder where the list file belongs. Loading falls back to the defaults and leaves the folder
// in place; saving reports the list and still writes the preferences.
TEST_F(BadFiles, AFolderInTheListFilesPlaceIsLeftAloneAndReported) {
    QDir().mkpath(Game("HighScores.xml/inside"));
    Write("HighScores.xml/inside/keep.txt", "mine");
    UseIni();
    Module1::GetHighScores();
    EXPECT_EQ(ScoresOf(*Module1::myhighScores), kDefaultScores);
    EXPECT_FALSE(QFile::exists(Game("HighScores.xml.bad")));

    HighScores::Enter(*Module1::myhighScores, 0, "Ace", 20000, "5/6/26");
    Module1::InvaderHighScore = 12;
    Module1::SaveHighScores();
    EXPECT_EQ(boxes, std::vector<QString>{"Error finding high scores file!"});
    EXPECT_EQ(Read("HighScores.xml/inside/keep.txt"), "mine");
    // The preferences file did not exist and is created with just this section, its lines ended by
    // CR.
    EXPECT_EQ(Read("Korvane.ini"), "[Scores]\rInvader=12\r");
    EXPECT_EQ(FieldOf(*Module1::myhighScores, 0, 0), "Ace") << "the entry stays for this run";
}

// Each case locks the game folder, or the data folder, then runs a start, a save and a close-out.
// Nothing may change on disk, and only the save may show messages.
TEST_F(BadFiles, AReadOnlyGameFolderKeepsEverythingAndSaysWhyScoresAreNotSaved) {
    struct Case {
        const char* name;
        bool ini;        // a preferences file exists
        QByteArray list; // the list file before; empty: none
        std::vector<QString> messages;
        bool noGameFolder = false;
    };
    const QByteArray ini = "[Options]\rUseSounds=0\r[Scores]\rInvader=55\r";
    const QByteArray damaged = "<HighScores><List>";
    const Case cases[] = {
        {"list and preferences present",
         true,
         ListFile(kPlayerScores),
         {"Error finding high scores file!"}},
        // The invader score has nowhere to go either: the second message.
        {"no files yet",
         false,
         {},
         {"Error finding high scores file!", "Error saving high scores!"}},
        // A damaged file that cannot be set aside stays where it is.
        {"damaged list", true, damaged, {"Error finding high scores file!"}},
        // The data folder itself is read-only: the game folder cannot even be made.
        {"no game folder",
         false,
         {},
         {"Error finding high scores file!", "Error saving high scores!"},
         true},
    };
    // Each round rebuilds the folder from scratch and resets Module1, so one case's files and
    // state do not reach the next.
    for (const auto& c : cases) {
        QDir(folders.GamePath()).removeRecursively();
        if (!c.noGameFolder)
            QDir().mkpath(folders.GamePath());
        if (c.ini)
            Write("Korvane.ini", ini);
        if (!c.list.isEmpty())
            Write("HighScores.xml", c.list);
        boxes.clear();
        Module1::ResetAll();
        {
            // Scoped so the lock is lifted before the files are checked below.
            ReadOnlyFolder locked(c.noGameFolder ? folders.DataPath() : folders.GamePath());
            // Skipping returns from the test and so ends the remaining cases too; the lock's
            // destructor still restores the permissions.
            if (!locked.Locked())
                GTEST_SKIP() << "no way to make a folder read-only here";
            app.Main();
            // The preferences file holds UseSounds=0, so sounds are off only when it exists;
            // without it they stay at the default, on.
            EXPECT_EQ(Module1::UseSoundEffects, !c.ini) << c.name;
            EXPECT_EQ(Module1::InvaderHighScore, c.ini ? 55 : 0) << c.name;
            // Only the intact list loads; the damaged one gives the defaults while staying in
            // place.
            const QStringList loaded =
                c.list == ListFile(kPlayerScores) ? kPlayerScores : kDefaultScores;
            EXPECT_EQ(ScoresOf(*Module1::myhighScores), loaded) << c.name;

            // A new best entry: the save cannot write, says so, and the entry stays for the run.
            HighScores::Enter(*Module1::myhighScores, 0, "Ace", 20000, "5/6/26");
            Module1::InvaderHighScore = 66;
            Module1::SaveHighScores();
            EXPECT_EQ(boxes, c.messages) << c.name;
            EXPECT_EQ(FieldOf(*Module1::myhighScores, 0, 1), "20000") << c.name;

            // Quitting cannot store the switches either, and says nothing.
            app.CloseOut();
            EXPECT_EQ(boxes, c.messages) << c.name;
        }
        // With the lock gone, both files must read byte for byte as before; a file that never
        // existed reads as empty.
        EXPECT_EQ(Read("Korvane.ini"), c.ini ? ini : QByteArray()) << c.name;
        EXPECT_EQ(Read("HighScores.xml"), c.list) << c.name;
        EXPECT_EQ(QDir(folders.GamePath()).entryList(QDir::Files).size(),
                  (c.ini ? 1 : 0) + (c.list.isEmpty() ? 0 : 1))
            << c.name << ": no stray temporary files";
        // The game folder exists afterwards only where the case made it.
        EXPECT_EQ(QFileInfo(folders.GamePath()).isDir(), !c.noGameFolder) << c.name;
    }
}

// The earlier set-aside files are not removed, so each damaged start takes the next free name:
// .bad, then .bad2, then .bad3. The third list parses but holds only two entries, so it also
// counts as damaged.
TEST_F(BadFiles, DamagedListsOfEveryStartAreKeptSideBySide) {
    UseIni();
    const QByteArray damaged[] = {"<HighScores>", "first start's", ListFile({"1", "2"})};
    for (const QByteArray& bytes : damaged) {
        Write("HighScores.xml", bytes);
        Module1::GetHighScores();
        EXPECT_EQ(ScoresOf(*Module1::myhighScores), kDefaultScores);
    }
    EXPECT_EQ(Read("HighScores.xml.bad"), damaged[0]);
    EXPECT_EQ(Read("HighScores.xml.bad2"), damaged[1]);
    EXPECT_EQ(Read("HighScores.xml.bad3"), damaged[2]);
    EXPECT_FALSE(QFile::exists(Game("HighScores.xml")));
}

namespace {

// The values a start reads from the preferences file. The defaults are those of a start that finds
// none of the keys, as the random bytes case expects. The field order must match the initializer
// list in Read.
struct Preferences {
    bool sounds = true, music = true;
    int32_t soundVolume = 80, musicVolume = 80, stars = 25, gamma = 80;
    bool playedBefore = false, arrivalMovie = true;

    // Compares all eight fields; operator<< below prints them when an expectation fails.
    bool operator==(const Preferences&) const = default;

    static Preferences Read(const App& app) {
        return {Module1::UseSoundEffects,  Module1::UseBackgroundMusic, Module1::SoundFXVolume,
                Module1::BackGroundVolume, Module1::StarCount,          Module1::myAmbientLight,
                app.PlayedBefore,          Module1::UseArrivalMovie};
    }
};

std::ostream& operator<<(std::ostream& out, const Preferences& p) {
    return out << "sounds " << p.sounds << " music " << p.music << " volumes " << p.soundVolume
               << "/" << p.musicVolume << " stars " << p.stars << " gamma " << p.gamma << " played "
               << p.playedBefore << " arrival " << p.arrivalMovie;
}

// The defaults with one change applied, for writing a case's expectation.
Preferences With(std::function<void(Preferences&)> change) {
    Preferences p;
    change(p);
    return p;
}

// The lines of a file as the program reads text, whatever ends them.
QStringList TextLines(const QByteArray& bytes) {
    // CR LF gives one line because the LF becomes CR and the empty piece between them is dropped,
    // so lines compare the same however the file ended them.
    QString text = platform::TextInputStream::Decode(bytes);
    return text.replace(u'\n', u'\r').split(u'\r', Qt::SkipEmptyParts);
}

} // namespace

// Each case is read by a start. Then the two switches are flipped and stored by a close-out, and a
// second start must read them back with everything else unchanged.
TEST_F(BadFiles, OddPreferenceFilesReadTheirValuesAndKeepThemThroughTheCloseOut) {
    // Each filler line is 66 bytes (5 + 60 + CR), so 10485760 / 66 repeats it 158875 times, giving
    // 10485750 bytes.
    const QByteArray filler = QByteArray("Junk=").append(QByteArray(60, 'x')).append('\r');
    const QByteArray tenMegabytes = filler.repeated(10 * 1024 * 1024 / filler.size());
    // The values the CR and LF cases write: sounds off, sound volume 35, played before.
    const auto stored = [](Preferences& p) {
        p.sounds = false;
        p.soundVolume = 35;
        p.playedBefore = true;
    };
    const struct {
        const char* name;
        QByteArray bytes;
        Preferences expected;
    } cases[] = {
        {"random bytes", RandomBytes(11, 4096), {}},
        {"lines ended by CR", "[Options]\rUseSounds=0\rSoundVolume=35\r[Game]\rPlayedBefore=1\r",
         With(stored)},
        {"lines ended by CR LF",
         "[Options]\r\nUseSounds=0\r\nSoundVolume=35\r\n[Game]\r\nPlayedBefore=1\r\n",
         With(stored)},
        {"lines ended by LF", "[Options]\nUseSounds=0\nSoundVolume=35\n[Game]\nPlayedBefore=1\n",
         With(stored)},
        {"the last line without its end",
         "[Options]\rUseSounds=0\rSoundVolume=35\r[Game]\rPlayedBefore=1", With(stored)},
        {"numbers beyond 32 bits",
         "[Options]\rSoundVolume=99999999999\rMusicVolume=-1e308\rStarCount=-2147483649\r"
         "Gamma=1e309\r",
         With([](Preferences& p) {
             p.soundVolume = kMaxInt;
             p.musicVolume = kMinInt;
             p.stars = kMinInt;
             p.gamma = kMaxInt;
         })},
        {"texts that are no decimal number",
         "[Options]\rSoundVolume=NaN\rMusicVolume=inf\rStarCount=-inf\rGamma=0x50\r"
         "UseSounds=1.0\rUseMusic= 1\r[Game]\rUseArrivalMovie=one\r",
         With([](Preferences& p) {
             // NaN, inf, -inf and 0x50 all read as 0. The switches given as 1.0 and " 1" come out
             // on, while "one" turns the arrival movie off.
             p.soundVolume = p.musicVolume = p.stars = p.gamma = 0;
             p.arrivalMovie = false;
         })},
        {"negative counts and volumes",
         "[Options]\rStarCount=-5\rSoundVolume=-20\rMusicVolume=-1\rGamma=-80\r",
         With([](Preferences& p) {
             // Negative values are kept as written, not limited to any range.
             p.stars = -5;
             p.soundVolume = -20;
             p.musicVolume = -1;
             p.gamma = -80;
         })},
        {"duplicate keys and sections: the first counts",
         "[Options]\rSoundVolume=10\rSoundVolume=20\r[Options]\rSoundVolume=30\rUseSounds=0\r",
         With([](Preferences& p) {
             // 10 comes from the first key in the first section; UseSounds appears only under the
             // second [Options] and is still found.
             p.soundVolume = 10;
             p.sounds = false;
         })},
        {"10 MB of other lines in front", "[Filler]\r" + tenMegabytes + "[Options]\rStarCount=40\r",
         With([](Preferences& p) { p.stars = 40; })},
        {"a 10 MB value",
         "[Options]\rGamma=" + QByteArray(10 * 1024 * 1024, '7') + "\rStarCount=30\r",
         With([](Preferences& p) {
             // Ten million digits of 7 read as kMaxInt, and the line after them is still read.
             p.gamma = kMaxInt;
             p.stars = 30;
         })},
        {"NULs and stray bytes around the lines",
         QByteArray("\0\xff[Options]\r\0Junk\rStarCount=33\r\xfe", 32),
         With([](Preferences& p) { p.stars = 33; })},
        {"a byte order mark", "\xEF\xBB\xBF[Options]\rStarCount=44\r",
         With([](Preferences& p) { p.stars = 44; })},
    };
    for (const auto& c : cases) {
        Write("Korvane.ini", c.bytes);
        Module1::ResetAll();
        app.Main();
        EXPECT_EQ(Preferences::Read(app), c.expected) << c.name;
        EXPECT_EQ(Read("Korvane.ini"), c.bytes) << c.name << ": reading never writes";

        // The close-out stores the flipped switches; the next start reads them and everything
        // else as before, and every other line of the file is still there.
        Module1::UseSoundEffects = !c.expected.sounds;
        Module1::UseBackgroundMusic = !c.expected.music;
        app.CloseOut();
        Module1::ResetAll();
        app.Main();
        Preferences flipped = c.expected;
        flipped.sounds = !flipped.sounds;
        flipped.music = !flipped.music;
        EXPECT_EQ(Preferences::Read(app), flipped) << c.name;
        // Every original line other than the two switches must still appear. A set is used, so
        // order and repeats are not checked, and the case-blind prefix test exempts a switch line
        // however it is spelled.
        const QStringList afterLines = TextLines(Read("Korvane.ini"));
        const QSet<QString> after(afterLines.begin(), afterLines.end());
        for (const QString& line : TextLines(c.bytes)) {
            if (!line.startsWith("UseSounds=", Qt::CaseInsensitive) &&
                !line.startsWith("UseMusic=", Qt::CaseInsensitive)) {
                EXPECT_TRUE(after.contains(line))
                    << c.name << ": lost " << line.left(40).toStdString();
            }
        }
    }
    // None of these files shows a message.
    EXPECT_TRUE(boxes.empty());
}

// IniText works on the text alone. With no CR in the file, LF ends the lines, and writes keep LF.
TEST(LineFeedPreferences, ReadAndWrittenLikeCRLinesKeepingTheirLineFeeds) {
    const QString file = "[Options]\nGamma=70\n[Game]\nPlayedBefore=1\n";
    // A key matched in any case keeps the file's spelling (gamma writes Gamma=90). A new key goes
    // at the end of its section, and a new section at the end of the file.
    const struct {
        const char* section;
        const char* key;
        const char* value;
        const char* expected;
    } writes[] = {
        {"Options", "gamma", "90", "[Options]\nGamma=90\n[Game]\nPlayedBefore=1\n"},
        {"Options", "StarCount", "30",
         "[Options]\nGamma=70\nStarCount=30\n[Game]\nPlayedBefore=1\n"},
        {"Scores", "Invader", "5",
         "[Options]\nGamma=70\n[Game]\nPlayedBefore=1\n[Scores]\nInvader=5\n"},
    };
    for (const auto& w : writes) {
        const QString written = IniText::Write(file, w.section, w.key, w.value);
        EXPECT_EQ(written, w.expected) << w.key;
        EXPECT_EQ(IniText::Read(written, w.section, w.key), w.value) << w.key;
    }
    // Section and key names match in any case; a missing key reads as an empty text.
    EXPECT_EQ(IniText::Read(file, "game", "playedbefore"), "1");
    EXPECT_EQ(IniText::Read(file, "Options", "StarCount"), "");
    // A file with any CR keeps the rule that a line feed is an ordinary character.
    EXPECT_EQ(IniText::Read("[Options]\nGamma=70\r", "Options", "Gamma"), "");
}

// Writes through iniClass to files holding arbitrary bytes; only the value's text may change.
TEST(HandEditedPreferences, AWriteChangesOnlyTheValueWhateverTheBytesAround) {
    TempUserFolders folders;
    const QString path = folders.DataPath() + "/Korvane.ini";
    iniClass ini(platform::New<platform::FolderItem>(path));
    // No CR inside, so all the random bytes before the section form one line, ended by the CR put
    // after them; after keeps its CRs and may split into any lines.
    const QByteArray before = RandomBytes(5, 2000).replace('\r', ' ');
    const QByteArray after = RandomBytes(6, 2000);
    const struct {
        const char* name;
        QByteArray file; // holds Gamma=70 in Options
    } cases[] = {
        {"Latin-1 letters", "[Game]\rName=Zo\xEB\r[Options]\rGamma=70\r"},
        {"UTF-8 letters", "[Game]\rName=Zo\xC3\xAB\r[Options]\rGamma=70\r"},
        {"a byte order mark", "\xEF\xBB\xBF[Options]\rGamma=70\r"},
        {"NULs", QByteArray("\0\0[Options]\r\0Gamma=70\r\0", 23)},
        {"random bytes around", before + "\r[Options]\rGamma=70\r" + after},
        {"line feeds and a stray high byte", "[Options]\nGamma=70\nx=\xFF\n"},
    };
    // The same ini object serves every case. Each case reads 70 again after the previous case
    // wrote 90, so each call goes to the file as it is now.
    for (const auto& c : cases) {
        TempUserFolders::Write(path, c.file);
        QString value;
        // GetPreference returns 2 for each of these files and hands the text back through value.
        EXPECT_EQ(ini.GetPreference("Options", "Gamma", value), 2) << c.name;
        EXPECT_EQ(value, "70") << c.name;
        ini.SetPreference("Options", "Gamma", "90");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Byte for byte the same file except the value: other encodings, the byte order mark, NULs
        // and random bytes all stay.
        EXPECT_EQ(f.readAll(), QByteArray(c.file).replace("Gamma=70", "Gamma=90")) << c.name;
    }
}
