/*
 * Runs the main game window. The constructor builds the controls in declaration order and wires
 * the paint, mouse, timer and menu handlers. Event_Open centres the window, publishes its view,
 * registers it and starts a game. NewGame resets the globals through GameScene, builds the ship,
 * exhaust puffs, top bar, stars and mothership, adds them to the view, runs NextLevel and starts
 * the GameThread. NextLevel advances myLevel and applies the table row's quota, interval, camera
 * extra and cut scene, and ResetGame starts a new cycle from level 1.
 */
#include "windows/Window1.h"

#include "assets/Assets.h"
#include "core/MenuBar1.h"
#include "core/Module1.h"
#include "effects/fxClass.h"
#include "frontend/frmMain.h"
#include "game/GameThread.h"
#include "objects/EnemyShipClass.h"
#include "objects/MotherShipClass.h"
#include "objects/ShipObject.h"
#include "objects/TopBarClass.h"
#include "objects/cShipEmmissions.h"
#include "platform/app/Application.h"
#include "platform/app/MenuItem.h"
#include "platform/app/Windows.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"
#include "platform/input/Clock.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Random.h"
#include "platform/scene/Group3D.h"
#include "platform/scene/Object3D.h"
#include "platform/sound/Sound.h"
#include "platform/threads/Thread.h"
#include "windows/GameHud.h"
#include "windows/GameScene.h"
#include "windows/LevelTable.h"

#include <array>
#include <initializer_list>
#include <memory>

using namespace platform;

Window1::Window1()
    : Window(GameHud::GameWindowLayout()), PagePanel1(*this, GameHud::BandArea, 2, 0),
      StaticText2(*this, GameHud::LevelNumber, GameHud::BigNumber(QStringLiteral("1"))),
      StaticText4(*this, GameHud::ScoreNumber, GameHud::BigNumber(QStringLiteral("0"))),
      Canvas1(*this, GameHud::SpareShipsArea),
      StaticText1(*this, GameHud::SlotCaption(0), GameHud::Caption(QStringLiteral("1"), true)),
      StaticText3(*this, GameHud::SlotCaption(1), GameHud::Caption(QStringLiteral("2"), true)),
      StaticText5(*this, GameHud::SlotCaption(2), GameHud::Caption(QStringLiteral("3"), true)),
      StaticText6(*this, GameHud::ScoreCaption, GameHud::Caption(QStringLiteral("Score"), false)),
      StaticText7(*this, GameHud::LevelCaption, GameHud::Caption(QStringLiteral("Level"), false)),
      // The slots are made here so that the controls keep their order of creation.
      View(MakeBonusSlots(), GameHud::PlayArea, GameHud::PlayViewSettings()) {
    // Runs only after every control exists, so the band can take all of them plus the three slot
    // canvases.
    GameHud::PlaceOnBand(PagePanel1,
                         {&StaticText2, &StaticText4, &Canvas1, &StaticText1, &StaticText3,
                          &StaticText5, &StaticText6, &StaticText7},
                         Canvas2);

    Canvas1.OnPaint = [this](Graphics& g) { Canvas1_Paint(g); };
    StaticText6.OnMouseDown = [this](int x, int y) { return StaticText6_MouseDown(x, y); };
    StaticText7.OnMouseDown = [this](int x, int y) { return StaticText7_MouseDown(x, y); };
    // Each slot handler captures its own i by value, so a paint of slot 2 passes 2.
    for (int i = 0; i < Canvas2.Count(); ++i)
        Canvas2(i).OnPaint = [this, i](Graphics& g) { Canvas2_Paint(i, g); };

    // Both timers are added with mode 0 and only their actions are wired here. NextLevel later
    // reads Timer1's mode.
    AddTimer(Timer2);
    Timer2.SetPeriod(4000);
    Timer2.SetMode(0);
    Timer2.OnAction = [this] { Timer2_Action(); };
    AddTimer(Timer1);
    Timer1.SetPeriod(1);
    Timer1.SetMode(0);
    Timer1.OnAction = [this] { Timer1_Action(); };

    AddMenuHandler(QStringLiteral("mnuPause"), [this] { return _mnuPause_Action(); });
    AddMenuHandler(QStringLiteral("mnuMainMenu"), [this] { return _mnuMainMenu_Action(); });
}

// Event_Close unregisters as well, so a window that closed normally is unregistered twice. This
// call also covers a window destroyed without closing.
Window1::~Window1() {
    Game::UnregisterMainGameWindow(this);
}

