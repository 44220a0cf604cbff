/*
 * Keeps a process-wide table of which game key codes are held, fed by an event filter on the
 * application. Key events are turned into codes by CodeForKey. It tries the keypad table first,
 * then right-hand modifiers by native keysym, then the main layout table. A press remembers its
 * code under the native scan code, so the matching release clears the same entry even if Shift or
 * keypad state changed in between. Modifiers of key and mouse events keep the Control flag in
 * step. Deactivation clears everything, so keys let go while another application has focus do not
 * stay held.
 */
#include "platform/input/Keyboard.h"

#include <QApplicationStateChangeEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

#include <array>
#include <unordered_map>

namespace platform {
namespace {

// Left and right Control have separate slots, and gControl is true while either is held.
constexpr int kControl = 59;
constexpr int kRightControl = 62;

// Indexed by code. Codes of 128 and above, and -1, are never stored.
std::array<bool, 128> gDown{};
bool gControl = false;
// The code each held key got at its press, by native scan code.
std::unordered_map<quint32, int> gHeldByScanCode;

// X keysyms of the right-hand modifier keys.
constexpr quint32 kShiftRight = 0xffe2;
constexpr quint32 kControlRight = 0xffe4;
constexpr quint32 kAltRight = 0xffea;

// Reached only for events that carry Qt::KeypadModifier. Digits 0 to 7 map to 82 to 89, and 8 and
// 9 jump to 91 and 92. The keypad comma shares 65 with the period. Any other key gives -1, so
// CodeForKey falls through to the main table.
int KeypadCode(int qtKey) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        static constexpr int digits[] = {82, 83, 84, 85, 86, 87, 88, 89, 91, 92};
        return digits[qtKey - Qt::Key_0];
    }
    switch (qtKey) {
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return 65;
    case Qt::Key_Asterisk:
        return 67;
    case Qt::Key_Plus:
        return 69;
    case Qt::Key_Slash:
        return 75;
    case Qt::Key_Minus:
        return 78;
    case Qt::Key_Equal:
        return 81;
    default:
        return -1;
    }
}

// Shifted symbols share their key's code, because the code names the physical key: Key_Exclam and
// Key_1 both give 18. Unlisted keys give -1 and are not tracked.
int MainCode(int qtKey) {
    switch (qtKey) {
    // Letters, in the US layout's numbering.
    case Qt::Key_A:
        return 0;
    case Qt::Key_S:
        return 1;
    case Qt::Key_D:
        return 2;
    case Qt::Key_F:
        return 3;
    case Qt::Key_H:
        return 4;
    case Qt::Key_G:
        return 5;
    case Qt::Key_Z:
        return 6;
    case Qt::Key_X:
        return 7;
    case Qt::Key_C:
        return 8;
    case Qt::Key_V:
        return 9;
    case Qt::Key_B:
        return 11;
    case Qt::Key_Q:
        return 12;
    case Qt::Key_W:
        return 13;
    case Qt::Key_E:
        return 14;
    case Qt::Key_R:
        return 15;
    case Qt::Key_Y:
        return 16;
    case Qt::Key_T:
        return 17;
    case Qt::Key_O:
        return 31;
    case Qt::Key_U:
        return 32;
    case Qt::Key_I:
        return 34;
    case Qt::Key_P:
        return 35;
    case Qt::Key_L:
        return 37;
    case Qt::Key_J:
        return 38;
    case Qt::Key_K:
        return 40;
    case Qt::Key_N:
        return 45;
    case Qt::Key_M:
        return 46;
    // The top row, unshifted and shifted (US layout).
    case Qt::Key_1:
    case Qt::Key_Exclam:
        return 18;
    case Qt::Key_2:
    case Qt::Key_At:
        return 19;
    case Qt::Key_3:
    case Qt::Key_NumberSign:
        return 20;
    case Qt::Key_4:
    case Qt::Key_Dollar:
        return 21;
    case Qt::Key_6:
    case Qt::Key_AsciiCircum:
        return 22;
    case Qt::Key_5:
    case Qt::Key_Percent:
        return 23;
    // Equal and Plus land here only without the keypad modifier. With it, KeypadCode has already
    // returned 81 or 69.
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return 24;
    case Qt::Key_9:
    case Qt::Key_ParenLeft:
        return 25;
    case Qt::Key_7:
    case Qt::Key_Ampersand:
        return 26;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return 27;
    case Qt::Key_8:
    case Qt::Key_Asterisk:
        return 28;
    case Qt::Key_0:
    case Qt::Key_ParenRight:
        return 29;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 30;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return 33;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return 39;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return 41;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return 42;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 43;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return 44;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return 47;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return 50;
    // Editing, modifiers and navigation.
    case Qt::Key_Return:
        return 36;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Key_Backtab, so it still marks the Tab key.
    case Qt::Key_Backtab:
        return 48;
    case Qt::Key_Space:
        return 49;
    case Qt::Key_Backspace:
        return 51;
    case Qt::Key_Escape:
        return 53;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return 55;
    case Qt::Key_Shift:
        return 56;
    case Qt::Key_CapsLock:
        return 57;
    case Qt::Key_Alt:
        return 58;
    case Qt::Key_Control:
        return kControl;
    // AltGr shares 61 with the right Alt key that CodeForKey recognises by keysym.
    case Qt::Key_AltGr:
        return 61;
    case Qt::Key_Clear:
        return 71;
    case Qt::Key_Enter:
        return 76;
    case Qt::Key_F5:
        return 96;
    case Qt::Key_F6:
        return 97;
    case Qt::Key_F7:
        return 98;
    case Qt::Key_F3:
        return 99;
    case Qt::Key_F8:
        return 100;
    case Qt::Key_F9:
        return 101;
    case Qt::Key_F11:
        return 103;
    case Qt::Key_F13:
        return 105;
    case Qt::Key_F14:
        return 107;
    case Qt::Key_F10:
        return 109;
    case Qt::Key_F12:
        return 111;
    case Qt::Key_F15:
        return 113;
    case Qt::Key_Help:
    case Qt::Key_Insert:
        return 114;
    case Qt::Key_Home:
        return 115;
    case Qt::Key_PageUp:
        return 116;
    case Qt::Key_Delete:
        return 117;
    case Qt::Key_F4:
        return 118;
    case Qt::Key_End:
        return 119;
    case Qt::Key_F2:
        return 120;
    case Qt::Key_PageDown:
        return 121;
    case Qt::Key_F1:
        return 122;
    case Qt::Key_Left:
        return 123;
    case Qt::Key_Right:
        return 124;
    case Qt::Key_Down:
        return 125;
    case Qt::Key_Up:
        return 126;
    default:
        return -1;
    }
}

