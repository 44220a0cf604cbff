#include "platform/app/Application.h"

#include "platform/app/MenuBar.h"
#include "platform/app/MenuCommands.h"
#include "platform/app/Session.h"
#include "platform/errors/Dispatch.h"
#include "platform/files/FolderItem.h"
#include "platform/threads/Thread.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

namespace platform {
namespace {

Application* gInstance = nullptr;

// Menu shortcuts are matched here rather than by Qt's shortcut map, so that the enabling pass
// runs before a shortcut is judged and the front window decides, in every window alike.
class ShortcutFilter final : public QObject {
public:
    explicit ShortcutFilter(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            MenuCommands::ShortcutPressed(static_cast<QKeyEvent&>(*event)))
            return true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

Application::Application() {
    gInstance = this;
    if (auto* app = QCoreApplication::instance()) {
        // One filter per Qt application; it serves whichever application object is current.
        static QPointer<QObject> filter;
        if (!filter) {
            filter = new ShortcutFilter(app); // owned by the Qt application
            app->installEventFilter(filter);
        }
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setQuitOnLastWindowClosed(false);
}

Application::~Application() {
    if (gInstance == this)
        gInstance = nullptr;
}

Application* Application::Instance() {
    return gInstance;
}

bool Application::Event_UnhandledException(const Failure&) {
    return false;
}

void Application::SetMenuBar(Ref<platform::MenuBar> bar) {
    mMenuBar = std::move(bar);
}

void Application::AddMenuHandler(const QString& itemName, std::function<bool()> handler) {
    mMenuHandlers.Add(itemName, std::move(handler));
}

bool Application::BindsMenuItem(const QString& itemName) const {
    return mMenuHandlers.Binds(itemName);
}

bool Application::RunMenuHandler(const QString& itemName, bool& handled) {
    const auto handler = mMenuHandlers.Find(itemName);
    if (!handler)
        return false;
    // A handler that fails is abandoned like any event; the command counts as answered.
    bool result = true;
    Dispatch([&] { result = handler(); });
    handled = result;
    return true;
}

Ref<FolderItem> Application::ExecutableFile() const {
    return platform::ExecutableFile();
}

QString Application::ShortVersion() const {
    return QCoreApplication::applicationVersion();
}

void Application::DoEvents(int ms) {
    if (Thread::InFiber()) {
        Thread::Yield();
        return;
    }
    if (ms < 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
}

void Application::Quit() {
    session::RequestQuit();
}

bool Application::QuitRequested() {
    return session::QuitRequested();
}

} // namespace platform
