/*
 * Tests how the game window hands control back after cut scenes. It checks that showcutscene arms
 * Timer1, that the last of several requests wins, that a level scene lifts the pause, that a
 * cycle's end moves to the next cycle, and that game over runs a name entry and returns to the
 * menu. The fixture resets the globals, runs App::Main with a fixed random seed and sound off, and
 * wires the name entry to frmNewHigh. Every modal window goes to Drive, which records a Shown
 * entry and ends the window as a player would. Time only moves through harness.RunFor, and
 * teardown undoes the setup.
 */
#include "assets/Assets.h"
#include "assets/Media.h"
#include "core/App.h"
#include "core/HighScores.h"
#include "core/Module1.h"
#include "core/Services.h"
#include "dialogs/frmNewHigh.h"
#include "frontend/frmCutScene.h"
#include "frontend/frmMain.h"
#include "game/GameThread.h"
#include "platform/app/Windows.h"
#include "platform/files/FolderItem.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Random.h"
#include "platform/testing/Harness.h"
#include "platform/testing/KeyInjector.h"
#include "platform/testing/ModalHooks.h"
#include "platform/testing/TestApplication.h"
#include "platform/xml/XmlDocument.h"
#include "windows/Window1.h"

#include "tests/support/TempUserFolders.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace pt = platform::testing;
using platform::Ref;

namespace {

// RunFor durations are written as a count of milliseconds times this, so 200 * kMs runs 200 ms.
constexpr double kMs = 1000.0;
// This is the key code the injector presses to end a cut scene.
constexpr int kEscape = 53;

// The lookup walks the high-score XML: root, then the entry's child, then the field's child, then
// its first child's value. The tests read field 0 as the name and field 1 as the score.
QString FieldOf(int entry, int field) {
    return Module1::myhighScores->Root()->Child(entry)->Child(field)->FirstChild()->Value();
}

// What happened in the modal windows, in order.
struct Shown {
    QString window;
    int32_t scene = -1;    // a cut scene's number
    bool menuOpen = false; // whether the main menu was open then
    bool gameSuspended = false;
    bool sceneShowing = false; // whether the cut scene that led here was still on screen
};

// A main game as the launch window starts it, on a virtual clock, with the name entry wired to
// the high-score check and every modal window driven by the test.
class HandBack : public ::testing::Test {
protected:
    HandBack() {
        Module1::ResetAll();
        platform::OverrideBundleFolder(qEnvironmentVariable("KORVANE_BUNDLE_DIR"));
        Assets::ResetCaches();
        // The fixed seed makes each run take the same random path.
        platform::Random::UseTestSeed(1212);
        app.Main();
        Module1::r = platform::New<platform::Random>();
        Module1::PreloadModels();
        Module1::UseSoundEffects = false;
        Module1::UseBackgroundMusic = false;
        Services::RunMusicLoader = [](int32_t) {};
        // The real frmNewHigh entry is used so that a placing score opens a modal window that
        // Drive can answer.
        Services::RunNameEntry = frmNewHigh::RunNameEntry;
        // Each modal window is passed to Drive while its modal loop runs.
        modal.OnModalWindow([this](platform::Window& window) { Drive(window); });
    }
    ~HandBack() override {
        // The hook is removed first, so disposing windows afterwards never reaches Drive on a
        // fixture that is being destroyed.
        modal.OnModalWindow({});
        platform::Windows::DisposeAll();
        pt::WindowScope::ReturnToLoop();
        platform::Keyboard::ReleaseAll();
        Services::RunNameEntry = {};
        Services::RunMusicLoader = {};
        Module1::ResetAll();
        Assets::ResetCaches();
        platform::OverrideBundleFolder(QString());
        platform::Random::ClearTestSeed();
    }

    // Ends each modal window as a player would: Escape on a cut scene, a name and OK on the
    // name entry.
    void Drive(platform::Window& window) {
        Shown shown;
        // This is a snapshot of the menu and engine state at the moment the modal window opened.
        shown.menuOpen = static_cast<bool>(platform::Windows::IfOpen<frmMain>());
        if (const auto game = platform::Windows::IfOpen<Window1>(); game && game->myGameEngine)
            shown.gameSuspended =
                game->myGameEngine->State() == platform::Thread::ThreadState::Suspended;
        if (auto* scene = dynamic_cast<frmCutScene*>(&window)) {
            shown.window = QStringLiteral("cut scene");
            shown.scene = scene->myType;
            shown_.push_back(shown);
            // While Escape is handled, the name entry can check whether this scene is still on
            // screen; the pointer is cleared once the scene is done.
            leaving_ = scene;
            keys.Press(kEscape);
            harness.RunFor(20 * kMs);
            keys.Release(kEscape);
            leaving_ = nullptr;
        } else if (auto* entry = dynamic_cast<frmNewHigh*>(&window)) {
            shown.window = QStringLiteral("name entry");
            shown.sceneShowing = leaving_ && leaving_->TopLevel()->isVisible();
            shown_.push_back(shown);
            entry->EditField1.SetText(QStringLiteral("Ace"));
            entry->PushButton1.Push();
        } else {
            shown_.push_back({window.Title()});
        }
        // Drive must end every modal window; one left open would block the modal loop, so it fails
        // the test and closes it.
        if (!window.Closed()) {
            ADD_FAILURE() << "a modal window stayed open: " << window.Title().toStdString();
            window.Close();
        }
    }

    Ref<Window1> StartGame() {
        auto game = platform::Windows::Get<Window1>();
        // The 50 ms let the new game window start its engine before a test acts.
        harness.RunFor(50 * kMs);
        return game;
    }

