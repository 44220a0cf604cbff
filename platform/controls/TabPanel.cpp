/*
 * Keeps one Page per tab, holding its caption and its assigned controls, beside a QTabWidget with
 * an empty page per tab; mValue is the selected index. User choices arrive through currentChanged
 * and program ones through SetValue, and both end in Select, which shows only the selected page's
 * controls and raises OnChange.
 */
#include "platform/controls/TabPanel.h"

#include "platform/errors/Exceptions.h"

#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>

namespace platform {

TabPanel::TabPanel(Window& owner, const ControlLayout& layout, const TabPanelStyle& style)
    : Control(owner, new QTabWidget(owner.Content()), layout) {
    mTabs = static_cast<QTabWidget*>(Widget());
    mTabs->setFont(ToQFont(style.font));
    mTabs->setFocusPolicy(Qt::NoFocus);
    // Blocked until the constructor returns, so building the tabs raises no change.
    const QSignalBlocker quiet(mTabs);
    for (const QString& caption : style.captions) {
        // The pages are empty: their controls are the window's, laid over the panel.
        auto* page = new QWidget(mTabs);
        mTabs->addTab(page, caption);
        mPages.push_back({caption, {}});
    }
    if (!mPages.empty()) {
        // A style value of 7 with three captions selects tab 2, and -1 selects tab 0; with no
        // captions mValue stays -1.
        mValue = std::clamp(style.value, 0, TabCount() - 1);
        mTabs->setCurrentIndex(mValue);
    }
    mConnection = QObject::connect(mTabs, &QTabWidget::currentChanged, mTabs, [this](int tab) {
        // Tearing the widget down removes its tabs one by one; that is no choice of a tab.
        if (!Owner().Closed())
            Select(tab);
    });
}

TabPanel::~TabPanel() {
    // The lambda holds this, so disconnecting stops later signals of the widget from reaching a
    // destroyed panel.
    QObject::disconnect(mConnection);
}

void TabPanel::CheckTab(int tab) const {
    if (tab < 0 || tab >= TabCount())
        throw OutOfBoundsException();
}

QString TabPanel::Caption(int tab) const {
    CheckTab(tab);
    return mPages[static_cast<std::size_t>(tab)].caption;
}

void TabPanel::SetValue(int tab) {
    CheckTab(tab);
    if (Widget())
        mTabs->setCurrentIndex(tab); // reports through currentChanged when it moved
    // When the widget moved, currentChanged has already selected the tab and this call returns at
    // once; without a widget it does the selecting itself.
    Select(tab);
}

void TabPanel::Select(int tab) {
    if (tab == mValue)
        return;
    mValue = tab;
    ShowPages();
    if (OnChange)
        Raise(OnChange);
}

void TabPanel::Assign(int tab, Control& control) {
    CheckTab(tab);
    // Dropping the control from every page first keeps it on one page only, even when it is
    // assigned twice.
    for (Page& page : mPages)
        std::erase(page.controls, &control);
    mPages[static_cast<std::size_t>(tab)].controls.push_back(&control);
    control.SetVisible(tab == mValue);
}

int TabPanel::PageOf(const Control& control) const {
    for (std::size_t i = 0; i < mPages.size(); ++i) {
        const auto& controls = mPages[i].controls;
        if (std::find(controls.begin(), controls.end(), &control) != controls.end())
            return static_cast<int>(i);
    }
    return -1;
}

void TabPanel::RemoveTab(int tab) {
    CheckTab(tab);
    const bool wasSelected = tab == mValue;
    const auto at = mPages.begin() + tab;
    // Belonging to no page now, they stay hidden.
    for (Control* control : at->controls)
        control->SetVisible(false);
    mPages.erase(at);
    // With three tabs and tab 2 selected, removing tab 2 selects tab 1; removing tab 0 lowers 2 to
    // 1; removing the only tab leaves -1.
    if (tab < mValue || (wasSelected && mValue == TabCount()))
        --mValue;
    if (Widget()) {
        // Blocked so that removing and reselecting run nothing through Select; OnChange is raised
        // below only when the selected tab went.
        const QSignalBlocker quiet(mTabs);
        QWidget* page = mTabs->widget(tab);
        mTabs->removeTab(tab);
        page->deleteLater(); // the panel's own child, shown by nothing now
        if (mValue >= 0)
            mTabs->setCurrentIndex(mValue);
    }
    ShowPages();
    if (wasSelected && OnChange)
        Raise(OnChange);
}

void TabPanel::ShowPages() {
    for (std::size_t i = 0; i < mPages.size(); ++i)
        for (Control* control : mPages[i].controls)
            control->SetVisible(static_cast<int>(i) == mValue);
}

} // namespace platform
