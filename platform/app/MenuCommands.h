#pragma once

class QKeyEvent;

namespace platform {

class MenuItem;

// Carries out menu commands: the enabling pass, dispatch by item name to the front window and
// then the application, and menu shortcuts.
class MenuCommands {
public:
    static void EnableItems();
    static void Triggered(MenuItem& item);
    // True when the key was a menu shortcut and has been used up.
    static bool ShortcutPressed(QKeyEvent& event);

private:
    // False when the item turned out disabled.
    static bool Carry(MenuItem& item);
};

} // namespace platform
