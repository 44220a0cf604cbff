/*
 * A black full-screen window carrying the main menu bar; its one-shot 10 ms Timer1 shows the game
 * window that Module1::Mac3DDebug selects and then closes this window.
 */
#include "frontend/frmMacDebug.h"

#include "core/MenuBar1.h"
#include "core/Module1.h"
#include "platform/app/Windows.h"
#include "windows/Window1.h"
#include "windows/frmInvaders.h"

namespace {

platform::WindowLayout Layout() {
    platform::WindowLayout layout;
    layout.width = 300;
    layout.height = 300;
    layout.fullScreen = true;
    layout.backColor = Qt::black;
    layout.closeBox = false;
    layout.menuBar = MenuBar1::Instance();
    return layout;
}

} // namespace

frmMacDebug::frmMacDebug() : Window(Layout()) {
    AddTimer(Timer1);
    Timer1.SetPeriod(10);
    Timer1.OnAction = [this] { Timer1_Action(); };
    Timer1.SetMode(1);
}

void frmMacDebug::Timer1_Action() {
    // 0 shows Window1 and 1 shows frmInvaders; any other value shows nothing before the close.
    if (Module1::Mac3DDebug == 0)
        platform::Windows::Get<Window1>()->Show();
    else if (Module1::Mac3DDebug == 1)
        platform::Windows::Get<frmInvaders>()->Show();
    Close();
}
