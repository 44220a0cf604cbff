/*
 * Lets tests script keys in two ways: Press, Release, HoldControl and ReleaseAll set the keyboard
 * state directly, while SendKey builds a Qt key event and delivers it synchronously.
 */
#include "platform/testing/KeyInjector.h"

#include "platform/input/Keyboard.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace platform::testing {

KeyInjector::~KeyInjector() {
    // This runs on destruction, so no key stays down into the next test.
    ReleaseAll();
}

void KeyInjector::Press(int code) {
    Keyboard::SetKeyDown(code, true);
}

void KeyInjector::Release(int code) {
    Keyboard::SetKeyDown(code, false);
}

void KeyInjector::HoldControl(bool held) {
    Keyboard::SetControlHeld(held);
}

void KeyInjector::ReleaseAll() {
    Keyboard::ReleaseAll();
}

void KeyInjector::SendKey(QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers,
                          quint32 nativeScanCode, bool autoRepeat, quint32 nativeVirtualKey,
                          QObject* receiver) {
    QKeyEvent event(type, qtKey, modifiers, nativeScanCode, nativeVirtualKey, 0, QString(),
                    autoRepeat);
    // sendEvent delivers before it returns, so the event can live on the stack.
    QCoreApplication::sendEvent(receiver ? receiver : QCoreApplication::instance(), &event);
}

} // namespace platform::testing
