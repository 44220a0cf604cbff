#pragma once

#include "platform/app/Control.h"
#include "platform/controls/TextFont.h"

#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;

namespace platform {

struct PopupMenuStyle {
    QStringList items{};
    int listIndex = -1; // as laid out, -1 for none; raises no Change
    TextFont font{};
};

// A button that shows its chosen item and, clicked, offers its items in a menu. Change follows
// every change of the chosen item after the layout, whether the player's pick or the program made
// it; picking the item already chosen changes nothing. The wheel does not step through the items:
// only a pick from the menu or the program chooses.
class PopupMenu : public Control {
public:
    PopupMenu(Window& owner, const ControlLayout& layout, const PopupMenuStyle& style = {});

    int ListCount() const { return static_cast<int>(mItems.size()); }
    // A bad index raises OutOfBoundsException.
    QString List(int index) const;
    // The chosen item, -1 for none; an index past the items raises OutOfBoundsException.
    int ListIndex() const { return mListIndex; }
    void SetListIndex(int index);
    // The chosen item's text, empty for none.
    QString Text() const;

    std::function<void()> OnChange;

protected:
    bool TakesClicks() const override { return true; }

private:
    // Raises OutOfBoundsException unless lowest <= index < ListCount().
    void CheckIndex(int index, int lowest) const;
    void Changed(int index);

    QComboBox* mCombo;
    QStringList mItems;
    int mListIndex;
};

} // namespace platform
