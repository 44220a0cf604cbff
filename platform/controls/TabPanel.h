#pragma once

#include "platform/app/Control.h"
#include "platform/controls/TextFont.h"

#include <QMetaObject>
#include <QStringList>

#include <functional>
#include <vector>

class QTabWidget;

namespace platform {

struct TabPanelStyle {
    QStringList captions{};
    TextFont font{};
    int value = 0; // the tab shown first
};

// Tabs over a panel. Each tab is a page of controls; the controls stay children of the window
// and sit in window coordinates, and the panel shows the controls of the selected page only.
// Page controls are made after the panel, so that they lie above it, and the window's
// constructor gives each to its page.
class TabPanel : public Control {
public:
    TabPanel(Window& owner, const ControlLayout& layout, const TabPanelStyle& style = {});
    ~TabPanel() override;

    int TabCount() const { return static_cast<int>(mPages.size()); }
    // Raises OutOfBoundsException for a tab that is not there.
    QString Caption(int tab) const;
    // The selected tab, from 0; -1 with no tab left.
    int Value() const { return mValue; }
    // Raises OutOfBoundsException for a tab that is not there.
    void SetValue(int tab);

    // The panel decides from now on whether the control shows: while its page is selected.
    void Assign(int tab, Control& control);
    // The page the control belongs to, or -1.
    int PageOf(const Control& control) const;
    // Takes the tab away with its controls, which stay hidden for good. The selection stays on
    // the tab it was on; when that tab goes, the one after it (else before it) is selected.
    void RemoveTab(int tab);

    // The selected tab changed (after the layout).
    std::function<void()> OnChange;

protected:
    bool TakesClicks() const override { return true; }

private:
    struct Page {
        QString caption;
        std::vector<Control*> controls;
    };
    void CheckTab(int tab) const;
    void Select(int tab);
    void ShowPages();

    QTabWidget* mTabs;
    QMetaObject::Connection mConnection;
    std::vector<Page> mPages;
    int mValue = -1;
};

} // namespace platform
