/*
 * Ties each menu item to a Qt action, plus a Qt menu once it has children, and keeps the action's
 * text, separator state, checkmark and enabling in step with the item. Triggering an action under
 * a menu bar hands the item to MenuCommands::Triggered, and opening a menu-bar menu first runs
 * MenuCommands::EnableItems; both are skipped while a pop-up runs, because a pop-up returns its
 * choice to the caller instead. Every live item is listed globally so DisposeAll can release the
 * Qt objects before Qt goes away. PopUp asks the modal responder first when one is set.
 */
#include "platform/app/MenuItem.h"

#include "platform/app/MenuBar.h"
#include "platform/app/MenuCommands.h"
#include "platform/app/Modal.h"
#include "platform/app/Session.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <algorithm>

namespace platform {
namespace {

// Every constructed item; the destructor removes it and DisposeAll walks it.
std::vector<MenuItem*> gLiveItems;
int gPopUpDepth = 0; // choices in a pop-up are returned, not dispatched

// Quit, Preferences and the application menu get their Qt menu roles; Plain and Separator get
// NoRole.
QAction::MenuRole RoleOf(MenuItem::Kind kind) {
    switch (kind) {
    case MenuItem::Kind::Quit:
        return QAction::QuitRole;
    case MenuItem::Kind::Preferences:
        return QAction::PreferencesRole;
    case MenuItem::Kind::ApplicationMenu:
        return QAction::AboutRole;
    case MenuItem::Kind::Plain:
    case MenuItem::Kind::Separator:
        break;
    }
    return QAction::NoRole;
}

// Surrounding blanks are trimmed first, so whitespace-only text gives an empty sequence; the Cmd
// replacement ignores case, so "cmd+S" becomes "Ctrl+S".
QKeySequence ParseShortcut(QString text) {
    text = text.trimmed();
    if (text.isEmpty())
        return {};
    // The game writes its shortcuts for a keyboard whose command key is our Control.
    text.replace(QStringLiteral("Cmd+"), QStringLiteral("Ctrl+"), Qt::CaseInsensitive);
    return QKeySequence::fromString(text, QKeySequence::PortableText);
}

} // namespace

// The action exists from construction until Dispose, so the setters and queries have something to
// act on; the trigger handler uses the action as its context, so it goes when the action is reset.
MenuItem::MenuItem(Kind kind) : mKind(kind), mAction(std::make_unique<QAction>()) {
    gLiveItems.push_back(this);
    mAction->setMenuRole(RoleOf(kind));
    mAction->setSeparator(kind == Kind::Separator);
    QObject::connect(mAction.get(), &QAction::triggered, mAction.get(), [this] {
        if (gPopUpDepth == 0 && UnderMenuBar())
            MenuCommands::Triggered(*this);
    });
}

// Unregistering before disposing keeps a later DisposeAll from reaching a destroyed item.
MenuItem::~MenuItem() {
    std::erase(gLiveItems, this);
    Dispose();
}

// Only the Qt objects are released; the items stay registered, and afterwards Enabled and Checked
// report false and the setters do nothing.
void MenuItem::DisposeAll() {
    for (MenuItem* item : gLiveItems)
        item->Dispose();
}

// The menu is detached from the action before either is destroyed; a second call finds both null
// and does nothing more.
void MenuItem::Dispose() {
    if (mAction)
        mAction->setMenu(static_cast<QMenu*>(nullptr));
    mMenu.reset();
    mAction.reset();
}

// The text "-" also makes a separator, so a Plain item can become one through SetText.
bool MenuItem::IsSeparator() const {
    return mKind == Kind::Separator || mText == QLatin1String("-");
}

void MenuItem::SetText(const QString& text) {
    mText = text;
    if (mAction)
        mAction->setSeparator(IsSeparator());
    UpdateActionText();
}

void MenuItem::SetShortcut(const QString& shortcut) {
    mShortcut = shortcut;
    mKeys = ParseShortcut(shortcut);
    UpdateActionText();
}

// Example: text "&Print" with keys Ctrl+P shows "&Print", a tab, then Ctrl+P in the platform's
// notation; a menu title gets the text alone.
void MenuItem::UpdateActionText() {
    if (!mAction)
        return;
    // A separator with text is drawn with its text by some styles.
    if (IsSeparator()) {
        mAction->setText(QString());
        return;
    }
    // The shortcut is shown, not registered: menu shortcuts are matched by the platform.
    QString shown = mText;
    if (!mKeys.isEmpty())
        shown += QLatin1Char('\t') + mKeys.toString(QKeySequence::NativeText);
    mAction->setText(shown);
    if (mMenu)
        mMenu->setTitle(mText);
}

bool MenuItem::Enabled() const {
    return mAction && mAction->isEnabled();
}

void MenuItem::SetEnabled(bool on) {
    if (mAction)
        mAction->setEnabled(on);
}

bool MenuItem::Checked() const {
    return mAction && mAction->isChecked();
}

// Qt ignores setChecked on a non-checkable action, so turning on makes it checkable first; turning
// off leaves it checkable.
void MenuItem::SetChecked(bool on) {
    if (!mAction)
        return;
    if (on)
        mAction->setCheckable(true);
    mAction->setChecked(on);
}

// A null item raises NilObjectException; the item itself or one that already has a parent is
// ignored, so each item sits in at most one parent's list.
void MenuItem::Append(const Ref<MenuItem>& item) {
    if (!item)
        throw NilObjectException();
    if (item.Get() == this || item->mParent)
        return;
    mChildren.push_back(item);
    item->mParent = this;
    ChildAppended(*item);
}

// The first appended child turns this item into a menu.
void MenuItem::ChildAppended(MenuItem& child) {
    MakeMenu();
    if (mMenu && child.mAction)
        mMenu->addAction(child.mAction.get());
}

Ref<MenuItem> MenuItem::Item(int index) const {
    if (index < 0 || index >= Count())
        throw OutOfBoundsException();
    return mChildren[static_cast<std::size_t>(index)];
}

// Preorder search: with children A, which holds a grandchild X, and B named X, A's grandchild is
// found before B.
Ref<MenuItem> MenuItem::Child(const QString& name) const {
    for (const auto& child : mChildren) {
        if (child->mName == name)
            return child;
        if (Ref<MenuItem> below = child->Child(name))
            return below;
    }
    return {};
}

// Does nothing once a menu exists or after Dispose; the enabling pass reruns on each opening so
// enabling follows the current front window.
void MenuItem::MakeMenu() {
    if (mMenu || !mAction)
        return;
    mMenu = std::make_unique<QMenu>();
    mMenu->setTitle(mText);
    mAction->setMenu(mMenu.get());
    QObject::connect(mMenu.get(), &QMenu::aboutToShow, mMenu.get(), [this] {
        if (gPopUpDepth == 0 && UnderMenuBar())
            MenuCommands::EnableItems();
    });
}

// All ancestors are checked, so items in submenus of a bar count too.
bool MenuItem::UnderMenuBar() const {
    for (const MenuItem* p = mParent; p; p = p->mParent)
        if (dynamic_cast<const MenuBar*>(p))
            return true;
    return false;
}

// With a responder, choices list every child's text in order; an answer out of range or naming a
// separator gives null. Example: children Cut, "-", Paste; answer 2 returns Paste, answer 1
// returns null.
Ref<MenuItem> MenuItem::PopUp() {
    RequireMainContext("MenuItem::PopUp");
    if (mChildren.empty() || session::Quitting())
        return {};
    if (const ModalResponder& responder = CurrentModalResponder()) {
        ModalRequest request;
        request.kind = ModalRequest::Kind::PopUpMenu;
        request.message = mText;
        for (const auto& child : mChildren)
            request.choices << child->mText;
        const int chosen = responder(request);
        if (chosen < 0 || chosen >= Count() || mChildren[std::size_t(chosen)]->IsSeparator())
            return {};
        return mChildren[std::size_t(chosen)];
    }
    MakeMenu();
    // The raised depth keeps the chosen action's trigger from also dispatching a command and skips
    // the enabling pass while this menu opens.
    ++gPopUpDepth;
    QAction* picked = mMenu->exec(QCursor::pos());
    --gPopUpDepth;
    // exec gives null when dismissed; only a direct child's action is matched.
    for (const auto& child : mChildren)
        if (picked && child->mAction.get() == picked)
            return child;
    return {};
}

} // namespace platform
