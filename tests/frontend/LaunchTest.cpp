/*
 * Checks the launch window that opens a game 10 ms after it appears, and the arrival-movie window:
 * which game window each debug switch value opens, when the movie window closes and what ends it
 * early, and where the movie window and its player sit. Cases run on the FrontEnd fixture's
 * virtual clock and report any unhandled failures the windows raised.
 */
#include "frontend/frmCutScene2.h"
#include "frontend/frmMacDebug.h"

#include "tests/frontend/FrontEndFixture.h"

#include "platform/app/Desktop.h"
#include "platform/testing/KeyInjector.h"
#include "windows/Window1.h"
#include "windows/frmInvaders.h"

#include <QRect>

#include <functional>

namespace {

using namespace front_end;
using platform::Ref;
using platform::Windows;

// Harness time units per millisecond.
constexpr double kMs = 1000.0;

using Launch = FrontEnd;

TEST_F(Launch, TheLaunchWindowOpensTheGameItsSwitchNamesAfter10Ms) {
    struct Case {
        int32_t mac3DDebug;
        bool mainGame, invaderGame;
    };
    // Switch 0 opens the main game, 1 the invader game and 2 neither, so no window stays open.
    for (const Case c : {Case{0, true, false}, Case{1, false, true}, Case{2, false, false}}) {
        SCOPED_TRACE(c.mac3DDebug);
        Module1::Mac3DDebug = c.mac3DDebug;
        const Ref<frmMacDebug> launch = Windows::Get<frmMacDebug>();
        EXPECT_TRUE(launch->FullScreen());
        EXPECT_EQ(launch->Title(), "Untitled");
        EXPECT_TRUE(launch->Visible());

        // At 9.9 ms the launch is still up with no game open; the next 0.2 ms crosses the 10 ms
        // mark.
        harness.RunFor(9.9 * kMs);
        EXPECT_FALSE(launch->Closed());
        EXPECT_FALSE(Windows::IfOpen<Window1>() || Windows::IfOpen<frmInvaders>());

        harness.RunFor(0.2 * kMs);
        EXPECT_TRUE(launch->Closed());
        const Ref<Window1> main = Windows::IfOpen<Window1>();
        const Ref<frmInvaders> invaders = Windows::IfOpen<frmInvaders>();
        EXPECT_EQ(static_cast<bool>(main), c.mainGame);
        EXPECT_EQ(static_cast<bool>(invaders), c.invaderGame);
        EXPECT_EQ(Windows::OpenCount(), c.mainGame || c.invaderGame ? 1 : 0);
        if (c.mainGame || c.invaderGame) {
            EXPECT_TRUE(Module1::GameIsUp) << "the game was set up before the launch closed";
            const Ref<platform::Window> game =
                main ? Ref<platform::Window>(main) : Ref<platform::Window>(invaders);
            EXPECT_TRUE(game->Visible());
            game->Close();
        }
        // Lets the game window's close run its course before every window is disposed for the next
        // case.
        harness.RunFor(50 * kMs);
        Windows::DisposeAll();
        pt::WindowScope::ReturnToLoop();
        ExpectNoFailures();
    }
}

TEST_F(Launch, TheArrivalMovieShowsForItsTimeOrUntilEscapeOrReturn) {
    struct Case {
        const char* name;
        int heldAtOpen; // key code, -1 for none
        double actAt;   // ms after PlayMovie
        std::function<void(frmCutScene2&, pt::KeyInjector&)> act;
        double openUntil; // ms: still open
        double closedBy;  // ms
        bool stopped;     // the movie was stopped before the close
    };
    const auto none = [](frmCutScene2&, pt::KeyInjector&) {};
    // openUntil is the last time the window must still be open and closedBy the time it must have
    // closed; a key held at the start closes it within 16 ms, while Space, letters and a click
    // leave the full 7000 ms.
    const Case cases[] = {
        {"display time over", -1, 0, none, 6999.9, 7000, false},
        {"Escape held at the start", 53, 0, none, 0, 16, true},
        {"Return held later", -1, 2000, [](frmCutScene2&, pt::KeyInjector& k) { k.Press(36); },
         2000, 2016, true},
        {"other keys and clicks do nothing", -1, 1000,
         [](frmCutScene2& w, pt::KeyInjector&) {
             for (const auto key : {Qt::Key_Space, Qt::Key_A, Qt::Key_Q})
                 QTest::keyClick(w.Content(), key);
             Click(w, QPoint(250, 180));
         },
         6999.9, 7000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pt::KeyInjector keys;
        if (c.heldAtOpen >= 0)
            keys.Press(c.heldAtOpen);
        Module1::isPaused = true;
        const Ref<frmCutScene2> movie = Windows::Get<frmCutScene2>();
        int stops = 0;
        // Counts stops so the key cases can check that the movie was stopped exactly once.
        movie->MoviePlayer1.OnStop = [&stops] { ++stops; };
        const double start = harness.Now();
        movie->PlayMovie(c.heldAtOpen >= 0 ? 12 : 0); // the number changes nothing
        ASSERT_TRUE(movie->MoviePlayer1.Playing());
        EXPECT_TRUE(movie->Visible());
        // Advances to an absolute time after the start, e.g. runTo(2000) from the start runs
        // 2,000,000 units; when the clock is already past it, as after an early close, nothing
        // runs.
        const auto runTo = [&](double ms) {
            const double left = start + ms * kMs - harness.Now();
            if (left > 0)
                harness.RunFor(left);
        };
        runTo(c.actAt);
        c.act(*movie, keys);
        runTo(c.openUntil);
        EXPECT_FALSE(movie->Closed());
        // The game stays paused while the window is up, and the close unpauses it.
        EXPECT_TRUE(Module1::isPaused);
        runTo(c.closedBy);
        EXPECT_TRUE(movie->Closed());
        EXPECT_FALSE(Module1::isPaused) << "the close lets the game run";
        // The movie runs 6 to 6.8 s, so a stop seen this early is the key's.
        if (c.stopped) {
            EXPECT_EQ(stops, 1);
        }
        pt::WindowScope::ReturnToLoop();
        ExpectNoFailures();
    }
}

TEST_F(Launch, TheArrivalMovieWindowIsCentredWithThePlayerReachingBelowIt) {
    const Ref<frmCutScene2> movie = Windows::Get<frmCutScene2>();
    EXPECT_EQ(movie->Width(), 500);
    EXPECT_EQ(movie->Height(), 375);
    EXPECT_TRUE(movie->Title().isEmpty());
    const platform::ScreenInfo screen = platform::Screen(0);
    // Centred on screen 0 by integer halving: a 1920-wide screen gives (1920 - 500) / 2 = 710.
    EXPECT_EQ(movie->Left(), (screen.Width - 500) / 2);
    EXPECT_EQ(movie->Top(), (screen.Height - 375) / 2);
    const auto& p = movie->MoviePlayer1;
    // The player is 400 tall in a 375-tall window, so it reaches 25 below the window's lower edge.
    EXPECT_EQ(QRect(p.Left(), p.Top(), p.Width(), p.Height()), QRect(0, 0, 500, 400));
    ExpectNoFailures();
}

} // namespace
