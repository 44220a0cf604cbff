#include "platform/controls/PopupMenu.h"

#include "platform/errors/Exceptions.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace platform {

namespace {

// A wheel turned over the button would pick items one by one, each a Change the player never
// meant; the event goes on to the window instead.
class MenuButton final : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

} // namespace

PopupMenu::PopupMenu(Window& owner, const ControlLayout& layout, const PopupMenuStyle& style)
    : Control(owner, new MenuButton(owner.Content()), layout), mItems(style.items),
      mListIndex(style.listIndex) {
    CheckIndex(mListIndex, -1);
    mCombo = static_cast<QComboBox*>(Widget());
    mCombo->setFont(ToQFont(style.font));
    {
        const QSignalBlocker quiet(mCombo);
        mCombo->addItems(mItems);
        mCombo->setCurrentIndex(mListIndex);
    }
    // Keys stay with the window: Return and Escape belong to its buttons.
    mCombo->setFocusPolicy(Qt::NoFocus);
    QObject::connect(mCombo, &QComboBox::currentIndexChanged, mCombo,
                     [this](int index) { Changed(index); });
}

void PopupMenu::CheckIndex(int index, int lowest) const {
    if (index < lowest || index >= ListCount())
        throw OutOfBoundsException(QStringLiteral("PopupMenu item %1 out of bounds").arg(index));
}

QString PopupMenu::List(int index) const {
    CheckIndex(index, 0);
    return mItems[index];
}

void PopupMenu::SetListIndex(int index) {
    CheckIndex(index, -1);
    if (Widget()) {
        // The button reports its own change, so a pick and a call take one path.
        mCombo->setCurrentIndex(index);
        return;
    }
    Changed(index);
}

QString PopupMenu::Text() const {
    return mListIndex < 0 ? QString() : mItems[mListIndex];
}

void PopupMenu::Changed(int index) {
    if (index == mListIndex)
        return;
    mListIndex = index;
    if (OnChange)
        Raise(OnChange);
}

} // namespace platform
