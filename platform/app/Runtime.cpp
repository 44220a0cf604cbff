#include "platform/app/Runtime.h"

#include "platform/app/MenuItem.h"
#include "platform/app/Session.h"
#include "platform/app/Windows.h"
#include "platform/errors/Dispatch.h"
#include "platform/input/Keyboard.h"
#include "platform/threads/Scheduler.h"
#include "platform/threads/Thread.h"

#include <QApplication>
#include <QSurfaceFormat>

#include <cstdio>

#include <dlfcn.h>
#include <link.h>

#if defined(__SANITIZE_ADDRESS__)
#define KORVANE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANE_LEAK_CHECKED 1
#endif
#endif

namespace platform {

void KeepLibrariesMapped() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0] != '\0')
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

namespace {

struct RunState {
    int generation = 0; // tells a quit posted by an earlier run from one of this run
    bool running = false;
    bool quitRequested = false;
    bool quitting = false;
    bool appClosed = false;
    int exitCode = 0;
    Application* app = nullptr;
};

RunState gRun;

const char* KindName(FailureKind kind) {
    switch (kind) {
    case FailureKind::NilObject:
        return "NilObjectException";
    case FailureKind::OutOfBounds:
        return "OutOfBoundsException";
    case FailureKind::TypeMismatch:
        return "TypeMismatchException";
    case FailureKind::Other:
        break;
    }
    return "Exception";
}

// A failure nobody handled: the run ends at once with code 1 and no more game code runs.
void FatalFailure(const Failure& failure) {
    std::fprintf(stderr, "korvane: unhandled failure: %s %d: %s\n", KindName(failure.kind),
                 failure.number, qPrintable(failure.message));
    std::fflush(stderr);
    gRun.exitCode = 1;
    gRun.quitRequested = true;
    gRun.quitting = true;
    SetShuttingDown(true);
    QCoreApplication::exit(1);
}

void QuitStep(int generation) {
    if (!gRun.running || gRun.quitting || generation != gRun.generation)
        return;
    gRun.quitting = true;
    if (!gRun.appClosed && gRun.app) {
        gRun.appClosed = true;
        Dispatch([] { gRun.app->Event_Close(); });
    }
    // A Close event may open another window; those close too, within reason.
    for (int pass = 0; pass < 8; ++pass) {
        const std::vector<Ref<Window>> open = Windows::Open();
        if (open.empty())
            break;
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            (*it)->Close();
    }
    ShutdownThreads();
    QCoreApplication::exit(gRun.exitCode);
}

void OpenStep() {
    if (gRun.quitting || !gRun.app)
        return;
    Dispatch([] { gRun.app->Event_Open(); });
    // Nothing could be reached without a window.
    if (Windows::OpenCount() == 0)
        session::RequestQuit();
}

} // namespace

namespace session {

bool Running() {
    return gRun.running;
}
bool QuitRequested() {
    return gRun.quitRequested;
}
bool Quitting() {
    return gRun.quitting;
}

void RequestQuit() {
    if (gRun.quitRequested)
        return;
    gRun.quitRequested = true;
    if (gRun.running)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [generation = gRun.generation] { QuitStep(generation); },
            Qt::QueuedConnection);
}

} // namespace session

void ConfigureOpenGL() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A view's native surface would otherwise make every widget beside it a native window too.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
}

Runtime::Runtime(int& argc, char** argv, const RuntimeInfo& info) {
    if (!QCoreApplication::instance()) {
        ConfigureOpenGL();
        mQtApp = std::make_unique<QApplication>(argc, argv);
        QCoreApplication::setApplicationName(info.name);
        QCoreApplication::setApplicationVersion(info.version);
    }
    InstallKeyboardFilter(*qApp); // once per application; again does nothing
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

Runtime::Runtime() {
    Q_ASSERT(QCoreApplication::instance());
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

Runtime::~Runtime() {
    if (mQtApp) {
        // Menus still held by game globals must not outlive Qt with live widgets.
        MenuItem::DisposeAll();
        mQtApp.reset();
    }
}

void Runtime::AddShutdownStep(std::function<void()> step) {
    mShutdownSteps.push_back(std::move(step));
}

int Runtime::Run(const Ref<Application>& app) {
    static int runs = 0;
    gRun = RunState{};
    gRun.generation = ++runs;
    gRun.running = true;
    gRun.app = app.Get();
    SetShuttingDown(false);
    SetFailureHandler([app = app.Get()](const Failure& f) {
        return app ? app->Event_UnhandledException(f) : false;
    });
    SetFatalFailureHook(&FatalFailure);

    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { OpenStep(); }, Qt::QueuedConnection);
    QApplication::exec();

#ifdef KORVANE_LEAK_CHECKED
    // The leak check runs after exit, by which time the GL driver has unloaded itself; its
    // allocations would then have no symbols for the driver's suppressions to match.
    KeepLibrariesMapped();
#endif
    Teardown();
    const int code = gRun.exitCode;
    gRun = RunState{};
    SetFailureHandler({});
    SetFatalFailureHook({});
    SetShuttingDown(false);
    // A test process goes on to other runs, which may use game threads again.
    if (!mQtApp)
        Scheduler::Instance().Restart();
    return code;
}

void Runtime::Teardown() {
    gRun.quitting = true;
    SetShuttingDown(true);
    ShutdownThreads();
    Windows::DisposeAll();
    for (auto& step : mShutdownSteps)
        Dispatch(step);
    mShutdownSteps.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace platform
