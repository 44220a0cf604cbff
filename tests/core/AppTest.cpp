/*
 * Tests App's start-up and shutdown. They cover reading the INI preferences with their defaults,
 * full screen forced off, creating the game folder, close-out storing the two switches once, the
 * missing-movie-playback notice, error box texts, the pause check mark, and the menu bar layout.
 * AppFixture gives each test temporary user folders, records modal messages and shown URLs through
 * platform hooks, and resets Module1 before and after. INI texts use "\r" as the line separator.
 */
#include "core/App.h"
#include "core/MenuBar1.h"
#include "core/Module1.h"
#include "platform/app/Desktop.h"
#include "platform/app/Modal.h"
#include "platform/movie/MoviePlayback.h"

#include "tests/support/TempUserFolders.h"

#include <gtest/gtest.h>

namespace {

struct AppFixture : ::testing::Test {
    TempUserFolders folders;
    App app;
    std::vector<QString> boxes;
    std::vector<QString> urls;

    AppFixture() {
        Module1::ResetAll();
        platform::SetModalResponder([this](const platform::ModalRequest& r) {
            boxes.push_back(r.message);
            return 0;
        });
        platform::SetShowUrlHook([this](const QString& url) { urls.push_back(url); });
    }
    ~AppFixture() override {
        platform::SetModalResponder({});
        platform::SetShowUrlHook({});
        platform::SetMoviePlaybackAvailableHook({});
        Module1::ResetAll();
    }

    // Reads the stored INI back, so tests can compare its exact bytes.
    QByteArray Ini() const { return folders.ReadData("Korvane/Korvane.ini"); }
};

} // namespace

// The cases show the reading rules. A switch is on only for the value 1 or an empty value, and
// numbers take their leading digits, so "42abc" reads as 42. Star counts keep negatives, but
// 99999999 becomes 1000. PlayedBefore is true whenever the key is present, even as 0.
TEST_F(AppFixture, PreferencesAreReadWithTheirDefaults) {
    struct Case {
        const char* name;
        QByteArray ini; // empty: no file at all
        bool sounds, music;
        int soundVolume, musicVolume, stars, gamma;
        bool playedBefore, arrivalMovie;
    };
    const Case cases[] = {
        {"no file", "", true, true, 80, 80, 25, 80, false, true},
        {"switches off", "[Options]\rUseSounds=0\rUseMusic=0\r", false, false, 80, 80, 25, 80,
         false, true},
        {"a word is not 1", "[Options]\rUseSounds=yes\rUseMusic=2\r", false, false, 80, 80, 25, 80,
         false, true},
        {"empty values mean the default", "[Options]\rUseSounds=\rGamma=\r", true, true, 80, 80, 25,
         80, false, true},
        {"numbers as stored, unclamped",
         "[Options]\rSoundVolume=35\rMusicVolume=0\rStarCount=200\rGamma=61\r", true, true, 35, 0,
         200, 61, false, true},
        {"negative star count kept", "[Options]\rStarCount=-5\r", true, true, 80, 80, -5, 80, false,
         true},
        {"huge star count limited", "[Options]\rStarCount=99999999\r", true, true, 80, 80, 1000, 80,
         false, true},
        {"leading number of a value", "[Options]\rSoundVolume=42abc\r", true, true, 42, 80, 25, 80,
         false, true},
        {"played before for any value, 0 too", "[Game]\rPlayedBefore=0\rUseArrivalMovie=0\r", true,
         true, 80, 80, 25, 80, true, false},
    };
    for (const auto& c : cases) {
        // The file is removed first, so a case with an empty ini truly has no file.
        QFile::remove(folders.GamePath() + "/Korvane.ini");
        if (!c.ini.isEmpty())
            folders.WriteData("Korvane/Korvane.ini", c.ini);
        Module1::ResetAll();
        app.Main();
        EXPECT_EQ(Module1::UseSoundEffects, c.sounds) << c.name;
        EXPECT_EQ(Module1::UseBackgroundMusic, c.music) << c.name;
        EXPECT_EQ(Module1::SoundFXVolume, c.soundVolume) << c.name;
        EXPECT_EQ(Module1::BackGroundVolume, c.musicVolume) << c.name;
        EXPECT_EQ(Module1::StarCount, c.stars) << c.name;
        EXPECT_EQ(Module1::myAmbientLight, c.gamma) << c.name;
        EXPECT_EQ(app.PlayedBefore, c.playedBefore) << c.name;
        EXPECT_EQ(Module1::UseArrivalMovie, c.arrivalMovie) << c.name;
        EXPECT_EQ(Module1::LastHighScoreName, "Unknown") << c.name;
        EXPECT_TRUE(Module1::myhighScores) << c.name;
        // Reading must leave the file byte for byte as written, or with no file at all.
        EXPECT_EQ(Ini(), c.ini) << c.name << ": reading never writes";
    }
}

