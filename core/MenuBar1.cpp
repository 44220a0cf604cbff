/*
 * Builds the single menu bar lazily from three tables of item specs, one table per menu. The menus
 * are appended in the order Constructor calls them: Game, Options, Help. The item names are the
 * keys the rest of the program binds to, such as FileQuit for the quit handler and mnuPause for
 * the checkmark, so renaming one here breaks those bindings.
 */
#include "core/MenuBar1.h"

using platform::MenuItem;
using platform::New;
using platform::Ref;

namespace {

// A function-local holder, so Release can drop the bar and the next Instance builds a new one.
Ref<MenuBar1>& TheBar() {
    static Ref<MenuBar1> bar;
    return bar;
}

struct ItemSpec {
    const char* name;
    const char* text;
    const char* shortcut;
    MenuItem::Kind kind;
};

// Creates the menu, appends it to the bar, then appends each item to the menu found by name.
void BuildMenu(MenuBar1& bar, const char* menuName, const char* menuText,
               std::initializer_list<ItemSpec> items) {
    auto menu = New<MenuItem>();
    menu->SetName(QString::fromLatin1(menuName));
    menu->SetText(QString::fromLatin1(menuText));
    bar.Append(menu);
    for (const auto& entry : items) {
        // Every item auto-enables. Its text is read as UTF-8, while names and shortcuts are read
        // as Latin-1.
        auto item = New<MenuItem>(entry.kind);
        item->SetName(QString::fromLatin1(entry.name));
        item->SetAutoEnable(true);
        item->SetText(QString::fromUtf8(entry.text));
        // Separators get no shortcut.
        if (entry.kind != MenuItem::Kind::Separator)
            item->SetShortcut(QString::fromLatin1(entry.shortcut));
        // The menu is looked up on the bar by name, so the append above must come first.
        bar.Child(QString::fromLatin1(menuName))->Append(item);
    }
}

} // namespace

Ref<MenuBar1> MenuBar1::Instance() {
    auto& bar = TheBar();
    if (!bar) {
        bar = New<MenuBar1>();
        // Constructor runs once, right after creation.
        bar->Constructor();
    }
    return bar;
}

void MenuBar1::Release() {
    TheBar().Reset();
}

void MenuBar1::Constructor() {
    Untitled0();
    Untitled2();
    Untitled3();
}

void MenuBar1::Untitled0() {
    BuildMenu(*this, "FileMenu", "&Game",
              {
                  {"mnuNewGame", "New Game", "Cmd+N", MenuItem::Kind::Plain},
                  {"mnuMainMenu", "Return to Main Menu", "Cmd+W", MenuItem::Kind::Plain},
                  {"mnuDash946", "-", "", MenuItem::Kind::Separator},
                  {"mnuShowHighs", "Show History's Heros", "", MenuItem::Kind::Plain},
                  {"mnuDashf9h34", "-", "", MenuItem::Kind::Separator},
                  {"FileQuit", "E&xit", "Cmd+Q", MenuItem::Kind::Quit},
              });
}

void MenuBar1::Untitled2() {
    BuildMenu(*this, "Options", "&Options",
              {
                  {"mnuPause", "Pause", "Cmd+P", MenuItem::Kind::Plain},
                  {"mnuPrefs", "Preferences", "", MenuItem::Kind::Preferences},
              });
}

void MenuBar1::Untitled3() {
    BuildMenu(*this, "mnuHelp", "Help",
              {
                  {"HelpHowtoPlay", "How to Play", "", MenuItem::Kind::Plain},
                  {"mnuAbout", "About Korvane...", "", MenuItem::Kind::ApplicationMenu},
              });
}
