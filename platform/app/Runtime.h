#pragma once

#include "platform/app/Application.h"
#include "platform/errors/Ref.h"

#include <QString>

#include <functional>
#include <memory>

class QApplication;

namespace platform {

// Before the QApplication exists: one OpenGL share group for every view, and the GL format the
// renderer needs (3.3 core, depth 24, no vsync). The runtime calls it; GL tests and benchmarks that
// make their own QApplication call it first.
void ConfigureOpenGL();

// Keeps every library loaded now mapped until the process ends, so that a leak check run at exit
// can still name the GL driver's allocations (the driver frees some caches only by unloading).
void KeepLibrariesMapped();

struct RuntimeInfo {
    QString name = QStringLiteral("Korvane");
    QString version{}; // the application's short version text, from the build
};

// Runs the program for main(): sets up Qt (shared GL contexts, GL 3.3 core with depth 24 and
// no vsync, the keyboard filter, no quit on the last window), then Run delivers Event_Open as
// the loop's first event and returns the exit code once the quit has acted: 0, or 1 after a
// failure nobody handled. Teardown order: game threads, windows, shutdown steps, the
// application object, menus, Qt.
//
// With a QApplication already made (tests), the runtime uses it and leaves it alive.
class Runtime {
public:
    Runtime(int& argc, char** argv, const RuntimeInfo& info = {});
    Runtime(); // tests: needs an existing QApplication
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    int Run(const Ref<Application>& app);

    // Runs after the windows are gone and before Qt is, in the order added (the game's caches
    // and globals that hold Qt objects).
    void AddShutdownStep(std::function<void()> step);

private:
    void Teardown();

    std::unique_ptr<QApplication> mQtApp; // null when the QApplication was there already
    std::vector<std::function<void()>> mShutdownSteps;
};

} // namespace platform
