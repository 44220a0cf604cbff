/*
 * Tests the key table that Keyboard exposes through AsyncKeyDown and ControlKey, which an
 * application-wide event filter fills from Qt key, mouse and application-state events. The table
 * is process-wide state read through static calls, so the fixture installs the filter and clears
 * the table around each test. Key events are delivered through KeyInjector, which can also write
 * codes into the table directly. The tests cover mapping Qt keys to table codes, auto-repeat,
 * matching a release to the code chosen at its press, clearing on deactivation and tracking
 * Control.
 */
#include "platform/input/Keyboard.h"
#include "platform/testing/KeyInjector.h"

#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace platform;
using platform::testing::KeyInjector;

namespace {

// Scans codes 0 to 127 in ascending order, so the result can be compared with a sorted vector.
// Codes outside this range are not seen.
std::vector<int> DownCodes() {
    std::vector<int> down;
    for (int code = 0; code < 128; ++code) {
        if (Keyboard::AsyncKeyDown(code))
            down.push_back(code);
    }
    return down;
}

class KeyboardFilter : public ::testing::Test {
protected:
    // Calling ReleaseAll here and in TearDown keeps one test's held keys from leaking into the
    // next.
    void SetUp() override {
        InstallKeyboardFilter(*qGuiApp);
        InstallKeyboardFilter(*qGuiApp); // a second install must not add a second filter
        Keyboard::ReleaseAll();
    }
    void TearDown() override { Keyboard::ReleaseAll(); }

    // Press and Release always send non-repeat events; scan and keysym default to 0 when a test
    // does not need them.
    void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, quint32 scan = 0,
               quint32 keysym = 0) {
        mKeys.SendKey(QEvent::KeyPress, key, mods, scan, false, keysym);
    }
    void Release(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, quint32 scan = 0,
                 quint32 keysym = 0) {
        mKeys.SendKey(QEvent::KeyRelease, key, mods, scan, false, keysym);
    }
    // Sends a synthetic mouse event straight to the application with the given modifiers. A
    // release carries no held buttons; other types carry the left button.
    void Mouse(QEvent::Type type, Qt::KeyboardModifiers mods) {
        QMouseEvent event(type, QPointF(3, 4), QPointF(3, 4), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
        QCoreApplication::sendEvent(qApp, &event);
    }

    KeyInjector mKeys;
};

} // namespace

// Each case presses and releases one key, expecting exactly its code while held and nothing
// afterwards. Shift does not change a letter's code, and "!" with Shift shares 18 with "1". Keypad
// digits get their own codes but keypad arrows do not, Enter maps to 76 with or without the keypad
// flag, and Control with keysym 0xffe4 gets 62 instead of 59.
TEST_F(KeyboardFilter, QtKeyEventsSetTheirTableCodeOnly) {
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        quint32 keysym;
        int code;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, 0, 0},
        {Qt::Key_A, Qt::ShiftModifier, 0, 0},
        {Qt::Key_S, Qt::NoModifier, 0, 1},
        {Qt::Key_D, Qt::NoModifier, 0, 2},
        {Qt::Key_W, Qt::NoModifier, 0, 13},
        {Qt::Key_Z, Qt::NoModifier, 0, 6},
        {Qt::Key_M, Qt::NoModifier, 0, 46},
        {Qt::Key_1, Qt::NoModifier, 0, 18},
        {Qt::Key_2, Qt::NoModifier, 0, 19},
        {Qt::Key_3, Qt::NoModifier, 0, 20},
        {Qt::Key_0, Qt::NoModifier, 0, 29},
        {Qt::Key_Exclam, Qt::ShiftModifier, 0, 18},
        {Qt::Key_1, Qt::KeypadModifier, 0, 83},
        {Qt::Key_0, Qt::KeypadModifier, 0, 82},
        {Qt::Key_9, Qt::KeypadModifier, 0, 92},
        {Qt::Key_Return, Qt::NoModifier, 0, 36},
        {Qt::Key_Enter, Qt::KeypadModifier, 0, 76},
        {Qt::Key_Enter, Qt::NoModifier, 0, 76},
        {Qt::Key_Space, Qt::NoModifier, 0, 49},
        {Qt::Key_Escape, Qt::NoModifier, 0, 53},
        {Qt::Key_Left, Qt::NoModifier, 0, 123},
        {Qt::Key_Right, Qt::NoModifier, 0, 124},
        {Qt::Key_Down, Qt::NoModifier, 0, 125},
        {Qt::Key_Up, Qt::NoModifier, 0, 126},
        {Qt::Key_Left, Qt::KeypadModifier, 0, 123},
        {Qt::Key_Control, Qt::NoModifier, 0, 59},
        {Qt::Key_Control, Qt::ControlModifier, 0xffe4, 62},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "Qt key " << std::hex << c.key << " mods " << c.mods.toInt());
        Press(c.key, c.mods, 0, c.keysym);
        EXPECT_EQ(DownCodes(), std::vector<int>{c.code});
        Release(c.key, c.mods, 0, c.keysym);
        EXPECT_TRUE(DownCodes().empty());
    }
}

