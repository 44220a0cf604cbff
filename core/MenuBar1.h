#pragma once

#include "platform/app/MenuBar.h"
#include "platform/errors/Ref.h"

// The program's only menu bar: Game, Options and Help. It decides nothing itself; the application
// and the windows bind handlers to the item names.
class MenuBar1 final : public platform::MenuBar {
public:
    // The one instance, built on first use.
    static platform::Ref<MenuBar1> Instance();

    void Constructor();
    void Untitled0(); // Game
    void Untitled2(); // Options
    void Untitled3(); // Help

    // Releases the instance at exit.
    static void Release();
};