bool IsControl(int code) {
    return code == kControl || code == kRightControl;
}

class KeyboardFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning the base class result lets every event go on to its widget, so the filter only
    // observes.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            HandleKey(*static_cast<QKeyEvent*>(event));
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            // Any mouse event's modifiers resync Control. This catches a Control press or release
            // that reached no key event here.
            Keyboard::SetControlHeld(static_cast<QInputEvent*>(event)->modifiers() &
                                     Qt::ControlModifier);
            break;
        // Both kinds of deactivation release everything. Otherwise a key let go while the
        // application is inactive, which sends no release here, would stay down.
        case QEvent::ApplicationDeactivate:
            Keyboard::ReleaseAll();
            break;
        case QEvent::ApplicationStateChange:
            if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() !=
                Qt::ApplicationActive)
                Keyboard::ReleaseAll();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A key event can pass the filter several times on its way to a widget and its parents;
    // every step here gives the same result when repeated.
    static void HandleKey(const QKeyEvent& key) {
        // Repeat releases would otherwise clear a key that is still physically held.
        if (key.isAutoRepeat())
            return;
        const quint32 scanCode = key.nativeScanCode();
        const bool press = key.type() == QEvent::KeyPress;
        int code = -1;
        // A repeated pass of the same press rewrites the same map entry and table slot.
        if (press) {
            code = Keyboard::CodeForKey(key.key(), key.modifiers(), key.nativeVirtualKey());
            // A scan code of 0 means the platform gave none. The press is then not remembered, and
            // its release is translated again by key instead.
            if (code >= 0 && scanCode != 0)
                gHeldByScanCode[scanCode] = code;
        } else if (scanCode != 0) {
            // The key's code is the one it got at its press, whatever the modifiers now say; a
            // release whose press was not seen (or was handled already) changes nothing.
            const auto held = gHeldByScanCode.find(scanCode);
            if (held != gHeldByScanCode.end()) {
                code = held->second;
                gHeldByScanCode.erase(held);
            }
        } else {
            code = Keyboard::CodeForKey(key.key(), key.modifiers(), key.nativeVirtualKey());
        }
        if (code >= 0)
            Keyboard::SetKeyDown(code, press);
        // The modifiers of a modifier key's own event are those before it, so they tell nothing.
        if (!IsControl(code) && key.key() != Qt::Key_Control)
            Keyboard::SetControlHeld(key.modifiers() & Qt::ControlModifier);
    }
};

QPointer<KeyboardFilter> gFilter;

} // namespace

namespace Keyboard {

// Out-of-range codes, including -1, read as not held.
bool AsyncKeyDown(int code) {
    return code >= 0 && code < static_cast<int>(gDown.size()) && gDown[code];
}

bool ControlKey() {
    return gControl;
}

int CodeForKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeVirtualKey) {
    // The keypad table wins only when it knows the key. Keypad Enter is not in it, so Enter
    // reaches MainCode and gets 76 from Key_Enter.
    if (modifiers & Qt::KeypadModifier) {
        const int keypad = KeypadCode(qtKey);
        if (keypad >= 0)
            return keypad;
    }
    // Right Shift is 60, right Control 62, and right Alt 61. Left-hand modifiers and every other
    // key use MainCode.
    switch (nativeVirtualKey) {
    case kShiftRight:
        return 60;
    case kControlRight:
        return kRightControl;
    case kAltRight:
        return 61;
    default:
        return MainCode(qtKey);
    }
}

void SetKeyDown(int code, bool down) {
    if (code < 0 || code >= static_cast<int>(gDown.size()))
        return;
    gDown[code] = down;
    // Writing a Control slot recomputes gControl from both slots, so releasing one Control while
    // the other is held keeps it true.
    if (IsControl(code))
        gControl = gDown[kControl] || gDown[kRightControl];
}

// Modifiers cannot tell left from right. So false clears both slots, and true marks the left slot
// only when neither is set, leaving a held right Control in its own slot.
void SetControlHeld(bool held) {
    if (!held)
        gDown[kControl] = gDown[kRightControl] = false;
    else if (!gDown[kControl] && !gDown[kRightControl])
        gDown[kControl] = true;
    gControl = held;
}

// Also drops the remembered scan codes, so releases of keys pressed before deactivation find
// nothing and change nothing.
void ReleaseAll() {
    gDown.fill(false);
    gControl = false;
    gHeldByScanCode.clear();
}

} // namespace Keyboard

void InstallKeyboardFilter(QGuiApplication& application) {
    // The QPointer becomes null once an earlier filter is deleted, so a new application object
    // gets a fresh filter.
    if (gFilter && gFilter->parent() == &application)
        return;
    gFilter = new KeyboardFilter(&application); // owned by the application
    application.installEventFilter(gFilter);
}

} // namespace platform
