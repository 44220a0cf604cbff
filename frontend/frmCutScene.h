#pragma once

#include "platform/app/Window.h"
#include "platform/controls/MoviePlayer.h"
#include "platform/errors/Ref.h"
#include "platform/timers/Timer.h"

#include <cstdint>

namespace platform {
class Movie;
}

// The window that plays a cut scene of a running game: a level scene, the end-of-cycle scene or
// the game-over scene. It closes when the scene's time is up or the player ends it, and its close
// hands control back to the game.
class frmCutScene final : public platform::Window {
public:
    // One row of the scene table.
    struct Scene {
        int32_t number;
        platform::Ref<platform::Movie> (*movie)();
        int displayMs;     // how long the scene stays up
        bool setsDuration; // false: the window's own 4000 ms, counted from its creation
    };
    // The row of a scene number, or null for a number without a scene.
    static const Scene* FindScene(int32_t n);
    static constexpr int kDefaultDisplayMs = 4000;
    static constexpr int32_t kGameOverScene = 100;
    static constexpr int32_t kEndOfCycleScene = 17;

    frmCutScene();

    int32_t myType = 0;
    bool doSpace = false; // Space may end the scene: the game-over movie has stopped

    platform::MoviePlayer MoviePlayer1;
    platform::Timer Timer1; // display time
    platform::Timer Timer2; // key poll

    void MoviePlayer1_Stop();
    void Timer1_Action();
    void Timer2_Action();
    bool Event_KeyDown(const QString& key) override;
    void Event_Close() override;
    bool Event_MouseDown(int x, int y) override;
    void Event_MouseUp(int x, int y) override;
    void Event_Open() override;

    // Starts scene n: its movie and, for most scenes, its display time.
    void PlayMovie(int32_t n);

private:
    void EndScene();
};