// Called during member initialisation as View's owner argument. Canvas2 is declared before View,
// so it is already constructed at that point.
Window& Window1::MakeBonusSlots() {
    return GameHud::AddBonusSlots(*this, Canvas2);
}

// --- heads-up display ---

void Window1::Event_Paint(Graphics& g) {
    GameHud::PaintBand(g);
}

// Builds a new picture from the current mylives every time and only then asks for a repaint.
// Canvas1_Paint draws whatever picture is held.
void Window1::UpdateLives() {
    myLivesPict = GameHud::SpareShipsPicture(Module1::mylives);
    Canvas1.Refresh();
}

// Until the first UpdateLives the picture is null and the canvas stays blank.
void Window1::Canvas1_Paint(Graphics& g) {
    if (myLivesPict)
        g.DrawPicture(myLivesPict, 0, 0);
}

void Window1::Canvas2_Paint(int index, Graphics& g) {
    GameHud::PaintBonusSlot(index, g);
}

QString Window1::ScoreText() const {
    return StaticText4.Text();
}

void Window1::ScoreText(const QString& text) {
    StaticText4.SetText(text);
}

Game::GameThreadFace* Window1::GameEngine() {
    return myGameEngine.Get();
}

void Window1::ShowBonusSlot(int32_t index, int32_t) {
    // The slot's paint handler draws the kind from the bonus picks.
    Canvas2(index).Refresh();
}

// --- window events ---

void Window1::Event_Open() {
    GameHud::CentreOnScreen(*this);
    GameHud::PublishView(*this, View);

    // The labels and the view are drawn and pending events drained before the game build, which
    // yields often, begins.
    for (Control* label :
         std::initializer_list<Control*>{&StaticText1, &StaticText2, &StaticText3, &StaticText4,
                                         &StaticText5, &StaticText6, &StaticText7})
        label->Refresh();
    View.Refresh();
    View.Update();
    Application::DoEvents(-1);

    // Registered before NewGame runs. The game-over hook finds the window again through
    // Windows::IfOpen instead of capturing this, so it does nothing once the window is gone, and
    // it skips scene 100 for the invader game.
    Game::RegisterMainGameWindow(this);
    Effects::SetGameOverScene([](bool invaderGame) {
        if (invaderGame)
            return;
        if (Ref<Window1> window = Windows::IfOpen<Window1>())
            window->showcutscene(100);
    });
    NewGame();

    // Music starts only after the game is built, and only when the setting is on and a track is
    // loaded.
    if (Module1::UseBackgroundMusic && Module1::mMusic)
        Module1::mMusic->PlayLooping();
}

void Window1::Event_Close() {
    GameHud::MarkGameDown();
    Game::UnregisterMainGameWindow(this);
}

bool Window1::Event_KeyDown(const QString&) {
    // The game polls the keyboard; the window consumes nothing.
    return false;
}

// --- commands and respawn ---

bool Window1::_mnuPause_Action() {
    return GameHud::TogglePause();
}

bool Window1::_mnuMainMenu_Action() {
    return GameHud::ReturnToMainMenu(*this);
}

// A control-click on the Score caption adds three lives and redraws the spare ships. A plain click
// changes nothing, and either way the click is reported as unhandled.
bool Window1::StaticText6_MouseDown(int, int) {
    if (Keyboard::ControlKey()) {
        Module1::mylives += 3;
        UpdateLives();
    }
    return false;
}

bool Window1::StaticText7_MouseDown(int, int) {
    if (!Keyboard::ControlKey())
        return false;
    auto self = shared_from_this(); // the yields may let the window close
    auto root = New<MenuItem>();
    std::array<Ref<MenuItem>, 20> items;
    // Keeps each of the 20 items so the chosen one can be matched by identity, not by its text.
    for (int n = 1; n <= 20; ++n) {
        auto item = New<MenuItem>();
        item->SetText(QStringLiteral("Level %1").arg(n));
        root->Append(item);
        items[static_cast<std::size_t>(n - 1)] = item;
        Thread::Yield();
    }
    Ref<MenuItem> chosen = root->PopUp();
    if (!chosen)
        return false;
    // myLevel is set one below the pick because NextLevel adds one first. Choosing Level 5 sets 4,
    // and the label then shows 5 plus 16 per completed cycle. Closed() is checked because the
    // popup and the yields may let the window close.
    for (int n = 1; n <= 20; ++n) {
        if (chosen == items[static_cast<std::size_t>(n - 1)] && !Closed()) {
            Module1::myLevel = n - 1;
            NextLevel();
        }
        Thread::Yield();
    }
    return false;
}

