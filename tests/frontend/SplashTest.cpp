/*
 * Checks how the opening splash hands over to the menu: when, by which exits, and only once. The
 * Splash fixture chains a sound observer. Each event is passed to the earlier observer first. Each
 * stop of the fly-by is counted, and the fixture notes whether the menu was already visible at
 * that moment. Because the splash's close stops the fly-by, this captures the order of close and
 * show. The destructor restores the earlier observer.
 */
#include "frontend/frmMain.h"
#include "frontend/frmOpenSplash.h"

#include "tests/frontend/FrontEndFixture.h"

#include "platform/app/Desktop.h"
#include "platform/testing/KeyInjector.h"

#include <QRect>

#include <functional>

namespace {

using namespace front_end;
using platform::Ref;
using platform::Windows;

// Harness time is in microseconds, so a millisecond figure times kMs gives harness units.
constexpr double kMs = 1000.0;
const QString kFlyBy = QStringLiteral("sshipflyby.wav");

struct Splash : FrontEnd {
    Splash() {
        // At the moment the splash closes (its close stops the fly-by), note whether the menu
        // was already there to take over.
        previous = platform::SetSoundObserver([this](const platform::SoundEvent& e) {
            // Passes events on so an observer installed earlier keeps working.
            if (previous)
                previous(e);
            if (e.name == kFlyBy && e.action == platform::SoundAction::Stop) {
                ++flyByStops;
                const auto menu = Windows::IfOpen<frmMain>();
                menuShownAtClose = menu && menu->Visible();
            }
        });
    }
    ~Splash() override { platform::SetSoundObserver(previous); }

    platform::SoundObserver previous;
    int flyByStops = 0;
    bool menuShownAtClose = false;
};

TEST_F(Splash, EveryWayOutHandsOverToTheMenuOnce) {
    struct Case {
        const char* name;
        std::function<void(frmOpenSplash&, pt::KeyInjector&)> before; // as the splash opens
        double actAt;                                                 // ms after opening
        std::function<void(frmOpenSplash&, pt::KeyInjector&)> act;
        double quietUntil; // ms after opening: no menu yet
        double menuBy;     // ms after opening: the menu is there
    };
    const auto none = [](frmOpenSplash&, pt::KeyInjector&) {};
    // Each case gives a window in which the menu first appears. For example, the time-out shows
    // none at 5499.9 ms and one by 5500 ms. A key or click at 1000 ms hands over within 1 ms, and
    // Space held within 16 ms. Stopping the movie at 2000 ms hands over at once, but at 3000 ms it
    // waits for the time-out.
    const Case cases[] = {
        {"time-out", none, 0, none, 5499.9, 5500},
        {"Space held", none, 1000, [](frmOpenSplash&, pt::KeyInjector& k) { k.Press(49); }, 1000,
         1000 + 16},
        {"Escape already held at the start",
         [](frmOpenSplash&, pt::KeyInjector& k) { k.Press(53); }, 0, none, 0, 16},
        {"another key", none, 1000,
         [](frmOpenSplash& s, pt::KeyInjector&) {
             QTest::keyClick(s.Content(), Qt::Key_A, Qt::NoModifier);
         },
         1000, 1000 + 1},
        {"a click", none, 1000,
         [](frmOpenSplash& s, pt::KeyInjector&) { Click(s, QPoint(250, 180)); }, 1000, 1000 + 1},
        {"the movie stopped early", none, 2000,
         [](frmOpenSplash& s, pt::KeyInjector&) { s.MoviePlayer1.Stop(); }, 2000, 2000 + 1},
        {"the movie stopped late", none, 3000,
         [](frmOpenSplash& s, pt::KeyInjector&) { s.MoviePlayer1.Stop(); }, 5499.9, 5500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flyByStops = 0;
        menuShownAtClose = false;
        sounds.Clear();
        // A fresh injector each case, so keys held in one case do not carry into the next.
        pt::KeyInjector keys;

        const double start = harness.Now();
        Ref<frmOpenSplash> splash = Windows::Get<frmOpenSplash>();
        c.before(*splash, keys);
        ASSERT_TRUE(splash->MoviePlayer1.Playing()) << "the movie starts with the splash";

        // Targets are absolute times from start. Only the remaining time is run, and nothing at
        // all when the clock is already past, as with Escape at 0 ms.
        const auto runTo = [&](double ms) {
            const double left = start + ms * kMs - harness.Now();
            if (left > 0)
                harness.RunFor(left);
        };
        runTo(c.actAt);
        EXPECT_FALSE(Windows::IfOpen<frmMain>()) << "the menu came before the way out";
        c.act(*splash, keys);
        runTo(c.quietUntil);
        EXPECT_FALSE(Windows::IfOpen<frmMain>()) << "the menu came too soon";
        EXPECT_FALSE(splash->Closed());

        runTo(c.menuBy);
        const Ref<frmMain> menu = Windows::IfOpen<frmMain>();
        ASSERT_TRUE(menu) << "no menu by " << c.menuBy << " ms";
        EXPECT_TRUE(menu->Visible());
        EXPECT_TRUE(splash->Closed());
        EXPECT_EQ(flyByStops, 1);
        EXPECT_TRUE(menuShownAtClose) << "the splash closed before the menu showed";
        EXPECT_EQ(sounds.Count(kFlyBy, platform::SoundAction::Play), 1);

        // No exit acts a second time: a menu closed now stays closed past the time-out.
        keys.ReleaseAll();
        menu->Close();
        harness.RunFor(7000 * kMs);
        EXPECT_FALSE(Windows::IfOpen<frmMain>()) << "a second hand-over";
        EXPECT_EQ(flyByStops, 1);
        ExpectNoFailures();
        // All windows are disposed so the next case opens a fresh splash.
        Windows::DisposeAll();
        pt::WindowScope::ReturnToLoop();
    }
}

TEST_F(Splash, FillsACentredWindowWithThePlayerReachingBelowIt) {
    Ref<frmOpenSplash> splash = Windows::Get<frmOpenSplash>();
    EXPECT_EQ(splash->Width(), 500);
    EXPECT_EQ(splash->Height(), 375);
    const platform::ScreenInfo screen = platform::Screen(0);
    // Centred using integer division. The player is 400 high, so it reaches 25 px below the 375 px
    // window.
    EXPECT_EQ(splash->Left(), (screen.Width - 500) / 2);
    EXPECT_EQ(splash->Top(), (screen.Height - 375) / 2);
    const auto& p = splash->MoviePlayer1;
    EXPECT_EQ(QRect(p.Left(), p.Top(), p.Width(), p.Height()), QRect(0, 0, 500, 400));
    ExpectNoFailures();
}

TEST_F(Splash, WithSoundEffectsOffTheFlyByIsSilentAndStillStopped) {
    Module1::UseSoundEffects = false;
    Ref<frmOpenSplash> splash = Windows::Get<frmOpenSplash>();
    // 5.6 s is past the 5.5 s time-out. The fly-by never plays, yet the close still stops it once.
    harness.RunFor(5600 * kMs);
    EXPECT_TRUE(splash->Closed());
    EXPECT_EQ(sounds.Count(kFlyBy, platform::SoundAction::Play), 0);
    EXPECT_EQ(flyByStops, 1);
    ExpectNoFailures();
}

} // namespace
