#pragma once

#include "platform/app/Window.h"

// The main menu window. Carries the menu bar; the animated scene and its commands come with the
// front end.
class frmMain final : public platform::Window {
public:
    frmMain();
};
