#pragma once

#include "platform/errors/Ref.h"

#include <QKeySequence>
#include <QString>

#include <memory>
#include <vector>

class QAction;
class QMenu;

namespace platform {

// A menu, a command or a separator. Commands are answered by handlers that windows and the
// application bind to the item's name; the item itself decides nothing.
class MenuItem : public std::enable_shared_from_this<MenuItem> {
public:
    enum class Kind { Plain, Separator, Quit, Preferences, ApplicationMenu };

    explicit MenuItem(Kind kind = Kind::Plain);
    virtual ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    Kind ItemKind() const { return mKind; }
    bool IsSeparator() const;

    QString Name() const { return mName; }
    void SetName(const QString& name) { mName = name; }
    // "&" marks the mnemonic; "&&" shows one ampersand; "-" makes a separator.
    QString Text() const { return mText; }
    void SetText(const QString& text);
    // "Cmd+P" is Ctrl+P; empty for none.
    QString Shortcut() const { return mShortcut; }
    void SetShortcut(const QString& shortcut);
    QKeySequence KeySequence() const { return mKeys; }
    // Enabled exactly when the front window or the application binds the item.
    bool AutoEnable() const { return mAutoEnable; }
    void SetAutoEnable(bool on) { mAutoEnable = on; }
    bool Enabled() const;
    void SetEnabled(bool on);
    bool Checked() const;
    void SetChecked(bool on);

    void Append(const Ref<MenuItem>& item);
    int Count() const { return static_cast<int>(mChildren.size()); }
    // Raises OutOfBoundsException for a bad index.
    Ref<MenuItem> Item(int index) const;
    // The first item of that name below this one, depth first; null when there is none.
    Ref<MenuItem> Child(const QString& name) const;
    MenuItem* Parent() const { return mParent; }

    // Shows the children as a pop-up menu at the mouse and returns the one chosen, or null.
    // Raises PlatformUsageError in a game thread.
    Ref<MenuItem> PopUp();

    // The Qt face: an action, carrying a menu once the item has children.
    QAction* Action() const { return mAction.get(); }
    QMenu* Menu() const { return mMenu.get(); }

protected:
    // Items appended to a bar are menus even while empty.
    void MakeMenu();
    // Shows a newly appended child.
    virtual void ChildAppended(MenuItem& child);

private:
    friend class MenuBar;
    friend class Runtime;
    void UpdateActionText();
    // Releases the Qt objects of every item: Qt is going away before the items.
    static void DisposeAll();
    void Dispose();
    bool UnderMenuBar() const;

    Kind mKind;
    QString mName;
    QString mText;
    QString mShortcut;
    QKeySequence mKeys;
    bool mAutoEnable = false;
    MenuItem* mParent = nullptr;
    std::vector<Ref<MenuItem>> mChildren;
    std::unique_ptr<QMenu> mMenu;
    std::unique_ptr<QAction> mAction;
};

} // namespace platform
