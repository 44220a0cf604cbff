#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

// Suites run without a display unless they ask for one (GL and end-to-end suites set
// KORVANE_TEST_DISPLAY and skip themselves when no X server is there).
int main(int argc, char** argv) {
    const bool wantsDisplay = qEnvironmentVariableIsSet("KORVANE_TEST_DISPLAY");
    if (!wantsDisplay)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // listing must still work; tests skip
    else
        qputenv("QT_QPA_PLATFORM", "xcb");

    // A private runtime folder keeps Qt from warning about a shared or missing one.
    QTemporaryDir runtimeDir;
    QFile::setPermissions(runtimeDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
