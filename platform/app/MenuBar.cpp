/*
 * Mirrors a menu bar's menus into every attached window QMenuBar, which share the same actions.
 */
#include "platform/app/MenuBar.h"

#include <QAction>
#include <QMenuBar>

namespace platform {

MenuBar::MenuBar() = default;
MenuBar::~MenuBar() = default;

void MenuBar::AttachTo(QMenuBar& widget) {
    mWidgets.emplace_back(&widget);
    for (int i = 0; i < Count(); ++i)
        if (QAction* action = Item(i)->Action())
            widget.addAction(action);
}

void MenuBar::ChildAppended(MenuItem& child) {
    child.MakeMenu();
    // Bars of destroyed windows leave null pointers, dropped here before the new menu is added.
    std::erase_if(mWidgets, [](const QPointer<QMenuBar>& w) { return w.isNull(); });
    if (QAction* action = child.Action())
        for (const auto& widget : mWidgets)
            widget->addAction(action);
}

} // namespace platform