// Each tick tries a respawn, and only a successful one redraws the spare ships.
void Window1::Timer2_Action() {
    if (GameHud::RespawnShip())
        UpdateLives();
}

// Once the window is closed, no respawn is tried and nothing is redrawn.
bool Window1::RespawnStrandedShip() {
    if (Closed() || !GameHud::RespawnStrandedShip(Timer2))
        return false;
    UpdateLives();
    return true;
}

// --- new game ---

void Window1::NewGame() {
    // StartFresh comes first, since it clears mStars and the global lists that the steps below
    // fill again.
    GameScene::StartFresh(mStars, StaticText2, StaticText4);

    View.Camera()->Position().Z = 50;

    const double fieldZ = GameScene::MakeShip(true);

    // All ten exhaust puffs start at the ship's position and go into both myShipEmmissions and the
    // view.
    for (int i = 0; i < 10; ++i) {
        auto puff = New<cShipEmmissions>();
        puff->Constructor();
        const Vector3D& shipAt = Module1::mShip->mObject3D->Position();
        puff->Position().X = shipAt.X;
        puff->Position().Y = shipAt.Y;
        puff->Position().Z = shipAt.Z;
        myShipEmmissions.Append(puff);
        View.Objects()->Append(puff);
        Thread::Yield();
    }

    Module1::mTopBar = New<TopBarClass>();
    Module1::mTopBar->Constructor();
    Object3D& bar = *Module1::mTopBar->mObject3D;
    bar.AddShapePicture(Bar1(), 1.0, -1);
    bar.AddShapePicture(Bar2(), 1.0, -1);
    bar.Position().Z = fieldZ;
    bar.Position().Y = 120;
    bar.Visible(true);

    GameScene::MakeStarField(mStars, View, fieldZ);
    GameScene::MakeMotherShip(fieldZ);

    // These three are appended after the puffs and the stars, so they come last in the view's
    // object list.
    View.Objects()->Append(Module1::mShip->mObject3D);
    View.Objects()->Append(Module1::mTopBar->mObject3D);
    View.Objects()->Append(Module1::mMotherShip->mObject3D);

    // On a window's first game myGameEngine is still null here. Level 1's row has no extra, so
    // ApplyLevelExtra does not reach the engine.
    UpdateLives();
    NextLevel();
    // NextLevel leaves the game paused only for a cut scene that will play. Level 1 has none, and
    // play is set unpaused before the engine starts.
    Module1::isPaused = false;

    myGameEngine = New<GameThread>();
    myGameEngine->Priority = 10;
    myGameEngine->Run();
}

// Starts the next cycle. The mothership gets back its starting Y and scale, and the top bar hidden
// on level 10 shows again. With myLevel at 0 and gamecompletedcount one higher, NextLevel enters
// level 1: in the second cycle it releases at 85 - 35 = 50 and shows as 17.
void Window1::ResetGame() {
    Object3D& mother = *Module1::mMotherShip->mObject3D;
    mother.Visible(true);
    mother.Position().Y = 160;
    mother.Scale(0.06);
    Module1::mTopBar->mObject3D->Visible(true);
    Module1::myLevel = 0;
    Module1::gamecompletedcount += 1;
    NextLevel();
}

// --- level step ---

void Window1::NextLevel() {
    auto self = shared_from_this(); // the formation yields; the window may close meanwhile
    // The game stays paused while the level is set up, and the last line decides the real value.
    Module1::isPaused = true;
    Module1::mEnemiesSent = 0;
    Module1::myLevel += 1;
    const int32_t cycles = Module1::gamecompletedcount;
    StaticText2.SetText(QString::number(ShownLevel(Module1::myLevel, cycles)));
    bool resume = true;

    // Levels past 17 have no row. The counter and the label still advance, but the quota, interval
    // and camera stay as they were.
    if (const LevelRow* row = FindLevelRow(Module1::myLevel)) {
        // Level 17 keeps level 16's quota of 9999 and its interval of 180 - 40 x cycles.
        if (!row->keepsRelease) {
            Module1::myReleaseMaxCount = row->quota;
            Module1::myreleaseRate = ReleaseInterval(*row, cycles);
        }
        ApplyLevelExtra(row->extra);
        if (const int32_t scene = SceneFor(*row, cycles)) {
            showcutscene(scene);
            // Paused only when the scene will really play: with no life left the request is
            // refused, and a game left paused then would wait for a Pause the player never
            // knows to give.
            if (ShowThisCutScene == scene && Timer1.Mode() == 1)
                resume = false;
        }
    }
    Module1::isPaused = !resume;
}

