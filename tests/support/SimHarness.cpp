#include "tests/support/SimHarness.h"

#include "assets/Assets.h"
#include "assets/Media.h"
#include "core/MenuBar1.h"
#include "core/Module1.h"
#include "effects/fxClass.h"
#include "game/GameThread.h"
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

#include <limits>

using platform::New;
using platform::Ref;

namespace sim {

SimGame::SimGame(std::uint64_t seed) {
    harness = std::make_unique<platform::testing::Harness>(1e6);
    // A frame holds at most a few thousand yields; a thread that never waits fails quickly.
    harness->SetStallLimit(200000);
    platform::OverrideBundleFolder(qEnvironmentVariable("KORVANE_BUNDLE_DIR"));
    Assets::ResetCaches();
    platform::Random::UseTestSeed(seed);
    Module1::r = New<platform::Random>();
    Module1::StarCount = 25;
    Module1::myAmbientLight = 80;
    Module1::UseSoundEffects = false;
    Module1::UseBackgroundMusic = false;
    Module1::PreLoadFXPictures();
    Module1::PreloadModels();
    Effects::InstallExplosionMaker();
    platform::View::SetUpdateHook(
        [renders = mRenders](platform::View&) { renders->push_back(platform::Microseconds()); });
}

SimGame::~SimGame() {
    platform::View::SetUpdateHook({});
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

void SimGame::TearDown() {
    harness->ProcessEvents();
    for (const platform::Failure& failure : scope.App().failures)
        ADD_FAILURE() << "failure in the game: " << failure.message.toStdString();
}

Window1& SimGame::Open() {
    Ref<Window1> window = platform::Windows::Get<Window1>();
    return *window;
}

Ref<Window1> SimGame::Window() const {
    return platform::Windows::IfOpen<Window1>();
}

GameThread* SimGame::Engine() const {
    Ref<Window1> window = Window();
    return window ? window->myGameEngine.Get() : nullptr;
}

ShipObject& SimGame::Ship() const {
    return *Module1::mShip;
}

MotherShipClass& SimGame::Mother() const {
    return *Module1::mMotherShip;
}

bool SimGame::RunFrames(int n, double limitMicroseconds) {
    GameThread* engine = Engine();
    if (!engine)
        return false;
    // The window may go while the game runs; the thread object stays with this reference.
    Ref<GameThread> keep = Window()->myGameEngine;
    const std::int64_t target = engine->FrameCount() + n;
    return harness->RunUntil(
               [&] {
                   return keep->FrameCount() >= target ||
                          keep->State() == platform::Thread::ThreadState::Finished;
               },
               limitMicroseconds) &&
           keep->FrameCount() >= target;
}

bool SimGame::RunUntil(const std::function<bool()>& done, double limitMicroseconds) {
    return harness->RunUntil(done, limitMicroseconds);
}

void SimGame::Quiet() {
    Mother().mObject3D->Visible(false);
    Module1::randomastroidcounter = std::numeric_limits<int32_t>::max();
    Module1::NextBonusTime = std::numeric_limits<int32_t>::max();
}

Ref<EnemyShipClass> SimGame::Place(int32_t typeCode, double x, double y) {
    auto enemy = New<EnemyShipClass>();
    enemy->Constructor(typeCode);
    enemy->mObject3D->Position().X = x;
    enemy->mObject3D->Position().Y = y;
    Engine()->mEnemyShips.Append(enemy);
    Window()->View.Objects()->Append(enemy->mObject3D);
    return enemy;
}

std::vector<Ref<fxClass>> SimGame::Explosions(int32_t type) const {
    std::vector<Ref<fxClass>> found;
    for (const Ref<fxClass>& fx : Module1::mFXArray) {
        if (fx->myType == type)
            found.push_back(fx);
    }
    return found;
}

long long SimGame::Score() const {
    return static_cast<long long>(platform::Val(Window()->StaticText4.Text()));
}

} // namespace sim
