/*
 * Enables menu commands and carries them out, whether clicked or reached by shortcut. Each command
 * first runs the enabling pass, which sets every command item from the front window's and the
 * application's bindings. An enabled command is then offered to the front window, then to the
 * application, and a Quit item that neither handles quits the program. Shortcuts are matched by
 * key sequence in the reachable bars and then take the same path.
 */
#include "platform/app/MenuCommands.h"

#include "platform/app/Application.h"
#include "platform/app/MenuBar.h"
#include "platform/app/Windows.h"
#include "platform/errors/Dispatch.h"

#include <QKeyEvent>

#include <functional>

namespace platform {
namespace {

// The bars whose items can be reached now: the application's and the front window's.
std::vector<MenuBar*> ReachableBars(const Ref<Window>& front) {
    std::vector<MenuBar*> bars;
    if (auto* app = Application::Instance(); app && app->MenuBar())
        bars.push_back(app->MenuBar().Get());
    // A window naming the application's own bar does not add it a second time.
    if (front && front->MenuBar() && front->MenuBar().Get() != (bars.empty() ? nullptr : bars[0]))
        bars.push_back(front->MenuBar().Get());
    return bars;
}

void ForEachItem(MenuItem& root, const std::function<void(MenuItem&)>& fn) {
    for (int i = 0; i < root.Count(); ++i) {
        MenuItem& item = *root.Item(i);
        fn(item);
        // Depth first: each item is visited before the items of its submenu.
        ForEachItem(item, fn);
    }
}

MenuItem* FindByKeys(const std::vector<MenuBar*>& bars, const QKeySequence& keys) {
    MenuItem* found = nullptr;
    for (MenuBar* bar : bars) {
        ForEachItem(*bar, [&](MenuItem& item) {
            // The first match is kept, so the application's bar wins over the front window's for
            // the same keys.
            if (!found && !item.KeySequence().isEmpty() && item.KeySequence() == keys)
                found = &item;
        });
    }
    return found;
}

} // namespace

void EnableMenuItems() {
    MenuCommands::EnableItems();
}

void MenuCommands::EnableItems() {
    Ref<Window> front = Windows::Front();
    Application* app = Application::Instance();
    for (MenuBar* bar : ReachableBars(front)) {
        ForEachItem(*bar, [&](MenuItem& item) {
            // Menus stay usable; only commands follow their bindings.
            if (!item.AutoEnable() || item.Count() > 0 || item.IsSeparator())
                return;
            const QString name = item.Name();
            // A command is enabled when the front window or the application binds its name, and
            // disabled otherwise.
            item.SetEnabled((front && front->BindsMenuItem(name)) ||
                            (app && app->BindsMenuItem(name)));
        });
    }
    if (app)
        Dispatch([app] { app->Event_EnableMenuItems(); });
    // Game code runs after the automatic pass, so it can override those states.
    if (front)
        front->Raise([&front] { front->Event_EnableMenuItems(); });
}

void MenuCommands::Triggered(MenuItem& item) {
    Carry(item);
}

bool MenuCommands::Carry(MenuItem& item) {
    // Handlers may drop the item's last other holder.
    const std::shared_ptr<MenuItem> keep = item.weak_from_this().lock();
    // The pass runs first, so a stale enabled state cannot let a command through.
    EnableItems();
    if (!item.Enabled())
        return false;
    const QString name = item.Name();
    bool handled = false;
    if (Ref<Window> front = Windows::Front())
        front->RunMenuHandler(name, handled);
    if (!handled)
        if (Application* app = Application::Instance())
            app->RunMenuHandler(name, handled);
    if (!handled && item.ItemKind() == MenuItem::Kind::Quit)
        Application::Quit();
    // True means the command was offered, even if no handler answered it.
    return true;
}

bool MenuCommands::ShortcutPressed(QKeyEvent& event) {
    // The keypad flag is dropped so keypad keys match the same shortcuts as the main keys; Shift
    // stays part of the sequence.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    if (!(mods & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)))
        return false; // plain keys belong to the windows
    const int key = event.key();
    // A press of a modifier alone, or of an unknown key, is never a shortcut.
    if (key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt ||
        key == Qt::Key_Meta || key == 0 || key == Qt::Key_unknown)
        return false;
    const QKeySequence keys(QKeyCombination(mods, static_cast<Qt::Key>(key)));
    MenuItem* item = FindByKeys(ReachableBars(Windows::Front()), keys);
    if (!item)
        return false;
    // A held shortcut acts once.
    if (event.isAutoRepeat())
        return true;
    // A disabled item leaves the key to the window.
    return Carry(*item);
}

} // namespace platform
