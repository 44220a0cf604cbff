/*
 * Builds enemies: Constructor turns a type code into a kind, some codes by a random draw, and a
 * Create routine sets the model, myType, explosion, vulnerability and the fields Animate reads
 * with per-kind meanings. After a completed game most codes may yield a heat seeker instead.
 * Launch lists children in the running game and the view, PreDestructor adds what a kill leaves,
 * and Destructor counts mini-bosses down and advances the level after the last.
 */
#include "objects/EnemyShipClass.h"

#include "assets/Assets.h"
#include "core/Module1.h"
#include "objects/GameInterfaces.h"
#include "objects/MotherShipClass.h"
#include "objects/ShipObject.h"
#include "platform/gl/View.h"
#include "platform/input/Clock.h"
#include "platform/input/Random.h"
#include "platform/scene/Group3D.h"
#include "platform/sound/Sound.h"

namespace {

constexpr int32_t MiniBoss = 113;
constexpr double QuarterTurn = 1.57;

int Draw(int lo, int hi) {
    return Module1::r->InRange(lo, hi);
}

// One draw from 1 to 4: the low half gives -size.
double EitherWay(double size) {
    return Draw(1, 4) <= 2 ? -size : size;
}

} // namespace

void EnemyShipClass::Constructor(int32_t typeCode) {
    if (Module1::UseSoundEffects)
        newenemy()->Play();
    isalive = true;
    // Set before the kind is built so CreateEnemy107 can override it to 0; e.g. level 3 after one
    // completed game gives (3 + 16) * 10 = 190.
    Worth = (Module1::myLevel + 16 * Module1::gamecompletedcount) * 10;

    // After a completed game, any code but the mini-boss becomes a heat seeker when this draw
    // gives 2.
    if (Module1::gamecompletedcount > 0 && typeCode != MiniBoss && Draw(1, 4) == 2) {
        createEnemy12();
    } else {
        switch (typeCode) {
        case 1:
            CreateEnemy1();
            break;
        case 2:
            CreateEnemy2();
            break;
        case 3:
            Draw(1, 2) == 1 ? CreateEnemy1() : CreateEnemy2();
            break;
        case 4:
            CreateEnemy4();
            break;
        case 5:
            CreateEnemy5();
            break;
        case 6:
            CreateEnemy6();
            break;
        case 7:
            CreateEnemy7();
            break;
        case 8:
            CreateEnemy8();
            break;
        case 9:
            CreateEnemy9();
            break;
        case 11:
            CreateEnemy11();
            break;
        case 12:
            createEnemy12();
            break;
        case 13:
            Draw(1, 20) <= 15 ? CreateEnemy13() : createEnemy12();
            break;
        case 14: {
            // Picks 1 to 11 give spikes, 12 to 22 a shaker and anything higher a heat seeker.
            const int pick = Draw(1, 26);
            if (pick <= 11)
                CreateEnemy13();
            else if (pick <= 22)
                CreateEnemy5();
            else
                createEnemy12();
            break;
        }
        // A draw of 5 names no kind; it builds a heat seeker like the others, so level 15
        // always releases something that can be placed and animated.
        case 15:
            Draw(1, 10);
            createEnemy12();
            break;
        case 16: {
            Draw(1, 10) <= 3 ? CreateEnemy107() : createEnemy12();
            // Code 16 starts at the mother ship's X and Y; Z is set below like every kind's.
            const platform::Vector3D& mother = Module1::mMotherShip->mObject3D->Position();
            mObject3D->Position().X = mother.X;
            mObject3D->Position().Y = mother.Y;
            break;
        }
        case 106:
            CreateEnemy106();
            break;
        case 107:
            CreateEnemy107();
            break;
        case 109:
            CreateEnemy109();
            break;
        case MiniBoss:
            createEnemy113();
            break;
        case 206:
            CreateRandomAstroid206();
            break;
        case 300:
            CreateRock300();
            break;
        case 301:
            CreateCrossingUfo301();
            break;
        default:
            // Other codes draw a kind: 1 or 3 give kind 1, 4 or 6 kind 4, 2, 5, 7 and 8 their own
            // kind, and anything else kind 9.
            switch (Draw(1, 9)) {
            case 1:
            case 3:
                CreateEnemy1();
                break;
            case 2:
                CreateEnemy2();
                break;
            case 4:
            case 6:
                CreateEnemy4();
                break;
            case 5:
                CreateEnemy5();
                break;
            case 7:
                CreateEnemy7();
                break;
            case 8:
                CreateEnemy8();
                break;
            default:
                CreateEnemy9();
                break;
            }
            break;
        }
    }

    // Every enemy is put at the ship's depth; bounds are taken only once the kind's model is
    // cloned and scaled.
    mObject3D->Position().Z = Module1::mShip->mObject3D->Position().Z;
    mObject3D->Bounds(mObject3D->ComputeBounds(1));
}

