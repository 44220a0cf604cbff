#include "tests/support/InvaderSim.h"

#include "assets/Assets.h"
#include "assets/Media.h"
#include "core/App.h"
#include "core/MenuBar1.h"
#include "core/Module1.h"
#include "effects/fxClass.h"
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
#include "tests/support/TempUserFolders.h"
#include "windows/frmInvaders.h"

#include <QFile>

#include <limits>

using platform::New;
using platform::Ref;

namespace sim {

InvaderSim::InvaderSim(std::uint64_t seed) {
    Module1::ResetAll();
    folders = std::make_unique<TempUserFolders>();
    harness = std::make_unique<platform::testing::Harness>(1e6);
    // A frame holds at most a few thousand yields; a thread that never waits fails quickly.
    harness->SetStallLimit(200000);
    platform::OverrideBundleFolder(qEnvironmentVariable("KORVANE_BUNDLE_DIR"));
    Assets::ResetCaches();
    platform::Random::UseTestSeed(seed);
    // The start-up's preferences and high scores, read from the empty temporary home.
    app = std::make_unique<App>();
    app->Main();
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

InvaderSim::~InvaderSim() {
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
    app.reset();
    folders.reset();
}

void InvaderSim::TearDown() {
    harness->ProcessEvents();
    for (const platform::Failure& failure : scope.App().failures)
        ADD_FAILURE() << "failure in the game: " << failure.message.toStdString();
}

frmInvaders& InvaderSim::Open() {
    Ref<frmInvaders> window = platform::Windows::Get<frmInvaders>();
    return *window;
}

Ref<frmInvaders> InvaderSim::Window() const {
    return platform::Windows::IfOpen<frmInvaders>();
}

InvaderThread* InvaderSim::Engine() const {
    Ref<frmInvaders> window = Window();
    return window ? window->myGameEngine.Get() : nullptr;
}

ShipObject& InvaderSim::Ship() const {
    return *Module1::mShip;
}

MotherShipClass& InvaderSim::Mother() const {
    return *Module1::mMotherShip;
}

bool InvaderSim::RunFrames(int n, double limitMicroseconds) {
    if (!Engine())
        return false;
    // The window may go while the game runs; the thread object stays with this reference.
    Ref<InvaderThread> keep = Window()->myGameEngine;
    const std::int64_t target = keep->FrameCount() + n;
    return harness->RunUntil(
               [&] {
                   return keep->FrameCount() >= target ||
                          keep->State() == platform::Thread::ThreadState::Finished;
               },
               limitMicroseconds) &&
           keep->FrameCount() >= target;
}

bool InvaderSim::RunUntil(const std::function<bool()>& done, double limitMicroseconds) {
    return harness->RunUntil(done, limitMicroseconds);
}

void InvaderSim::Quiet() {
    Mother().mObject3D->Visible(false);
    Module1::randomastroidcounter = std::numeric_limits<int32_t>::max();
}

void InvaderSim::ClearEnemies() {
    InvaderThread& engine = *Engine();
    for (const Ref<EnemyShipClass>& enemy : engine.mEnemyShips)
        Window()->View.Objects()->Remove(enemy->mObject3D);
    engine.mEnemyShips.Clear();
}

Ref<EnemyShipClass> InvaderSim::Place(int32_t typeCode, double x, double y) {
    auto enemy = New<EnemyShipClass>();
    enemy->Constructor(typeCode);
    enemy->mObject3D->Position().X = x;
    enemy->mObject3D->Position().Y = y;
    Engine()->mEnemyShips.Append(enemy);
    Window()->View.Objects()->Append(enemy->mObject3D);
    return enemy;
}

std::vector<Ref<EnemyShipClass>> InvaderSim::EnemiesOfType(int32_t typeCode) const {
    std::vector<Ref<EnemyShipClass>> found;
    for (const Ref<EnemyShipClass>& enemy : Engine()->mEnemyShips) {
        if (enemy->myType == typeCode)
            found.push_back(enemy);
    }
    return found;
}

long long InvaderSim::Score() const {
    return static_cast<long long>(platform::Val(Window()->StaticText4.Text()));
}

QString InvaderSim::IniText() const {
    return QString::fromUtf8(folders->ReadData(QStringLiteral("Korvane/Korvane.ini")));
}

bool InvaderSim::HighScoreFileWritten() const {
    return folders->DataExists(QStringLiteral("Korvane/HighScores.xml"));
}

} // namespace sim
