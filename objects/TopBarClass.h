#pragma once

#include "objects/GameObject.h"

// The strip along the top of the main game's scene: blinks by showing its two pictures in turn.
class TopBarClass final : public GameObject {
public:
    void Animate() override;
};