    void ExpectNoFailures() {
        // Failures gathered by the app become test failures, and the list is cleared so the next
        // case starts empty.
        for (const auto& f : scope.App().failures)
            ADD_FAILURE() << "unhandled failure: " << f.message.toStdString();
        scope.App().failures.clear();
    }

    TempUserFolders folders;
    pt::WindowScope scope;
    App app;
    pt::Harness harness;
    pt::ModalHooks modal;
    pt::KeyInjector keys;
    std::vector<Shown> shown_;
    frmCutScene* leaving_ = nullptr; // the cut scene being ended, while it hands back
};

} // namespace

TEST_F(HandBack, WithNoLivesLeftOnlyTheGameOverSceneIsArmed) {
    struct Case {
        int32_t lives;
        int32_t scene;
        bool armed;
    };
    // A scene is armed while lives are above 0, and scene 100 is armed always: {0, 17} stays
    // unarmed while {0, 100} is armed.
    const Case cases[] = {{2, 1, true},   {1, 17, true},   {2, 100, true}, {0, 1, false},
                          {0, 17, false}, {-1, 14, false}, {0, 100, true}, {-1, 100, true}};
    for (const Case& c : cases) {
        auto game = platform::New<Window1>(); // the layout only: no game runs
        Module1::mylives = c.lives;
        // -7 is a marker that shows whether showcutscene left the field untouched.
        game->ShowThisCutScene = -7;
        game->showcutscene(c.scene);
        EXPECT_EQ(game->Timer1.Mode(), c.armed ? 1 : 0) << c.lives << " " << c.scene;
        EXPECT_EQ(game->ShowThisCutScene, c.armed ? c.scene : -7) << c.lives << " " << c.scene;
    }
}

TEST_F(HandBack, TwoRequestsBeforeTheTimerFiresPlayTheLastWithTheGameSuspended) {
    auto game = StartGame();
    ASSERT_FALSE(game->Closed());
    Module1::isPaused = true;
    // Both requests come before Timer1 fires, so only scene 17 is shown.
    game->showcutscene(10);
    game->showcutscene(17);
    harness.RunFor(200 * kMs);

    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].scene, 17);
    EXPECT_TRUE(shown_[0].gameSuspended);
    // The end of the cycle: the next cycle's first level, unpaused, the game running again.
    EXPECT_EQ(Module1::gamecompletedcount, 1);
    EXPECT_EQ(Module1::myLevel, 1);
    EXPECT_FALSE(Module1::isPaused);
    EXPECT_FALSE(game->Closed());
    EXPECT_TRUE(game->Visible());
    EXPECT_NE(game->myGameEngine->State(), platform::Thread::ThreadState::Suspended);
    EXPECT_FALSE(platform::Windows::IfOpen<frmMain>());
    ExpectNoFailures();
}

TEST_F(HandBack, ALevelSceneLiftsThePauseAndTheGameGoesOn) {
    auto game = StartGame();
    Module1::isPaused = true;
    const int32_t level = Module1::myLevel;
    game->showcutscene(2);
    harness.RunFor(200 * kMs);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].scene, 2);
    EXPECT_FALSE(Module1::isPaused);
    EXPECT_EQ(Module1::myLevel, level);
    EXPECT_EQ(Module1::gamecompletedcount, 0);
    EXPECT_FALSE(game->Closed());
    ExpectNoFailures();
}

TEST_F(HandBack, GameOverOffersTheNameEntryBeforeTheMenuOnlyForAPlacingScore) {
    struct Case {
        const char* score;
        bool places;
    };
    // With the default list, 12345 places while 50 and 0 do not, and the names stay "Unknown".
    for (const Case c : {Case{"12345", true}, Case{"50", false}, Case{"0", false}}) {
        SCOPED_TRACE(c.score);
        shown_.clear();
        Module1::myhighScores = HighScores::DefaultList();
        auto game = StartGame();
        game->StaticText4.SetText(QString::fromLatin1(c.score));
        Module1::mylives = 0;
        Module1::isPaused = true;
        game->showcutscene(17); // dropped: no lives left
        game->showcutscene(100);
        harness.RunFor(200 * kMs);

        ASSERT_EQ(shown_.size(), c.places ? 2u : 1u);
        EXPECT_EQ(shown_[0].window, "cut scene");
        EXPECT_EQ(shown_[0].scene, 100);
        if (c.places) {
            EXPECT_EQ(shown_[1].window, "name entry");
            EXPECT_FALSE(shown_[1].menuOpen) << "the name entry comes before the menu";
            EXPECT_FALSE(shown_[1].sceneShowing) << "the name entry comes over the game";
            EXPECT_EQ(FieldOf(1, 0), "Ace");
            EXPECT_EQ(FieldOf(1, 1), "12345");
        } else {
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(FieldOf(i, 0), "Unknown");
        }
        EXPECT_TRUE(Module1::GameOver);
        EXPECT_TRUE(game->Closed()) << "the game window does not come back";
        EXPECT_FALSE(game->Visible());
        EXPECT_FALSE(platform::Windows::IfOpen<Window1>());
        const auto menu = platform::Windows::IfOpen<frmMain>();
        ASSERT_TRUE(menu);
        EXPECT_TRUE(menu->Visible());

        // The extra 100 ms show that no late timer reopens a game window.
        harness.RunFor(100 * kMs);
        EXPECT_FALSE(platform::Windows::IfOpen<Window1>()) << "nothing opens a new game window";
        menu->Close();
        pt::WindowScope::ReturnToLoop();
        ExpectNoFailures();
    }
}