// Main turns RunFullScreen off even when it was already true and the file asks for full mode.
TEST_F(AppFixture, FullScreenStaysOffWhateverTheFileSays) {
    folders.WriteData("Korvane/Korvane.ini", "[Options]\rRunFullMode=1\r");
    Module1::RunFullScreen = true;
    app.Main();
    EXPECT_FALSE(Module1::RunFullScreen);
}

TEST_F(AppFixture, StartUpCreatesTheGameFolder) {
    EXPECT_FALSE(QFileInfo(folders.GamePath()).isDir());
    app.Main();
    EXPECT_TRUE(QFileInfo(folders.GamePath()).isDir());
}

// The quit action returns false, pauses the game, and writes only UseSounds and UseMusic. The
// later Close event must not rewrite them with the changed switches.
TEST_F(AppFixture, CloseOutRunsOnceAndStoresBothSwitches) {
    app.Main();
    EXPECT_FALSE(Module1::isPaused);
    Module1::UseSoundEffects = false;
    EXPECT_FALSE(app._FileQuit_Action()); // the framework's own quit goes on
    EXPECT_TRUE(Module1::isPaused);
    EXPECT_EQ(Ini(), QByteArray("[Options]\rUseSounds=0\rUseMusic=1\r"));

    // The Close event that follows the Exit item writes nothing more.
    Module1::UseSoundEffects = true;
    Module1::UseBackgroundMusic = false;
    app.Event_Close();
    EXPECT_EQ(Ini(), QByteArray("[Options]\rUseSounds=0\rUseMusic=1\r"));
}

// A folder in the INI's place makes Main throw. Close still pauses but writes nothing, and the
// folder remains.
TEST_F(AppFixture, CloseOutAfterAFailedStartUpLeavesTheSwitchesAlone) {
    // The high scores failed to load before any preference was read: the INI file exists but is
    // unreadable (a folder in its place).
    QDir().mkpath(folders.GamePath() + "/Korvane.ini");
    EXPECT_THROW(app.Main(), platform::NilObjectException);
    app.Event_Close();
    EXPECT_TRUE(Module1::isPaused);
    EXPECT_TRUE(QFileInfo(folders.GamePath() + "/Korvane.ini").isDir());
}

// A file replaces the game folder, so the write cannot happen. Close must neither throw nor show a
// box.
TEST_F(AppFixture, CloseOutThatCannotWriteEndsSilently) {
    app.Main();
    QDir(folders.GamePath()).removeRecursively();
    TempUserFolders::Write(folders.GamePath(), "not a folder");
    EXPECT_NO_THROW(app.Event_Close());
    EXPECT_TRUE(boxes.empty());
}

// AutoQuit is set either way. Only when playback is missing does start-up show one box and open
// one URL, both before the splash.
TEST_F(AppFixture, MissingMoviePlaybackIsReportedOnceBeforeTheSplash) {
    for (bool available : {true, false}) {
        boxes.clear();
        urls.clear();
        platform::SetMoviePlaybackAvailableHook([available] { return available; });
        app.Event_Open();
        EXPECT_TRUE(app.AutoQuit);
        if (available) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(urls.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0],
                      "Korvane requires QuickTime in order to enjoy the games cut-scenes.");
            EXPECT_EQ(urls.size(), 1u);
        }
    }
}

