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
class GameThread;
class MotherShipClass;
class ShipObject;
class Window1;
class fxClass;

namespace sim {

// The real main game window and its game thread, headless: the virtual clock of a harness, a
// seeded random stream, the bundle's assets and scripted keys. The media the start-up prepares
// (impact flash, explosion frames, enemy templates) are built as the program does. Every
// failure that reaches the application fails the test.
class SimGame : public ::testing::Test {
protected:
    explicit SimGame(std::uint64_t seed = 7);
    ~SimGame() override;
    void TearDown() override;

    // Opens the main game window; its Open event starts a game and its thread.
    Window1& Open();
    // The open main game window, or null.
    platform::Ref<Window1> Window() const;
    // The open window's game thread, or null.
    GameThread* Engine() const;
    ShipObject& Ship() const;
    MotherShipClass& Mother() const;

    // Runs the game until its thread has run n more frames. False when the thread stopped or
    // limitMicroseconds of virtual time passed first.
    bool RunFrames(int n, double limitMicroseconds = 60e6);
    bool RunUntil(const std::function<bool()>& done, double limitMicroseconds);
    void RunFor(double microseconds) { harness->RunFor(microseconds); }
    double Now() const { return harness->Now(); }

    // Stops the releases, the random asteroid and the bonus cube, so that a test sees only what
    // it places itself.
    void Quiet();
    // A new enemy of the type code at (x, y) on the play field's depth, in the game and the view.
    platform::Ref<EnemyShipClass> Place(int32_t typeCode, double x, double y);
    // The running explosions of a type.
    std::vector<platform::Ref<fxClass>> Explosions(int32_t type) const;
    // The score label as a number.
    long long Score() const;

    // View renders of the open window, each with the virtual time it happened at.
    const std::vector<double>& Renders() const { return *mRenders; }

    platform::testing::WindowScope scope;
    std::unique_ptr<platform::testing::Harness> harness;
    platform::testing::KeyInjector keys;

private:
    std::shared_ptr<std::vector<double>> mRenders = std::make_shared<std::vector<double>>();
};

} // namespace sim
