#include "platform/app/Runtime.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

// Options the sanitizer runtimes read at start-up, so that every test program gets them however it
// is started (ctest, by hand, or a debugger). System libraries keep process-long caches that the
// leak checker would otherwise report; the suppressions name them.
extern "C" const char* __lsan_default_options() {
    return "suppressions=" KORVANE_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

// intercept_tls_get_addr=0: see KORVANE_TEST_ENV in tests/CMakeLists.txt.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:detect_stack_use_after_return=0:intercept_tls_get_addr=0";
}

extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

// Suites run without a display unless they are built to want one (the GL pixel suites, which skip
// themselves when no X server is there).
int main(int argc, char** argv) {
#ifdef KORVANE_TEST_WANTS_DISPLAY
    constexpr bool wantsDisplay = true;
#else
    constexpr bool wantsDisplay = false;
#endif
    if (qEnvironmentVariableIsEmpty("KORVANE_SOURCE_DIR"))
        qputenv("KORVANE_SOURCE_DIR", KORVANE_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("KORVANE_BUNDLE_DIR"))
        qputenv("KORVANE_BUNDLE_DIR", KORVANE_BUNDLE_DIR);
    if (!wantsDisplay)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // listing must still work; tests skip
    else
        qputenv("QT_QPA_PLATFORM", "xcb");

    // A private runtime folder keeps Qt from warning about a shared or missing one.
    QTemporaryDir runtimeDir;
    QFile::setPermissions(runtimeDir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The GL and X libraries that unload at exit would leave their caches nameless for the leak
    // check; kept mapped, the suppressions match them.
    platform::KeepLibrariesMapped();
    return result;
}
