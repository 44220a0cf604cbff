/*
 * Shows one page's controls at a time by toggling their visibility. Each entry records a control,
 * a guarded pointer to its widget, its page, and the visibility the control wants for itself. A
 * control is visible only when its page is shown and it wants to be. Entries whose widget is gone
 * stay in the list, but every method skips them.
 */
#include "platform/controls/PagePanel.h"

#include "platform/errors/Exceptions.h"

#include <QWidget>

#include <algorithm>
#include <iterator>

namespace platform {

PagePanel::PagePanel(Window& owner, const ControlLayout& layout, int pageCount, int shownPage)
    : Control(owner, new QWidget(owner.Content()), layout), mPageCount(std::max(1, pageCount)),
      mValue(0) {
    CheckPage(shownPage);
    mValue = shownPage;
}

void PagePanel::AppendPage() {
    // The new page is empty and goes at the end; the shown page stays the same.
    ++mPageCount;
}

void PagePanel::CheckPage(int page) const {
    if (page < 0 || page >= mPageCount)
        throw OutOfBoundsException();
}

void PagePanel::SetValue(int page) {
    CheckPage(page);
    if (page == mValue)
        return;
    // Remember what the leaving page's controls showed before they are hidden.
    for (Entry& entry : mEntries)
        if (entry.page == mValue && entry.widget)
            entry.ownVisible = entry.control->Visible();
    mValue = page;
    for (Entry& entry : mEntries)
        ApplyPage(entry);
    if (OnChange)
        Raise([this] { OnChange(); });
}

void PagePanel::ApplyPage(Entry& entry) {
    // A control whose widget is gone has been destroyed (or its window disposed): leave it.
    if (!entry.widget)
        return;
    entry.control->SetVisible(entry.page == mValue && entry.ownVisible);
}

void PagePanel::Place(Control& control, int page) {
    CheckPage(page);
    auto found = std::find_if(mEntries.begin(), mEntries.end(),
                              [&](const Entry& e) { return e.control == &control; });
    if (found == mEntries.end()) {
        // A newly placed control keeps its current visibility as its own wish.
        mEntries.push_back({&control, control.Widget(), page, control.Visible()});
        found = std::prev(mEntries.end());
    } else {
        // A control leaving the shown page has its visibility saved before ApplyPage may hide it.
        if (found->page == mValue && found->widget)
            found->ownVisible = control.Visible();
        found->page = page;
    }
    ApplyPage(*found);
}

int PagePanel::PageOf(const Control& control) const {
    for (const Entry& entry : mEntries)
        if (entry.control == &control && entry.widget)
            return entry.page;
    return -1;
}

int PagePanel::ControlCount(int page) const {
    CheckPage(page);
    return static_cast<int>(std::count_if(mEntries.begin(), mEntries.end(), [&](const Entry& e) {
        return e.page == page && e.widget;
    }));
}

} // namespace platform
