#include "frontend/frmMain.h"

#include "core/MenuBar1.h"

namespace {

platform::WindowLayout Layout() {
    platform::WindowLayout layout;
    layout.title = QStringLiteral("Korvane");
    layout.width = 800;
    layout.height = 600;
    layout.placement = platform::Placement::MainScreen;
    layout.backColor = Qt::black;
    layout.menuBar = MenuBar1::Instance();
    return layout;
}

} // namespace

frmMain::frmMain() : Window(Layout()) {}
