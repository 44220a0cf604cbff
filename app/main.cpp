#include "platform/app/Application.h"
#include "platform/app/MenuBar.h"
#include "platform/app/Runtime.h"
#include "platform/app/Window.h"
#include "platform/app/Windows.h"

using namespace platform;

namespace {

// Stands in for the game's application object until it is wired in: one window and Game > Exit.
Ref<MenuBar> MakeMenuBar() {
    auto bar = New<MenuBar>();
    auto game = New<MenuItem>();
    game->SetName(QStringLiteral("FileMenu"));
    game->SetText(QStringLiteral("&Game"));
    bar->Append(game);
    auto exit = New<MenuItem>(MenuItem::Kind::Quit);
    exit->SetName(QStringLiteral("FileQuit"));
    exit->SetText(QStringLiteral("E&xit"));
    exit->SetShortcut(QStringLiteral("Cmd+Q"));
    exit->SetAutoEnable(true);
    game->Append(exit);
    return bar;
}

class MainWindow final : public Window {
public:
    MainWindow()
        : Window({.title = QStringLiteral("Korvane"),
                  .width = 640,
                  .height = 480,
                  .placement = Placement::MainScreen,
                  .backColor = Qt::black,
                  .menuBar = Application::Instance()->MenuBar()}) {}
};

class PlaceholderApp final : public Application {
public:
    PlaceholderApp() {
        SetMenuBar(MakeMenuBar());
        AddMenuHandler(QStringLiteral("FileQuit"), [] { return false; }); // the platform quits
    }
    void Event_Open() override {
        AutoQuit = true;
        Windows::Get<MainWindow>();
    }
};

} // namespace

int main(int argc, char** argv) {
    Runtime runtime(argc, argv);
    return runtime.Run(New<PlaceholderApp>());
}
