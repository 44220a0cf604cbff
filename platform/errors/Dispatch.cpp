/*
 * Routes failures to one installed handler. ReportFailure delivers each failure unless a handler
 * call is running or shutdown was set; a failure nobody handles goes to Fatal, which calls the
 * hook, else prints and exits with code 1. All state lives in these file-level globals.
 */
#include "platform/errors/Dispatch.h"

#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

FailureHandler gHandler;
std::function<void(const Failure&)> gFatalHook;
bool gInHandler = false;
bool gShuttingDown = false;
int gDropped = 0;

QString Describe(const Failure& f) {
    // Indexed by FailureKind, whose order this list follows; a failure then reads as
    // "OutOfBoundsException 2: Index out of bounds".
    static const char* const kinds[] = {"NilObjectException", "OutOfBoundsException",
                                        "TypeMismatchException", "Exception"};
    return QStringLiteral("%1 %2: %3")
        .arg(QLatin1String(kinds[static_cast<int>(f.kind)]))
        .arg(f.number)
        .arg(f.message);
}

void WriteToStderr(const QString& prefix, const Failure& f) {
    std::fprintf(stderr, "korvane: %s%s\n", qPrintable(prefix), qPrintable(Describe(f)));
    std::fflush(stderr);
}

void Fatal(const Failure& f) {
    if (gFatalHook) {
        gFatalHook(f);
        return;
    }
    WriteToStderr(QStringLiteral("unhandled failure: "), f);
    std::exit(1);
}

} // namespace

void SetFailureHandler(FailureHandler handler) {
    gHandler = std::move(handler);
}
void SetFatalFailureHook(std::function<void(const Failure&)> hook) {
    gFatalHook = std::move(hook);
}
int DroppedFailures() {
    return gDropped;
}
void SetShuttingDown(bool down) {
    gShuttingDown = down;
}

void ReportFailure(const Failure& failure) {
    // A failure raised while the handler is still busy with the previous one is counted and
    // printed, not nested.
    if (gInHandler || gShuttingDown) {
        ++gDropped;
        WriteToStderr(QStringLiteral("failure not shown: "), failure);
        return;
    }
    if (!gHandler) {
        Fatal(failure);
        return;
    }
    gInHandler = true;
    bool handled = false;
    try {
        handled = gHandler(failure);
    } catch (...) {
        // A handler that throws counts as not having handled the failure.
        handled = false;
    }
    // Reset before Fatal, so a hook that returns leaves later failures deliverable.
    gInHandler = false;
    if (!handled)
        Fatal(failure);
}

} // namespace platform
