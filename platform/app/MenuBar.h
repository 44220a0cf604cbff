#pragma once

#include "platform/app/MenuItem.h"

#include <QPointer>

#include <vector>

class QMenuBar;

namespace platform {

// A menu bar: its items are the menus. Every Document window that names the bar shows it as a
// QMenuBar of the same, shared actions.
class MenuBar : public MenuItem {
public:
    MenuBar();
    ~MenuBar() override;

    // Puts the bar's menus into a window's QMenuBar, now and as menus are appended.
    void AttachTo(QMenuBar& widget);

protected:
    void ChildAppended(MenuItem& item) override;

private:
    std::vector<QPointer<QMenuBar>> mWidgets;
};

// The enabling pass: automatic enabling from the bindings of the front window and the
// application, then their Event_EnableMenuItems. Runs by itself when a menu opens and before a
// command is carried out.
void EnableMenuItems();

} // namespace platform
