/*
 * Keeps the registered main and invader windows and the explosion maker in file-level slots that
 * the objects query; each window fills and clears its own slot.
 */
#include "objects/GameInterfaces.h"

#include "platform/files/Strings.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Game {

namespace {
MainGameWindow* gMainWindow = nullptr;
ShipWindow* gInvaderWindow = nullptr;
ExplosionMaker gExplosionMaker;
} // namespace

void MainGameWindow::AddToScore(int32_t points) {
    // Example: label "120" plus 50 gives "170"; the clamp keeps the sum far inside long long
    // before the cast.
    double sum = platform::Val(ScoreText()) + points;
    // A label that does not hold a sane score starts again from what fits.
    if (!std::isfinite(sum))
        sum = points;
    sum = std::clamp(sum, -1e15, 1e15);
    ScoreText(platform::Str(static_cast<long long>(sum)));
}

MainGameWindow* OpenMainGameWindow() {
    return gMainWindow;
}

void RegisterMainGameWindow(MainGameWindow* window) {
    gMainWindow = window;
}

void UnregisterMainGameWindow(MainGameWindow* window) {
    // An older window closing late cannot clear a newer registration.
    if (gMainWindow == window)
        gMainWindow = nullptr;
}

ShipWindow* OpenInvaderGameWindow() {
    return gInvaderWindow;
}

void RegisterInvaderGameWindow(ShipWindow* window) {
    gInvaderWindow = window;
}

void UnregisterInvaderGameWindow(ShipWindow* window) {
    if (gInvaderWindow == window)
        gInvaderWindow = nullptr;
}

void SetExplosionMaker(ExplosionMaker maker) {
    gExplosionMaker = std::move(maker);
}

void StartExplosion(double x, double y, int32_t type) {
    // With no maker installed the request is dropped.
    if (gExplosionMaker)
        gExplosionMaker(x, y, type);
}

} // namespace Game