// Records the kind actually built in myType, which Animate and PreDestructor switch on, and gives
// the enemy its own scaled clone of the template.
void EnemyShipClass::UseModel(int32_t type, const platform::Ref<platform::Object3D>& model,
                              double scale, bool backFaces) {
    myType = type;
    mObject3D = model->Clone();
    if (backFaces)
        mObject3D->RenderBackFaces(true);
    mObject3D->Scale(scale);
}

void EnemyShipClass::CreateEnemy1() {
    UseModel(1, Module1::plStarWars, 0.13);
    mDirX = EitherWay(3);
    mDirY = -1;
    ExplosionType = 1;
}

void EnemyShipClass::CreateEnemy2() {
    UseModel(2, Module1::pll2Enemy, 0.13);
    mState = 1;
    // For the descending kinds mDirY is the height where the descent ends, here -100 to 90, not a
    // speed.
    mDirY = Draw(-100, 90);
    ExplosionType = 3;
}

void EnemyShipClass::CreateEnemy4() {
    UseModel(4, Module1::pll4Enemy, 0.15);
    mDirX = EitherWay(2);
    mDirY = -0.5;
    ExplosionType = 6;
}

void EnemyShipClass::CreateEnemy5() {
    UseModel(5, Module1::pll5Enemy, 0.175);
    mState = 1;
    mDirY = Draw(-100, 90);
    ExplosionType = 5;
}

void EnemyShipClass::CreateEnemy6() {
    UseModel(6, Module1::plroidMesh, 0.3);
    invulnerable = true;
    // Here mDirY is the fall speed, subtracted from Y every frame.
    mDirY = Draw(3, 7);
}

void EnemyShipClass::CreateEnemy7() {
    UseModel(7, Module1::plShip, 0.75);
    mObject3D->Pitch(QuarterTurn);
    mState = 1;
    mDirY = Draw(-120, 5);
    ExplosionType = 2;
}

void EnemyShipClass::CreateEnemy8() {
    UseModel(8, Module1::plUFO, 0.25, true);
    mDirX = EitherWay(4);
    mDirY = -4;
    ExplosionType = 1;
    mState = 1;
}

void EnemyShipClass::CreateEnemy9() {
    UseModel(9, Module1::plfxdebrismetal03, 0.17);
    mObject3D->Roll(Draw(1, 6));
    mObject3D->Pitch(Draw(1, 6));
    mObject3D->Yaw(Draw(1, 6));
    mDirX = EitherWay(2);
    mDirY = -1;
    ExplosionType = 1;
}

void EnemyShipClass::CreateEnemy11() {
    UseModel(11, Module1::plenemy, 0.07);
    // mCounter is the deadline of the first shape swap; -10 is the drop at each edge, not a
    // per-frame speed.
    mCounter = platform::Ticks() + Draw(10, 40);
    mDirX = 4;
    mDirY = -10;
    ExplosionType = 7;
}

void EnemyShipClass::createEnemy12() {
    UseModel(12, Module1::plenemy12, 0.2);
    invulnerable = true;
    if (Module1::UseSoundEffects)
        heatseeker()->Play();
}

void EnemyShipClass::CreateEnemy13() {
    UseModel(13, Module1::plSpikes, 0.15);
    mState = 1;
    mDirY = Draw(-120, 70);
    ExplosionType = 13;
}

void EnemyShipClass::CreateEnemy106() {
    UseModel(106, Module1::pll5Enemy, 0.08);
    ExplosionType = 106;
    mDirX = 0.5;
    mDirY = -0.5;
}

void EnemyShipClass::CreateEnemy107() {
    UseModel(107, Module1::plEnemy7, 0.2);
    invulnerable = true;
    // Runs after Constructor set Worth, so bombs score nothing.
    Worth = 0;
    if (Module1::UseSoundEffects)
        sbluebomb()->Play();
}

