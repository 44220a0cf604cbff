/*
 * Keeps one process-wide registry in a function-local static, with four views of it. byClass maps
 * each window class to a strong reference to its open window, while open and zOrder hold raw
 * pointers in creation order and back-to-front order. made keeps weak pointers to every window
 * made, so DisposeAll can reach windows that have already left the registry. Register fills every
 * view before calling Opened, so the new window is found during its own Event_Open. Leave removes
 * a window from the views and passes the class entry's reference to a holder deleted later, so the
 * window outlives the Close call stack.
 */
#include "platform/app/Windows.h"

#include <QObject>

#include <algorithm>
#include <map>

namespace platform {
namespace {

// Keeps a closed window alive until control is back in the event loop that ran Close: Qt's
// deferred delete waits for exactly that, even when the handler processes events itself.
class ClosedWindowHolder final : public QObject {
public:
    ClosedWindowHolder(Ref<Window> window, QObject* parent)
        : QObject(parent), mWindow(std::move(window)) {}

private:
    Ref<Window> mWindow;
};

struct Registry {
    std::map<std::type_index, Ref<Window>> byClass;
    std::vector<Window*> open;   // creation order
    std::vector<Window*> zOrder; // back to front
    std::vector<std::weak_ptr<Window>> made;
    std::unique_ptr<QObject> holders; // parent of the ClosedWindowHolders
};

Registry& Reg() {
    static Registry registry;
    return registry;
}

// Null when no shared_ptr owns the window any more, which lets Open and Front skip such windows.
Ref<Window> RefTo(Window* window) {
    return Ref<Window>(window->weak_from_this().lock());
}

} // namespace

Ref<Window> Windows::Find(std::type_index type) {
    auto& byClass = Reg().byClass;
    auto it = byClass.find(type);
    return it == byClass.end() ? Ref<Window>() : it->second;
}

void Windows::Register(std::type_index type, const Ref<Window>& window) {
    Registry& reg = Reg();
    reg.byClass[type] = window;
    reg.open.push_back(window.Get());
    reg.zOrder.push_back(window.Get());
    // Expired entries are pruned on each registration, so made does not grow over many open and
    // close cycles.
    std::erase_if(reg.made, [](const std::weak_ptr<Window>& w) { return w.expired(); });
    reg.made.push_back(window.Shared());
    window->Opened();
}

void Windows::Leave(Window& window) {
    Registry& reg = Reg();
    std::erase(reg.open, &window);
    std::erase(reg.zOrder, &window);
    for (auto it = reg.byClass.begin(); it != reg.byClass.end(); ++it) {
        if (it->second.Get() != &window)
            continue;
        if (!reg.holders)
            reg.holders = std::make_unique<QObject>();
        // Parent-owned; deleteLater drops the registry's reference once the loop is back.
        auto* holder = new ClosedWindowHolder(std::move(it->second), reg.holders.get());
        // Erasing invalidates it, so the loop must stop at the break below.
        reg.byClass.erase(it);
        holder->deleteLater();
        break;
    }
}

void Windows::ToFront(Window& window) {
    Registry& reg = Reg();
    // A closed window is not put back into zOrder, even by a late activation.
    if (std::find(reg.open.begin(), reg.open.end(), &window) == reg.open.end())
        return;
    std::erase(reg.zOrder, &window);
    reg.zOrder.push_back(&window);
}

int Windows::OpenCount() {
    return static_cast<int>(Reg().open.size());
}

std::vector<Ref<Window>> Windows::Open() {
    std::vector<Ref<Window>> result;
    for (Window* w : Reg().open)
        if (Ref<Window> ref = RefTo(w))
            result.push_back(ref);
    return result;
}

Ref<Window> Windows::Front() {
    const auto& z = Reg().zOrder;
    // Walks from the front; a hidden window on top gives way to the next visible one beneath it.
    for (auto it = z.rbegin(); it != z.rend(); ++it)
        if ((*it)->Visible())
            return RefTo(*it);
    return {};
}

void Windows::DisposeAll() {
    Registry& reg = Reg();
    reg.open.clear();
    reg.zOrder.clear();
    for (const auto& weak : reg.made)
        if (auto window = weak.lock())
            window->Dispose();
    reg.made.clear();
    // The moved-out map is cleared only once reg.byClass is already empty, so any window
    // destructors this triggers see an empty registry.
    auto byClass = std::move(reg.byClass);
    reg.byClass.clear();
    byClass.clear();
    // Deletes the pending holders at once instead of waiting for the event loop.
    reg.holders.reset();
}

} // namespace platform
