#pragma once

#include "platform/app/Window.h"
#include "platform/errors/Ref.h"

#include <typeindex>
#include <vector>

namespace platform {

// The window registry: at most one open window per class.
class Windows {
public:
    // The open window of class W, or a new one: constructor (the layout), registration, the
    // controls' OnOpen in order, Event_Open, Show when laid out visible.
    template <class W> static Ref<W> Get();
    // The open window of class W, or null; never creates one.
    template <class W> static Ref<W> IfOpen();

    // Windows created and not closed (hidden ones count).
    static int OpenCount();
    // Open windows in creation order.
    static std::vector<Ref<Window>> Open();
    // The visible open window shown or activated last, or null.
    static Ref<Window> Front();

    // Ends every window without events and forgets them all: the run is over (runtime
    // teardown, test fixtures). Windows still held elsewhere stay as closed shells.
    static void DisposeAll();

private:
    friend class Window;
    friend class Runtime;

    static Ref<Window> Find(std::type_index type);
    static void Register(std::type_index type, const Ref<Window>& window);
    static void Leave(Window& window);
    static void ToFront(Window& window);
};

template <class W> Ref<W> Windows::Get() {
    static_assert(std::is_base_of_v<Window, W>, "Windows::Get needs a Window class");
    if (Ref<Window> open = Find(typeid(W)))
        return Ref<W>(std::static_pointer_cast<W>(open.Shared()));
    Ref<W> window = New<W>();
    Register(typeid(W), window);
    return window;
}

template <class W> Ref<W> Windows::IfOpen() {
    static_assert(std::is_base_of_v<Window, W>, "Windows::IfOpen needs a Window class");
    if (Ref<Window> open = Find(typeid(W)))
        return Ref<W>(std::static_pointer_cast<W>(open.Shared()));
    return Ref<W>();
}

} // namespace platform