void EnemyShipClass::CreateEnemy109() {
    UseModel(109, Module1::plfxdebrismetal03, 0.1);
    mObject3D->Roll(Draw(1, 6));
    mObject3D->Pitch(Draw(1, 6));
    mObject3D->Yaw(Draw(1, 6));
    // Each step is 1 or 2 either way, never 0, so a piece never moves straight.
    const int xSign = Draw(1, 4);
    const int xSize = Draw(1, 2);
    mDirX = xSign <= 2 ? -xSize : xSize;
    const int ySign = Draw(1, 4);
    const int ySize = Draw(1, 2);
    mDirY = ySign <= 2 ? -ySize : ySize;
    ExplosionType = 3;
}

void EnemyShipClass::createEnemy113() {
    UseModel(MiniBoss, Module1::plShip, 1.1);
    mObject3D->Pitch(QuarterTurn);
    mDirX = 3;
    ExplosionType = MiniBoss;
    mCounter = platform::Ticks() + Draw(25, 75);
    invulnerable = true;
}

void EnemyShipClass::CreateRandomAstroid206() {
    UseModel(206, Module1::plroidMesh, 0.2);
    invulnerable = true;
    // mDirX is a side code: 1 enters at X 299 and moves left, 2 enters at -299 and moves right,
    // inside the ±300 limit that removes it.
    mDirX = Draw(1, 2);
    mObject3D->Position().X = mDirX == 1 ? 299 : -299;
    mObject3D->Position().Y = Draw(-165, -20);
}

void EnemyShipClass::CreateRock300() {
    UseModel(300, Module1::plroidMesh, 0.2);
    invulnerable = true;
    mObject3D->Position().Y = -100;
}

void EnemyShipClass::CreateCrossingUfo301() {
    UseModel(301, Module1::plUFO, 0.25, true);
    mObject3D->Position().Y = 120;
    if (Draw(1, 2) == 1) {
        mObject3D->Position().X = -249;
        // Side codes again: Animate reads 2 as +3 per frame and 1 as -3.
        mDirX = 2;
    } else {
        mObject3D->Position().X = 249;
        mDirX = 1;
    }
    mObject3D->Pitch(0.4);
    ExplosionType = 1;
}

// Without a running game thread the child is not listed at all; the view append also needs
// GlobalView.
void EnemyShipClass::Launch(const platform::Ref<EnemyShipClass>& child) {
    Game::MainGameWindow* window = Game::OpenMainGameWindow();
    Game::GameThreadFace* engine = window ? window->GameEngine() : nullptr;
    if (!engine)
        return;
    engine->mEnemyShips.Append(child);
    if (Module1::GlobalView)
        Module1::GlobalView->Objects()->Append(child->mObject3D);
}

void EnemyShipClass::PreDestructor() {
    if (Module1::UseSoundEffects)
        (myType == MiniBoss ? enemyexplode2() : softexplode())->Play();
    if (Module1::GameOver)
        return;
    // Only the main game has kinds that leave something; without its window nothing is built.
    if ((myType != 4 && myType != 9) || !Game::OpenMainGameWindow())
        return;

    // Kind 4 leaves a bomb at its position.
    if (myType == 4) {
        LaunchChild(107);
        return;
    }
    // Kind 9 splits into two pieces thrown apart diagonally, 1 to 10 units each way (+X/-Y and
    // -X/+Y); each goes through Constructor, so after a completed game either may become a heat
    // seeker.
    const platform::Vector3D at = mObject3D->Position();
    auto first = platform::New<EnemyShipClass>();
    first->Constructor(109);
    first->mObject3D->Position().X = at.X + Draw(1, 10);
    first->mObject3D->Position().Y = at.Y - Draw(1, 10);
    first->mObject3D->Position().Z = at.Z;
    Launch(first);
    auto second = platform::New<EnemyShipClass>();
    second->Constructor(109);
    second->mObject3D->Position().X = at.X - Draw(1, 10);
    second->mObject3D->Position().Y = at.Y + Draw(1, 10);
    second->mObject3D->Position().Z = at.Z;
    Launch(second);
}

void EnemyShipClass::Destructor() {
    if (Module1::GameOver || myType != MiniBoss)
        return;
    // Only the step that reaches exactly zero advances the level, so with several mini-bosses only
    // the last one's end does.
    --Module1::miniBossCount;
    if (Module1::miniBossCount == 0) {
        if (Game::MainGameWindow* window = Game::OpenMainGameWindow())
            window->NextLevel();
    }
}
