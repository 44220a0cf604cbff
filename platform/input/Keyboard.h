#pragma once

#include <Qt>

class QGuiApplication;

namespace platform {

// The keyboard as the game polls it: a global table of held keys by the game's virtual key
// codes (0 A, 1 S, 2 D, 13 W, 18-20 top-row 1-3, 36 Return, 76 keypad Enter, 49 Space,
// 53 Escape, 123-126 Left, Right, Down, Up, 59/62 Control, the other keys in the same US-layout
// numbering). A key held before a window opened counts.
namespace Keyboard {

bool AsyncKeyDown(int code);
bool ControlKey();

// The table's code for a Qt key, or -1. Keypad digits and operators have their own codes when
// the event carries Qt::KeypadModifier. nativeVirtualKey tells right-hand modifier keys apart.
int CodeForKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeVirtualKey = 0);

// Writers of the table: the application's filter, and test injection.
void SetKeyDown(int code, bool down);
void SetControlHeld(bool held);
void ReleaseAll();

} // namespace Keyboard

// Installs the one application-wide filter that keeps the table: auto-repeat ignored, a key
// tracked by its native scan code when it has one (the code is fixed at press, so releasing 1
// after pressing Shift clears 18), everything released when the application deactivates, and
// Control refreshed from every key and mouse event's modifiers. Installing again does nothing.
void InstallKeyboardFilter(QGuiApplication& application);

} // namespace platform
