/*
 * Plays the splash movie in a window laid out at 800 by 600 and cut to 500 by 375 on open. It
 * hands over to the main menu by one of three timers: Timer1 after 5500 ms, Timer2's poll of Space
 * and Escape, or Timer3. Timer3 is armed by a key, a click or a movie stopping within
 * kEarlyStopTicks of its start. Every route ends in HandOver.
 */
#include "frontend/frmOpenSplash.h"

#include "assets/Assets.h"
#include "core/Module1.h"
#include "frontend/frmMain.h"
#include "platform/app/Windows.h"
#include "platform/input/Clock.h"
#include "platform/input/Keyboard.h"
#include "platform/sound/Sound.h"
#include "windows/ScreenPlacement.h"

namespace {

constexpr int kSpace = 49;
constexpr int kEscape = 53;

platform::WindowLayout Layout() {
    return {.title = QStringLiteral("Korvane"),
            .frame = platform::Frame::ModalDialog,
            .width = 800,
            .height = 600,
            .closeBox = false,
            .backColor = Qt::black};
}

// The open step frees the player from the window's edges before it resizes the window, and the
// window is not resized again, so the player is laid out without edge locks.
platform::ControlLayout PlayerLayout() {
    // At 150, 112 the 500 by 375 player is centred in the 800 by 600 layout: (800 − 500) / 2 =
    // 150, and (600 − 375) / 2 = 112.5 becomes 112.
    return {
        .left = 150, .top = 112, .width = 500, .height = 375, .lockLeft = false, .lockTop = false};
}

} // namespace

frmOpenSplash::frmOpenSplash() : Window(Layout()), MoviePlayer1(*this, PlayerLayout(), splash()) {
    MoviePlayer1.OnOpen = [this] { MoviePlayer1_Open(); };
    MoviePlayer1.OnStop = [this] { MoviePlayer1_Stop(); };

    AddTimer(Timer1);
    Timer1.SetPeriod(5500);
    Timer1.OnAction = [this] { Timer1_Action(); };

    AddTimer(Timer2);
    Timer2.SetPeriod(1);
    Timer2.OnAction = [this] { Timer2_Action(); };
    Timer2.SetMode(2);

    AddTimer(Timer3);
    Timer3.SetPeriod(1);
    Timer3.OnAction = [this] { Timer3_Action(); };
}

void frmOpenSplash::Event_Open() {
    SetWidth(500);
    SetHeight(375);
    MoviePlayer1.SetLeft(0);
    MoviePlayer1.SetTop(0);
    MoviePlayer1.SetWidth(500);
    // The player reaches 25 rows below the 375-row window, so the movie's lowest rows are cut off.
    MoviePlayer1.SetHeight(400);
    CentreOnMainScreen(*this);
    // d marks the start for the early-stop test in MoviePlayer1_Stop; Timer1 is armed only now,
    // with the movie.
    d = platform::Ticks();
    MoviePlayer1.Play();
    Timer1.SetMode(1);
}

void frmOpenSplash::Event_Close() {
    sshipflyby()->Stop();
}

bool frmOpenSplash::Event_KeyDown(const QString&) {
    // A key only arms Timer3, so the handover runs on its next 1 ms tick and not inside the key
    // event.
    SetTimer3Going();
    return false;
}

bool frmOpenSplash::Event_MouseDown(int, int) {
    SetTimer3Going();
    return false;
}

void frmOpenSplash::MoviePlayer1_Open() {
    if (Module1::UseSoundEffects)
        sshipflyby()->Play();
}

void frmOpenSplash::MoviePlayer1_Stop() {
    // A stop within 150 ticks of the start counts as early; a later stop leaves the exit to Timer1
    // or to the keys.
    if (platform::Ticks() - d < kEarlyStopTicks)
        SetTimer3Going();
}

void frmOpenSplash::Timer1_Action() {
    Timer1.SetMode(0);
    HandOver();
}

void frmOpenSplash::Timer2_Action() {
    if (platform::Keyboard::AsyncKeyDown(kSpace) || platform::Keyboard::AsyncKeyDown(kEscape)) {
        Timer2.SetMode(0);
        MoviePlayer1.Stop();
        HandOver();
    }
}

void frmOpenSplash::Timer3_Action() {
    Timer3.SetMode(0);
    HandOver();
}

void frmOpenSplash::SetTimer3Going() {
    Timer3.SetMode(1);
}

void frmOpenSplash::HandOver() {
    platform::Windows::Get<frmMain>()->Show();
    Close();
}
