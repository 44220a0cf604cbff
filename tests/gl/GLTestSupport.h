#pragma once

#include "platform/app/Runtime.h"
#include "platform/app/Window.h"
#include "platform/gl/View.h"
#include "platform/testing/TestApplication.h"

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <ostream>

namespace gl_test {

// As the runtime sets up the real program, before the test main makes the application: one
// share group for every view's context, OpenGL 3.3 core with a depth buffer.
inline const bool kOpenGLConfigured = [] {
    platform::ConfigureOpenGL();
    return true;
}();

// Skips the test without an X display (the test main then runs offscreen).
#define GL_TEST_NEEDS_DISPLAY()                                                                    \
    do {                                                                                           \
        if (qEnvironmentVariableIsEmpty("DISPLAY") ||                                              \
            QGuiApplication::platformName() != QLatin1String("xcb"))                               \
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";                             \
    } while (0)

// The GL driver frees some of its caches only by being unloaded when the last context goes,
// after which the leak check at exit finds them owned by a module it can no longer name (and
// so cannot suppress). Keeping every loaded DRI driver loaded leaves them reachable.
inline void KeepDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// Shows the window and waits until it is on screen; GL is up by then, so the driver is pinned.
inline bool ShowAndWait(platform::Window& window) {
    window.Show();
    const bool exposed = QTest::qWaitForWindowExposed(window.TopLevel(), 5000);
    KeepDriversLoaded();
    return exposed;
}

struct Rgb {
    int r, g, b;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline Rgb At(const QImage& image, int x, int y) {
    const QColor c(image.pixel(x, y));
    return {c.red(), c.green(), c.blue()};
}

inline ::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance) {
    if (std::abs(actual.r - expected.r) <= tolerance &&
        std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "colour " << actual << ", expected " << expected << " +- " << tolerance;
}

} // namespace gl_test
