#include "platform/app/Modal.h"

#include "platform/errors/Exceptions.h"
#include "platform/threads/Thread.h"

namespace platform {
namespace {

ModalResponder gResponder;
std::function<void(Window&)> gWindowHook;

} // namespace

void SetModalResponder(ModalResponder responder) {
    gResponder = std::move(responder);
}
const ModalResponder& CurrentModalResponder() {
    return gResponder;
}

void SetModalWindowHook(std::function<void(Window&)> hook) {
    gWindowHook = std::move(hook);
}
const std::function<void(Window&)>& CurrentModalWindowHook() {
    return gWindowHook;
}

void RequireMainContext(const char* what) {
    // A modal loop inside a fiber would run the scheduler under its own feet.
    if (Thread::InFiber())
        throw PlatformUsageError(
            QStringLiteral("%1 cannot run in a game thread").arg(QLatin1String(what)));
}

} // namespace platform
