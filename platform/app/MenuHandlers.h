#pragma once

#include <QString>

#include <functional>
#include <map>

namespace platform {

// The menu commands one window or the application answers, by item name.
class MenuHandlers {
public:
    using Handler = std::function<bool()>;

    void Add(const QString& itemName, Handler handler) { mHandlers[itemName] = std::move(handler); }
    bool Binds(const QString& itemName) const { return static_cast<bool>(Find(itemName)); }
    // A copy, so that a handler may rebind its own name while it runs; empty when unbound.
    Handler Find(const QString& itemName) const {
        const auto it = mHandlers.find(itemName);
        return it == mHandlers.end() ? Handler() : it->second;
    }

private:
    std::map<QString, Handler> mHandlers;
};

} // namespace platform