// The box reads "Error: ", the kind's name, a newline, then the number and message joined by " =
// ". The Other kind has an empty name, and every call returns true.
TEST_F(AppFixture, ErrorBoxTextNamesTheKind) {
    using platform::FailureKind;
    const struct {
        FailureKind kind;
        const char* text;
    } cases[] = {
        {FailureKind::NilObject, "Error: Nil Object Exception\n1 = gone"},
        {FailureKind::OutOfBounds, "Error: Out of Bounds\n1 = gone"},
        {FailureKind::TypeMismatch, "Error: Type Mismatch\n1 = gone"},
        {FailureKind::Other, "Error: \n1 = gone"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        EXPECT_TRUE(app.Event_UnhandledException({c.kind, 1, "gone"}));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], QString::fromUtf8(c.text));
    }
}

TEST_F(AppFixture, PauseCheckMarkFollowsTheFlag) {
    const auto pause = MenuBar1::Instance()->Child("mnuPause");
    ASSERT_TRUE(pause);
    // The sequence true, false, true checks that the mark turns on and off, each time after
    // Event_EnableMenuItems.
    for (bool paused : {true, false, true}) {
        Module1::isPaused = paused;
        app.Event_EnableMenuItems();
        EXPECT_EQ(pause->Checked(), paused);
    }
}

// The position map gives each menu its own running index, so the table's order per menu must match
// the item order. The counts at the end rule out extra items.
TEST(MenuBar1Layout, MenusAndItemsInOrder) {
    using Kind = platform::MenuItem::Kind;
    const struct {
        const char* menu;
        const char* name;
        const char* text;
        const char* shortcut;
        Kind kind;
    } items[] = {
        {"FileMenu", "mnuNewGame", "New Game", "Cmd+N", Kind::Plain},
        {"FileMenu", "mnuMainMenu", "Return to Main Menu", "Cmd+W", Kind::Plain},
        {"FileMenu", "mnuDash946", "-", "", Kind::Separator},
        {"FileMenu", "mnuShowHighs", "Show History's Heros", "", Kind::Plain},
        {"FileMenu", "mnuDashf9h34", "-", "", Kind::Separator},
        {"FileMenu", "FileQuit", "E&xit", "Cmd+Q", Kind::Quit},
        {"Options", "mnuPause", "Pause", "Cmd+P", Kind::Plain},
        {"Options", "mnuPrefs", "Preferences", "", Kind::Preferences},
        {"mnuHelp", "HelpHowtoPlay", "How to Play", "", Kind::Plain},
        {"mnuHelp", "mnuAbout", "About Korvane...", "", Kind::ApplicationMenu},
    };
    const auto bar = MenuBar1::Instance();
    ASSERT_EQ(bar->Count(), 3);
    EXPECT_EQ(bar->Item(0)->Text(), "&Game");
    EXPECT_EQ(bar->Item(1)->Text(), "&Options");
    EXPECT_EQ(bar->Item(2)->Text(), "Help");
    std::map<QString, int> position;
    for (const auto& it : items) {
        const auto menu = bar->Child(it.menu);
        ASSERT_TRUE(menu) << it.menu;
        const int index = position[it.menu]++;
        const auto item = menu->Item(index);
        EXPECT_EQ(item->Name(), it.name);
        EXPECT_EQ(item->Text(), it.text) << it.name;
        EXPECT_EQ(item->Shortcut(), it.shortcut) << it.name;
        EXPECT_EQ(item->ItemKind(), it.kind) << it.name;
        EXPECT_TRUE(item->AutoEnable()) << it.name;
    }
    EXPECT_EQ(bar->Child("FileMenu")->Count(), 6);
    EXPECT_EQ(bar->Child("Options")->Count(), 2);
    EXPECT_EQ(bar->Child("mnuHelp")->Count(), 2);
}
