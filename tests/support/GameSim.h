#pragma once

#include "platform/errors/Ref.h"
#include "platform/testing/Harness.h"
#include "platform/testing/KeyInjector.h"
#include "platform/testing/TestApplication.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class EnemyShipClass;
class MotherShipClass;
class ShipObject;

namespace platform {
class Object3D;
class View;
} // namespace platform

namespace sim {

// A real game window and its game thread, headless: the virtual clock of a harness, a seeded
// random stream, the bundle's assets and scripted keys. The media the start-up prepares (impact
// flash, explosion frames, enemy templates) are built as the program does. Every failure that
// reaches the application fails the test. A fixture calls StartClock, then PrepareGame.
template <class GameWindow, class GameLoopThread> class GameSim : public ::testing::Test {
protected:
    GameSim() = default;
    ~GameSim() override;
    void TearDown() override;

    // Opens the window; its Open event starts a game and its thread.
    GameWindow& Open();
    // The open window, or null.
    platform::Ref<GameWindow> Window() const;
    // The open window's game thread, or null.
    GameLoopThread* Engine() const;
    ShipObject& Ship() const;
    MotherShipClass& Mother() const;

    // Runs the game until its thread has run n more frames. False when the thread stopped or
    // limitMicroseconds of virtual time passed first.
    bool RunFrames(int n, double limitMicroseconds = 60e6);
    bool RunUntil(const std::function<bool()>& done, double limitMicroseconds);
    void RunFor(double microseconds) { harness->RunFor(microseconds); }
    double Now() const { return harness->Now(); }

    // A new enemy of the type code at (x, y) on the play field's depth, in the game and the view.
    platform::Ref<EnemyShipClass> Place(int32_t typeCode, double x, double y);
    // The score label as a number.
    long long Score() const;

    // Whether the object stands at the top level of the view.
    static bool InView(platform::View& view, const platform::Ref<platform::Object3D>& object);

    // View renders of the open window, each with the virtual time it happened at.
    const std::vector<double>& Renders() const { return *mRenders; }

    // The harness on its virtual clock, the bundle's assets and the seeded random stream.
    void StartClock(std::uint64_t seed);
    // The game's settings for a test (25 stars, no sound), the start-up's media and the render log.
    void PrepareGame();
    // Ends the threads, then the windows, and puts the globals back. Safe to call again.
    void ShutDown();

    platform::testing::WindowScope scope;
    std::unique_ptr<platform::testing::Harness> harness;
    platform::testing::KeyInjector keys;

private:
    std::shared_ptr<std::vector<double>> mRenders = std::make_shared<std::vector<double>>();
    bool mShutDown = false;
};

} // namespace sim
