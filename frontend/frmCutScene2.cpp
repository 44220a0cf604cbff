/*
 * Plays the arrival movie in a 500 by 375 modal window with no close box. PlayMovie loads the
 * movie, gives the one-shot Timer1 the display time and starts playback, and Timer1 then closes
 * the window. Timer2 polls Escape and Return at a 1 ms period and, on either, stops the movie and
 * closes at once. Closing clears Module1::isPaused.
 */
#include "frontend/frmCutScene2.h"

#include "assets/Assets.h"
#include "core/Module1.h"
#include "platform/input/Keyboard.h"
#include "windows/ScreenPlacement.h"

namespace {

constexpr int kReturn = 36;
constexpr int kEscape = 53;

platform::WindowLayout Layout() {
    return {.title = QString(),
            .frame = platform::Frame::MovableModal,
            .width = 500,
            .height = 375,
            .closeBox = false,
            .backColor = Qt::black};
}

} // namespace

frmCutScene2::frmCutScene2()
    : Window(Layout()), MoviePlayer1(*this, {.left = 0,
                                             .top = 0,
                                             .width = 500,
                                             .height = 375,
                                             .lockRight = true,
                                             .lockBottom = true}) {
    AddTimer(Timer1);
    // PlayMovie replaces this 4000 with kDisplayMilliseconds before the movie starts.
    Timer1.SetPeriod(4000);
    Timer1.OnAction = [this] { Timer1_Action(); };
    Timer1.SetMode(1);

    AddTimer(Timer2);
    Timer2.SetPeriod(1);
    Timer2.OnAction = [this] { Timer2_Action(); };
    Timer2.SetMode(2);
}

void frmCutScene2::Event_Open() {
    SetFullScreen(false);
    SetWidth(500);
    SetHeight(375);
    CentreOnMainScreen(*this);
    // Reaches 25 pixels below the window, so the movie's lowest rows are cut off.
    MoviePlayer1.SetHeight(400);
}

void frmCutScene2::PlayMovie(int32_t) {
    MoviePlayer1.SetMovie(AttackersArrive());
    Timer1.SetPeriod(kDisplayMilliseconds);
    MoviePlayer1.Play();
}

void frmCutScene2::Event_Close() {
    Module1::isPaused = false;
}

bool frmCutScene2::Event_KeyDown(const QString&) {
    // Returns true for every key and acts on none; ending the movie is left to Timer2's poll.
    return true;
}

void frmCutScene2::Timer1_Action() {
    Close();
}

void frmCutScene2::Timer2_Action() {
    if (platform::Keyboard::AsyncKeyDown(kEscape) || platform::Keyboard::AsyncKeyDown(kReturn)) {
        MoviePlayer1.Stop();
        Close();
    }
}
