#pragma once

#include "platform/app/MenuHandlers.h"
#include "platform/errors/Exceptions.h"
#include "platform/errors/Ref.h"

#include <QString>

#include <functional>
#include <map>

namespace platform {

class FolderItem;
class MenuBar;

// The base of the game's application object. There is one per run; it is reached through
// Instance() from its construction on.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* Instance();

    // The first event of the loop.
    virtual void Event_Open() {}
    // Runs once when the program quits, before its windows close.
    virtual void Event_Close() {}
    // A failure no handler caught: true reports it handled and the loop goes on.
    virtual bool Event_UnhandledException(const Failure& failure);
    // Runs whenever the menus are brought up to date, after automatic enabling.
    virtual void Event_EnableMenuItems() {}

    // Quit when a Close leaves no window open.
    bool AutoQuit = false;

    void SetMenuBar(Ref<platform::MenuBar> bar);
    Ref<platform::MenuBar> MenuBar() const { return mMenuBar; }

    // Menu commands the application answers when the front window does not; true means
    // handled, false passes the command on.
    void AddMenuHandler(const QString& itemName, std::function<bool()> handler);
    bool BindsMenuItem(const QString& itemName) const;

    Ref<FolderItem> ExecutableFile() const;
    QString ShortVersion() const;

    // Processes pending events once (-1) or for up to ms milliseconds; in a game thread it yields.
    static void DoEvents(int ms = -1);
    // Acts at the next loop turn, at any depth: Event_Close, every window closed newest first,
    // no more game-thread slices, every loop ends.
    static void Quit();
    // A quit has been asked for in this run (it may not have acted yet).
    static bool QuitRequested();

private:
    friend class MenuCommands;
    bool RunMenuHandler(const QString& itemName, bool& handled);

    Ref<platform::MenuBar> mMenuBar;
    MenuHandlers mMenuHandlers;
};

} // namespace platform
