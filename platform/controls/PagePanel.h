#pragma once

#include "platform/app/Control.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace platform {

// A panel of pages, one shown at a time. The controls placed on a page stay children of the
// window's content area (their coordinates stay window coordinates); the panel shows the
// controls of the shown page and hides the others. The panel itself draws nothing, so it is
// made before the controls it holds and sits below them.
class PagePanel : public Control {
public:
    PagePanel(Window& owner, const ControlLayout& layout, int pageCount = 1, int shownPage = 0);

    int PageCount() const { return mPageCount; }
    void AppendPage();
    // The shown page. SetValue raises OutOfBoundsException for a page that is not there.
    int Value() const { return mValue; }
    void SetValue(int page);

    // Puts the control on a page (moving it from the page it was on). A control placed on a
    // hidden page is hidden until its page is shown; raises OutOfBoundsException for a page
    // that is not there.
    void Place(Control& control, int page);
    // The page the control is on, -1 when it is on none.
    int PageOf(const Control& control) const;
    int ControlCount(int page) const;

    // After the shown page changes.
    std::function<void()> OnChange;

private:
    struct Entry {
        Control* control;
        QPointer<QWidget> widget; // null once the control (or the window) is gone
        int page;
        bool ownVisible; // what the control asked for while its page was hidden
    };

    void CheckPage(int page) const;
    void ApplyPage(Entry& entry);

    int mPageCount;
    int mValue;
    std::vector<Entry> mEntries;
};

} // namespace platform