// 26 letters, 10 digits and 10 keypad digits give 46 distinct codes, none of them -1, which
// CodeForKey returns for an unmapped key. AsyncKeyDown must answer false for -1 and for a code far
// outside the table.
TEST(Keyboard, LettersAndDigitsHaveDistinctCodes) {
    std::set<int> codes;
    for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key)
        codes.insert(Keyboard::CodeForKey(key, Qt::NoModifier));
    for (int key = Qt::Key_0; key <= Qt::Key_9; ++key) {
        codes.insert(Keyboard::CodeForKey(key, Qt::NoModifier));
        codes.insert(Keyboard::CodeForKey(key, Qt::KeypadModifier));
    }
    EXPECT_EQ(codes.size(), 46u);
    EXPECT_EQ(codes.count(-1), 0u);
    EXPECT_EQ(Keyboard::CodeForKey(Qt::Key_F35, Qt::NoModifier), -1);
    EXPECT_FALSE(Keyboard::AsyncKeyDown(-1));
    EXPECT_FALSE(Keyboard::AsyncKeyDown(100000));
}

// Auto-repeat events, marked by the fifth SendKey argument, must neither release a held key nor
// press a new one; in the table, 49 is Space and 13 is W.
TEST_F(KeyboardFilter, AutoRepeatIsIgnored) {
    Press(Qt::Key_Space);
    // A held key repeats as release-press pairs; none of them may let it go.
    for (int i = 0; i < 3; ++i) {
        mKeys.SendKey(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, 0, true);
        EXPECT_TRUE(Keyboard::AsyncKeyDown(49));
        mKeys.SendKey(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, 0, true);
    }
    Release(Qt::Key_Space);
    EXPECT_FALSE(Keyboard::AsyncKeyDown(49));
    // A repeat alone presses nothing.
    mKeys.SendKey(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, 0, true);
    EXPECT_FALSE(Keyboard::AsyncKeyDown(13));
}

// The release reports a different Qt key than the press (Exclam with Shift for the key pressed as
// 1), so the code is matched by scan code. Scan 10, pressed as code 18, clears 18 on release, and
// Shift (56) stays until its own release.
TEST_F(KeyboardFilter, ReleaseClearsTheCodeTheKeyGotAtItsPress) {
    constexpr quint32 scanOf1 = 10;
    constexpr quint32 scanOfShift = 50;
    Press(Qt::Key_1, Qt::NoModifier, scanOf1);
    Press(Qt::Key_Shift, Qt::NoModifier, scanOfShift);
    EXPECT_EQ(DownCodes(), (std::vector<int>{18, 56}));
    Release(Qt::Key_Exclam, Qt::ShiftModifier, scanOf1);
    EXPECT_EQ(DownCodes(), std::vector<int>{56});
    Release(Qt::Key_Shift, Qt::ShiftModifier, scanOfShift);
    EXPECT_TRUE(DownCodes().empty());

    // On a layout whose unshifted top-row key is '&', the release reports '1' with Shift: the
    // code of '1' (18, held here by another key) must stay.
    mKeys.Press(18);
    Press(Qt::Key_Ampersand, Qt::NoModifier, scanOf1);
    EXPECT_EQ(DownCodes(), (std::vector<int>{18, 26}));
    Release(Qt::Key_1, Qt::ShiftModifier, scanOf1);
    EXPECT_EQ(DownCodes(), std::vector<int>{18});
    // The same release passing the filter again (window, then widget) changes nothing.
    Release(Qt::Key_1, Qt::ShiftModifier, scanOf1);
    EXPECT_EQ(DownCodes(), std::vector<int>{18});
}

