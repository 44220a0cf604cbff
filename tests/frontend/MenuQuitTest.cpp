/*
 * Runs the whole program from App's start-up through the splash and menu to a quit, in temporary
 * user folders, and checks what ends up in the INI. The fixture resets module state and the asset
 * caches, points the bundle at KORVANE_BUNDLE_DIR, seeds the random source with 7 and wires the
 * start-up services. The destructor undoes all of these so tests do not leak state into each
 * other. Run polls every 20 ms and passes the menu to a step callback only once oAniDone is set.
 */
#include "assets/Assets.h"
#include "assets/Media.h"
#include "core/App.h"
#include "core/Module1.h"
#include "core/Services.h"
#include "frontend/frmCutScene2.h"
#include "frontend/frmMain.h"
#include "frontend/frmOpenSplash.h"
#include "platform/app/Application.h"
#include "platform/app/Windows.h"
#include "platform/files/FolderItem.h"
#include "platform/input/Random.h"
#include "platform/testing/KeyInjector.h"
#include "platform/testing/RecordingSound.h"
#include "platform/testing/TestApplication.h"

#include "tests/frontend/FrontEndFixture.h"
#include "tests/support/TempUserFolders.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

namespace pt = platform::testing;
using platform::Windows;

// The whole program from its Open event, on the real bundle, in an empty home; Space skips the
// splash.
struct WholeProgram : ::testing::Test {
    WholeProgram() {
        Module1::ResetAll();
        platform::OverrideBundleFolder(qEnvironmentVariable("KORVANE_BUNDLE_DIR"));
        Assets::ResetCaches();
        platform::Random::UseTestSeed(7);
        Assets::ConnectStartUp();
        // The splash opens as a modal window through the service hook, as in the real start-up.
        Services::ShowOpeningSplash = [] { Windows::Get<frmOpenSplash>()->ShowModal(); };
        // Key 49 is held from the start so the splash ends early instead of waiting out its
        // time-out. Run releases it once the menu appears.
        keys.Press(49);
    }
    ~WholeProgram() override {
        // Every service hook is emptied and the shared state reset, so the next test starts from
        // scratch.
        Services::ShowOpeningSplash = {};
        Services::RunMusicLoader = {};
        Services::PreLoadFXPictures = {};
        Services::SetSoundFXVol = {};
        Services::PreloadModels = {};
        Module1::ResetAll();
        Assets::ResetCaches();
        platform::OverrideBundleFolder(QString());
        platform::Random::ClearTestSeed();
    }

    // Runs the program to its end, calling step every 20 ms with the menu once its intro is over.
    int Run(const std::function<void(frmMain&)>& step) {
        // Its ticks do nothing until a menu exists. Before oAniDone they only release the key.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const auto menu = Windows::IfOpen<frmMain>();
            if (!menu)
                return;
            keys.Release(49);
            if (menu->oAniDone)
                step(*menu);
        });
        watch.start(20);
        // The program's exit code is returned; the tests expect 0.
        const int code = pt::RunToQuit(app, 20000);
        watch.stop();
        return code;
    }

    QByteArray Ini() const { return folders.ReadData("Korvane/Korvane.ini"); }

    TempUserFolders folders;
    pt::RecordingSound sounds;
    pt::KeyInjector keys;
    platform::Ref<App> app = platform::New<App>();
};

TEST_F(WholeProgram, TheLetterQQuitsAndTheCloseOutStoresTheSwitches) {
    bool clicked = false;
    // Step is called every 20 ms until the quit, so clicked makes the pick on Q happen only once.
    EXPECT_EQ(Run([&](frmMain& menu) {
                  if (clicked)
                      return;
                  const auto at = front_end::PickPoint(menu.view, menu.mLetters(2));
                  ASSERT_TRUE(at);
                  clicked = true;
                  front_end::Click(menu, *at);
              }),
              0);
    EXPECT_TRUE(clicked);
    // isPaused is set by the close-out.
    EXPECT_TRUE(Module1::isPaused) << "the close-out ran";
    // Only the switches are stored; PlayedBefore is absent because nothing was launched.
    EXPECT_EQ(Ini(), QByteArray("[Game]\rUseArrivalMovie=1\r[Options]\rUseSounds=1\rUseMusic=1\r"));
}

TEST_F(WholeProgram, QuittingDuringTheArrivalMovieLaunchesNothing) {
    Module1::Mac3DDebug = -1; // shows whether a launch wrote the switch
    bool started = false;
    bool movieSeen = false;
    QTimer quitter;
    // As soon as the movie window is seen, a single quit is requested while the movie is still
    // modal.
    QObject::connect(&quitter, &QTimer::timeout, [&] {
        if (!movieSeen && Windows::IfOpen<frmCutScene2>()) {
            movieSeen = true;
            platform::Application::Quit();
        }
    });
    quitter.start(20);
    EXPECT_EQ(Run([&](frmMain& menu) {
                  if (started)
                      return;
                  started = true;
                  // Guarded by started, so NewGame runs once even though step keeps being called.
                  menu.NewGame(); // returns once the movie window has gone
              }),
              0);
    EXPECT_TRUE(movieSeen);
    EXPECT_EQ(Module1::Mac3DDebug, -1) << "no launch after the quit";
    EXPECT_FALSE(app->PlayedBefore);
    // The file holds the same switches as after a plain quit, and no PlayedBefore.
    EXPECT_EQ(Ini(), QByteArray("[Game]\rUseArrivalMovie=1\r[Options]\rUseSounds=1\rUseMusic=1\r"));
}

} // namespace
