#pragma once

#include <QEvent>
#include <Qt>

class QObject;

namespace platform::testing {

// Scripted keys for tests. Press and Release write the keyboard table directly, as a held key
// would; SendKey delivers a Qt key event as the window system would, through the application's
// keyboard filter. Everything this injector pressed is released when it goes.
class KeyInjector {
public:
    KeyInjector() = default;
    ~KeyInjector();
    KeyInjector(const KeyInjector&) = delete;
    KeyInjector& operator=(const KeyInjector&) = delete;

    void Press(int code);
    void Release(int code);
    void HoldControl(bool held);
    void ReleaseAll();

    // To the application object when receiver is null.
    void SendKey(QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                 quint32 nativeScanCode = 0, bool autoRepeat = false, quint32 nativeVirtualKey = 0,
                 QObject* receiver = nullptr);
};

} // namespace platform::testing