// An ApplicationDeactivate event and a state change to inactive must each clear every held key and
// Control. The unary + turns each capture-less lambda into a plain function pointer, so both fit
// in one initializer list.
TEST_F(KeyboardFilter, DeactivationReleasesEverything) {
    const auto deactivate = [] {
        QEvent event(QEvent::ApplicationDeactivate);
        QCoreApplication::sendEvent(qApp, &event);
    };
    const auto inactive = [] {
        QApplicationStateChangeEvent event(Qt::ApplicationInactive);
        QCoreApplication::sendEvent(qApp, &event);
    };
    for (const auto& leave : {+deactivate, +inactive}) {
        Press(Qt::Key_Left, Qt::NoModifier, 113);
        Press(Qt::Key_Control, Qt::NoModifier, 37);
        Press(Qt::Key_Space, Qt::ControlModifier, 65);
        ASSERT_TRUE(Keyboard::ControlKey());
        ASSERT_EQ(DownCodes().size(), 3u);
        leave();
        EXPECT_TRUE(DownCodes().empty());
        EXPECT_FALSE(Keyboard::ControlKey());
        // The releases that arrive later, after focus came back, press nothing.
        Release(Qt::Key_Left, Qt::NoModifier, 113);
        EXPECT_TRUE(DownCodes().empty());
    }
    // Becoming active again must not clear anything: Up (126), pressed beforehand, is still held.
    QApplicationStateChangeEvent active(Qt::ApplicationActive);
    Press(Qt::Key_Up);
    QCoreApplication::sendEvent(qApp, &active);
    EXPECT_TRUE(Keyboard::AsyncKeyDown(126));
}

// A mouse event with Control sets both ControlKey and code 59, and the next one without Control
// clears both, so Control follows the latest event's modifiers even with no key event.
TEST_F(KeyboardFilter, ControlFollowsTheModifiersOfKeyAndMouseEvents) {
    Mouse(QEvent::MouseButtonPress, Qt::ControlModifier);
    EXPECT_TRUE(Keyboard::ControlKey());
    EXPECT_TRUE(Keyboard::AsyncKeyDown(59));
    Mouse(QEvent::MouseMove, Qt::NoModifier);
    EXPECT_FALSE(Keyboard::ControlKey());
    EXPECT_FALSE(Keyboard::AsyncKeyDown(59));

    // Control released while another application had the focus: the next key event says so.
    Press(Qt::Key_Control);
    EXPECT_TRUE(Keyboard::ControlKey());
    // D carries no Control modifier, so Control is dropped and only D's code 2 remains.
    Press(Qt::Key_D, Qt::NoModifier);
    EXPECT_FALSE(Keyboard::ControlKey());
    EXPECT_EQ(DownCodes(), std::vector<int>{2});
    Press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(Keyboard::ControlKey());

    // Both Control keys: releasing one leaves Control held.
    Keyboard::ReleaseAll();
    // Scan 37 maps to 59, and scan 105 with the keysym maps to 62. Releasing the first leaves 62
    // in the table, and Control stays held until the second goes.
    Press(Qt::Key_Control, Qt::NoModifier, 37);
    Press(Qt::Key_Control, Qt::ControlModifier, 105, 0xffe4);
    Release(Qt::Key_Control, Qt::ControlModifier, 37);
    EXPECT_TRUE(Keyboard::ControlKey());
    EXPECT_EQ(DownCodes(), std::vector<int>{62});
    Release(Qt::Key_Control, Qt::ControlModifier, 105, 0xffe4);
    EXPECT_FALSE(Keyboard::ControlKey());
}

// KeyInjector writes straight to the table, and whatever it still holds, key or Control, is
// released when it goes out of scope.
TEST(KeyInjectorTest, WritesTheTableAndReleasesWhenItGoes) {
    {
        KeyInjector keys;
        keys.Press(49);
        keys.HoldControl(true);
        EXPECT_TRUE(Keyboard::AsyncKeyDown(49));
        EXPECT_TRUE(Keyboard::ControlKey());
        keys.Release(49);
        EXPECT_FALSE(Keyboard::AsyncKeyDown(49));
        keys.Press(126);
    }
    EXPECT_FALSE(Keyboard::AsyncKeyDown(126));
    EXPECT_FALSE(Keyboard::ControlKey());
}
