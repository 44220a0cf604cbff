#pragma once

#include "platform/errors/Ref.h"
#include "platform/testing/Harness.h"
#include "platform/testing/KeyInjector.h"
#include "platform/testing/TestApplication.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class App;
class EnemyShipClass;
class InvaderThread;
class MotherShipClass;
class ShipObject;
class TempUserFolders;
class frmInvaders;

namespace sim {

// The real invader game window and its thread, headless: the virtual clock of a harness, a
// seeded random stream, the bundle's assets, scripted keys, and the application object with its
// preferences file and high scores in a temporary home. Every failure that reaches the
// application fails the test.
class InvaderSim : public ::testing::Test {
protected:
    explicit InvaderSim(std::uint64_t seed = 11);
    ~InvaderSim() override;
    void TearDown() override;

    // Opens the invader window; its Open event starts a game and its thread.
    frmInvaders& Open();
    platform::Ref<frmInvaders> Window() const;
    // The open window's game thread, or null.
    InvaderThread* Engine() const;
    ShipObject& Ship() const;
    MotherShipClass& Mother() const;

    // Runs the game until its thread has run n more frames. False when the thread stopped or
    // limitMicroseconds of virtual time passed first.
    bool RunFrames(int n, double limitMicroseconds = 60e6);
    bool RunUntil(const std::function<bool()>& done, double limitMicroseconds);
    void RunFor(double microseconds) { harness->RunFor(microseconds); }
    double Now() const { return harness->Now(); }

    // No releases and no crossing UFO, so that a test sees only what it places itself.
    void Quiet();
    // Takes every enemy out of the game and the view (the start's grid and rocks included).
    void ClearEnemies();
    // A new enemy of the type code at (x, y) on the play field's depth, in the game and the view.
    platform::Ref<EnemyShipClass> Place(int32_t typeCode, double x, double y);
    // The enemies in play of a type code.
    std::vector<platform::Ref<EnemyShipClass>> EnemiesOfType(int32_t typeCode) const;
    // The score label as a number.
    long long Score() const;
    // The preferences file as text (empty when it was never written).
    QString IniText() const;
    // Whether the high-score file has been written.
    bool HighScoreFileWritten() const;

    // View renders of the open game, each with the virtual time it happened at.
    const std::vector<double>& Renders() const { return *mRenders; }

    std::unique_ptr<TempUserFolders> folders;
    platform::testing::WindowScope scope;
    std::unique_ptr<App> app;
    std::unique_ptr<platform::testing::Harness> harness;
    platform::testing::KeyInjector keys;

private:
    std::shared_ptr<std::vector<double>> mRenders = std::make_shared<std::vector<double>>();
};

} // namespace sim