void Window1::ApplyLevelExtra(LevelExtra extra) {
    Object3D& camera = *View.Camera();
    switch (extra) {
    case LevelExtra::None:
        break;
    // The rocking extras come in a pair. Level 3 zeroes rockingcount, and level 4 rolls the camera
    // by its negation, so rocking that gathered 0.3 is rolled back by -0.3.
    case LevelExtra::StartRocking:
        myGameEngine->rockingcount = 0.0;
        break;
    case LevelExtra::UndoRocking:
        myGameEngine->rockingcount = -myGameEngine->rockingcount;
        camera.Roll(myGameEngine->rockingcount);
        View.Update();
        break;
    // Level 6 saves the camera Z, and level 7 undoes the steps in reverse order: forward 250,
    // restore Z, then pitch back 1.2.
    case LevelExtra::TiltCamera:
        camera.Pitch(-1.2);
        oldcameraZ = camera.Position().Z;
        camera.Position().Z = Module1::mShip->mObject3D->Position().Z - 10;
        camera.MoveForward(-250);
        break;
    case LevelExtra::ReturnCamera:
        camera.MoveForward(250);
        camera.Position().Z = oldcameraZ;
        camera.Pitch(1.2);
        break;
    case LevelExtra::HideTopBar:
        Module1::mTopBar->mObject3D->Visible(false);
        break;
    case LevelExtra::InvaderFormation:
        // Makes an 8 by 4 grid of invaders, 20 units apart, to the right of and below the
        // mothership at its depth. The first stands at mother X+20, Y-20 and the last at X+160,
        // Y-80.
        for (int i = 1; i <= 8; ++i) {
            for (int j = 1; j <= 4; ++j) {
                auto invader = New<EnemyShipClass>();
                invader->Constructor(11);
                const Vector3D& mother = Module1::mMotherShip->mObject3D->Position();
                Vector3D& at = invader->mObject3D->Position();
                at.X = mother.X + 20 * i;
                at.Y = mother.Y - 20 * j;
                at.Z = mother.Z;
                myGameEngine->mEnemyShips.Append(invader);
                View.Objects()->Append(invader->mObject3D);
                Thread::Yield();
            }
            Thread::Yield();
        }
        break;
    case LevelExtra::StartBob:
        myGameEngine->ShakerRotateCount = 0;
        break;
    case LevelExtra::MiniBosses:
        // Lowers the camera by the bob count gathered since level 14. Then it places three
        // mini-bosses at X -150, 0 and 150, Y 90, each worth 2500.
        camera.Position().Y -= myGameEngine->ShakerRotateCount;
        for (double x : {-150.0, 0.0, 150.0}) {
            auto boss = New<EnemyShipClass>();
            boss->Constructor(113);
            Vector3D& at = boss->mObject3D->Position();
            at.X = x;
            at.Y = 90;
            at.Z = Module1::mMotherShip->mObject3D->Position().Z;
            boss->Worth = 2500;
            myGameEngine->mEnemyShips.Append(boss);
            View.Objects()->Append(boss->mObject3D);
        }
        Module1::miniBossCount = 3;
        break;
    case LevelExtra::BossSetUp: {
        MotherShipClass& boss = *Module1::mMotherShip;
        Object3D& object = *boss.mObject3D;
        boss.HitCount = 125;
        object.Position().X = 0;
        object.Position().Y = 100;
        object.Scale(0.08);
        // The bounds come from scale 0.08 and are taken again after View.Update. Raising the scale
        // afterwards leaves that box as it was.
        object.Bounds(object.ComputeBounds(1));
        View.Update();
        object.Bounds(object.ComputeBounds(1));
        // Drawn larger than the box the bullets test.
        object.Scale(0.12);
        break;
    }
    case LevelExtra::Victory:
        // Negates the count and shifts the camera X by it, undoing the shake's drift before the
        // shake is switched off.
        myGameEngine->ShakerRotateCount = -myGameEngine->ShakerRotateCount;
        camera.Position().X += myGameEngine->ShakerRotateCount;
        myGameEngine->doEndGameShake = false;
        break;
    }
}
