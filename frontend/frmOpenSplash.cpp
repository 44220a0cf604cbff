#include "frontend/frmOpenSplash.h"

#include "frontend/frmMain.h"
#include "platform/app/Windows.h"

namespace {

platform::WindowLayout Layout() {
    platform::WindowLayout layout;
    layout.title = QStringLiteral("Korvane");
    layout.frame = platform::Frame::ModalDialog;
    layout.width = 480;
    layout.height = 270;
    layout.closeBox = false;
    layout.placement = platform::Placement::MainScreen;
    layout.backColor = Qt::black;
    return layout;
}

} // namespace

frmOpenSplash::frmOpenSplash() : Window(Layout()) {
    AddTimer(Timer1);
    Timer1.OnAction = [this] { HandOver(); };
    Timer1.SetPeriod(1500);
    Timer1.SetMode(1);
}

void frmOpenSplash::HandOver() {
    if (mHandedOver)
        return;
    mHandedOver = true;
    platform::Windows::Get<frmMain>();
    Close();
}

bool frmOpenSplash::Event_KeyDown(const QString&) {
    HandOver();
    return true;
}

bool frmOpenSplash::Event_MouseDown(int, int) {
    HandOver();
    return true;
}
