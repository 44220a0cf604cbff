#pragma once

#include "platform/threads/Thread.h"

#include <cstdint>

// Opens one song of the Music folder in the background and keeps it in Module1 (mOpening or
// mMusic), then applies the volumes. Plays nothing; used once and dropped.
class MacSoundLoader final : public platform::Thread {
public:
    // 1 the opening theme, 2 the game song; anything else loads nothing.
    int32_t SongNum = 0;

protected:
    void Event_Run() override;
};
