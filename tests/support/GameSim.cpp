/*
 * Implements the headless game fixture for both game windows. StartClock builds the virtual-clock
 * harness, points assets at the bundle folder and seeds the random stream, and PrepareGame applies
 * the test settings and logs each view render. Tests then open the window and advance it with
 * RunFrames or RunUntil. ShutDown tears it all down in reverse, threads before windows before
 * globals. The templates are instantiated at the end for the two window and thread pairs, so only
 * those pairs link.
 */
#include "tests/support/GameSim.h"
#include "tests/support/QuietGame.h"

#include "assets/Assets.h"
#include "assets/Media.h"
#include "core/MenuBar1.h"
#include "core/Module1.h"
#include "effects/fxClass.h"
#include "game/GameThread.h"
#include "game/InvaderThread.h"
#include "objects/EnemyShipClass.h"
#include "objects/GameInterfaces.h"
#include "objects/MotherShipClass.h"
#include "objects/ShipObject.h"
#include "platform/app/Windows.h"
#include "platform/files/FolderItem.h"
#include "platform/files/Strings.h"
#include "platform/gl/View.h"
#include "platform/input/Clock.h"
#include "platform/input/Random.h"
#include "platform/scene/Group3D.h"
#include "windows/Window1.h"
#include "windows/frmInvaders.h"

using platform::New;
using platform::Ref;

namespace sim {

// Shutdown also runs here so a fixture that never calls it still restores the globals; the
// mShutDown flag turns a second call into a no-op.
template <class W, class T> GameSim<W, T>::~GameSim() {
    ShutDown();
}

template <class W, class T> void GameSim<W, T>::StartClock(std::uint64_t seed) {
    harness = std::make_unique<platform::testing::Harness>(1e6);
    // A frame holds at most a few thousand yields; a thread that never waits fails quickly.
    harness->SetStallLimit(200000);
    platform::OverrideBundleFolder(qEnvironmentVariable("KORVANE_BUNDLE_DIR"));
    // Caches are cleared after the folder changes so no asset found under the previous folder is
    // reused.
    Assets::ResetCaches();
    platform::Random::UseTestSeed(seed);
}

template <class W, class T> void GameSim<W, T>::PrepareGame() {
    PrepareQuietGame();
    // The hook copies the shared pointer, so the render log stays alive as long as the hook holds
    // it.
    platform::View::SetUpdateHook(
        [renders = mRenders](platform::View&) { renders->push_back(platform::Microseconds()); });
}

template <class W, class T> void GameSim<W, T>::ShutDown() {
    if (mShutDown)
        return;
    mShutDown = true;
    // The hook goes first, so no render during shutdown is logged.
    platform::View::SetUpdateHook({});
    // Keys are released before the threads end so none stays held down while they unwind.
    keys.ReleaseAll();
    // The threads go first (their stacks unwind without game code), then the windows.
    harness.reset();
    platform::Windows::DisposeAll();
    platform::testing::WindowScope::ReturnToLoop();
    Effects::SetGameOverScene({});
    Game::SetExplosionMaker({});
    Module1::ResetAll();
    MenuBar1::Release();
    Assets::ResetCaches();
    platform::OverrideBundleFolder(QString());
    platform::Random::ClearTestSeed();
}

template <class W, class T> void GameSim<W, T>::TearDown() {
    // GoogleTest calls TearDown before the destructor, so the harness still exists here; pending
    // events are processed first so failures posted late still reach the list.
    harness->ProcessEvents();
    for (const platform::Failure& failure : scope.App().failures)
        ADD_FAILURE() << "failure in the game: " << failure.message.toStdString();
}

template <class W, class T> W& GameSim<W, T>::Open() {
    Ref<W> window = platform::Windows::Get<W>();
    return *window;
}

template <class W, class T> Ref<W> GameSim<W, T>::Window() const {
    return platform::Windows::IfOpen<W>();
}

template <class W, class T> T* GameSim<W, T>::Engine() const {
    Ref<W> window = Window();
    return window ? window->myGameEngine.Get() : nullptr;
}

template <class W, class T> ShipObject& GameSim<W, T>::Ship() const {
    return *Module1::mShip;
}

template <class W, class T> MotherShipClass& GameSim<W, T>::Mother() const {
    return *Module1::mMotherShip;
}

template <class W, class T> bool GameSim<W, T>::RunFrames(int n, double limitMicroseconds) {
    if (!Engine())
        return false;
    // The window may go while the game runs; the thread object stays with this reference.
    Ref<T> keep = Window()->myGameEngine;
    // The target counts from now: at frame 10 with n of 3, the thread must reach frame 13.
    const std::int64_t target = keep->FrameCount() + n;
    // The wait also ends when the thread finishes, and the final count check then makes the result
    // false: a thread that stops at frame 12 of a target of 13 returns false instead of waiting
    // out the limit.
    return harness->RunUntil(
               [&] {
                   return keep->FrameCount() >= target ||
                          keep->State() == platform::Thread::ThreadState::Finished;
               },
               limitMicroseconds) &&
           keep->FrameCount() >= target;
}

template <class W, class T>
bool GameSim<W, T>::RunUntil(const std::function<bool()>& done, double limitMicroseconds) {
    return harness->RunUntil(done, limitMicroseconds);
}

template <class W, class T>
Ref<EnemyShipClass> GameSim<W, T>::Place(int32_t typeCode, double x, double y) {
    auto enemy = New<EnemyShipClass>();
    enemy->Constructor(typeCode);
    enemy->mObject3D->Position().X = x;
    enemy->mObject3D->Position().Y = y;
    // The enemy goes into both the engine's list and the view, so the game moves it and the view
    // draws it.
    Engine()->mEnemyShips.Append(enemy);
    Window()->View.Objects()->Append(enemy->mObject3D);
    return enemy;
}

template <class W, class T> long long GameSim<W, T>::Score() const {
    // The score is parsed from the label's text rather than read from a game variable.
    return static_cast<long long>(platform::Val(Window()->StaticText4.Text()));
}

template <class W, class T>
bool GameSim<W, T>::InView(platform::View& view, const Ref<platform::Object3D>& object) {
    // Only the root group's direct children are scanned.
    const Ref<platform::Group3D> root = view.Objects();
    for (int i = 0; i < root->Count(); ++i) {
        if (root->Item(i) == object)
            return true;
    }
    return false;
}

template class GameSim<Window1, GameThread>;
template class GameSim<frmInvaders, InvaderThread>;

} // namespace sim
