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
#include "platform/app/Desktop.h"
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
#include "windows/LevelTable.h"

#include <array>
#include <initializer_list>
#include <memory>

using namespace platform;

namespace {

constexpr int HudHeight = 80;
constexpr int SlotSize = 50;
constexpr double RespawnX = 0;
constexpr double RespawnY = -160;
constexpr double ParkedX = 500; // from here on the ship is out of play

WindowLayout Layout() {
    WindowLayout layout;
    layout.title = QStringLiteral("Korvane");
    layout.frame = Frame::Document;
    layout.width = 700;
    layout.height = 600;
    layout.closeBox = false;
    layout.visible = true;
    layout.fullScreen = false;
    layout.backColor = Qt::black;
    layout.menuBar = MenuBar1::Instance();
    return layout;
}

StaticTextStyle BigNumber(const QString& text) {
    return {.text = text,
            .font = {.name = QStringLiteral("Arial"), .size = 36},
            .textColor = Qt::white,
            .align = TextAlign::Center};
}

StaticTextStyle Caption(const QString& text, bool bold) {
    return {.text = text,
            .font = {.name = QStringLiteral("System"), .size = 12, .bold = bold},
            .textColor = Qt::white,
            .align = TextAlign::Center};
}

ViewSettings GameViewSettings() {
    return {.hither = 5,
            .yon = 400,
            .fieldOfView = 90,
            .skyColor = Qt::black,
            .ambientLight = 80,
            .ambientColor = Qt::white,
            .floodLight = 100,
            .floodColor = Qt::white,
            .fog = false,
            .wireframe = false};
}

int32_t Draw(int32_t lo, int32_t hi) {
    return Module1::r->InRange(lo, hi);
}

// Where the spare-ship icons go for a life count, and whether the plus sign follows. The ship
// in play is not shown; a count below 0 shows nothing.
struct SpareShips {
    std::array<int, 3> x;
    int count;
    bool plus;
};

SpareShips SpareShipsFor(int32_t lives) {
    switch (lives) {
    case 2:
        return {{55, 0, 0}, 1, false};
    case 3:
        return {{30, 80, 0}, 2, false};
    case 4:
        return {{5, 55, 105}, 3, false};
    default:
        if (lives >= 5)
            return {{5, 55, 105}, 3, true};
        return {{0, 0, 0}, 0, false};
    }
}

} // namespace

Window1::Window1()
    : Window(Layout()),
      PagePanel1(*this, {.left = 0, .top = 0, .width = 700, .height = HudHeight}, 2, 0),
      StaticText2(*this, {.left = 12, .top = 28, .width = 160, .height = 45},
                  BigNumber(QStringLiteral("1"))),
      StaticText4(*this, {.left = 180, .top = 28, .width = 160, .height = 40},
                  BigNumber(QStringLiteral("0"))),
      Canvas1(*this, {.left = 522, .top = 16, .width = 160, .height = 50}),
      StaticText1(*this, {.left = 348, .top = 5, .width = 50, .height = 20},
                  Caption(QStringLiteral("1"), true)),
      StaticText3(*this, {.left = 400, .top = 5, .width = 50, .height = 20},
                  Caption(QStringLiteral("2"), true)),
      StaticText5(*this, {.left = 452, .top = 5, .width = 50, .height = 20},
                  Caption(QStringLiteral("3"), true)),
      StaticText6(*this, {.left = 180, .top = 12, .width = 160, .height = 20},
                  Caption(QStringLiteral("Score"), false)),
      StaticText7(*this, {.left = 12, .top = 12, .width = 160, .height = 20},
                  Caption(QStringLiteral("Level"), false)),
      // The slots are made here so that the controls keep their order of creation.
      View(MakeBonusSlots(),
           {.left = 44,
            .top = HudHeight,
            .width = 613,
            .height = 520,
            .lockLeft = true,
            .lockTop = true,
            .lockRight = true,
            .lockBottom = true},
           GameViewSettings()) {
    for (Control* hud :
         std::initializer_list<Control*>{&StaticText2, &StaticText4, &Canvas1, &StaticText1,
                                         &StaticText3, &StaticText5, &StaticText6, &StaticText7})
        PagePanel1.Place(*hud, 0);
    for (int i = 0; i < Canvas2.Count(); ++i)
        PagePanel1.Place(Canvas2(i), 0);

    Canvas1.OnPaint = [this](Graphics& g) { Canvas1_Paint(g); };
    StaticText6.OnMouseDown = [this](int x, int y) { return StaticText6_MouseDown(x, y); };
    StaticText7.OnMouseDown = [this](int x, int y) { return StaticText7_MouseDown(x, y); };
    for (int i = 0; i < Canvas2.Count(); ++i)
        Canvas2(i).OnPaint = [this, i](Graphics& g) { Canvas2_Paint(i, g); };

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

Window1::~Window1() {
    Game::UnregisterMainGameWindow(this);
}

Window& Window1::MakeBonusSlots() {
    for (int left : {348, 400, 452})
        Canvas2.Add(*this, ControlLayout{.left = left, .top = 25, .width = 50, .height = 50});
    return *this;
}

// --- heads-up display ---

void Window1::Event_Paint(Graphics& g) {
    Ref<Picture> sky = starsky();
    if (!sky)
        return;
    g.DrawPicture(sky, 0, 0, g.Width(), HudHeight, 0, 0, sky->Width(), HudHeight);
}

void Window1::UpdateLives() {
    myLivesPict = New<Picture>(160, 50, 32);
    myLivesPict->SetTransparent(1);
    Ref<Graphics> g = myLivesPict->Graphics();
    const SpareShips ships = SpareShipsFor(Module1::mylives);
    const Ref<Picture> icon = ExtraShips();
    for (int i = 0; i < ships.count; ++i)
        g->DrawPicture(icon, ships.x[static_cast<std::size_t>(i)], 0);
    if (ships.plus) {
        g->SetForeColor(QColor(0xFF, 0x00, 0x00));
        g->DrawLine(152, 45, 156, 45);
        g->DrawLine(154, 43, 154, 47);
    }
    Canvas1.Refresh();
}

void Window1::Canvas1_Paint(Graphics& g) {
    if (myLivesPict)
        g.DrawPicture(myLivesPict, 0, 0);
}

void Window1::Canvas2_Paint(int index, Graphics& g) {
    const int32_t kind = Module1::myBonusPicks(index);
    if (kind > 0)
        g.DrawPicture(BonusesRow(), 0, 0, SlotSize, SlotSize, (kind - 1) * SlotSize, 0, SlotSize,
                      SlotSize);
    else
        g.DrawPicture(BonusesRow(), 0, 0);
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
    SetFullScreen(false);
    SetWidth(700);
    SetHeight(600);
    const ScreenInfo screen = Screen(0);
    SetTop(static_cast<int>((screen.Height - Height()) / 2.0));
    SetLeft(static_cast<int>((screen.Width - Width()) / 2.0));

    // The view is a member: the shared reference keeps the whole window alive with it.
    Module1::GlobalView = Ref<platform::View>(std::shared_ptr<platform::View>(
        std::static_pointer_cast<Window1>(shared_from_this()), &View));
    BonusesRow()->SetTransparent(1);
    View.SetAmbientLight(Module1::myAmbientLight);
    Module1::GameIsUp = true;

    for (Control* label :
         std::initializer_list<Control*>{&StaticText1, &StaticText2, &StaticText3, &StaticText4,
                                         &StaticText5, &StaticText6, &StaticText7})
        label->Refresh();
    View.Refresh();
    View.Update();
    Application::DoEvents(-1);

    Game::RegisterMainGameWindow(this);
    Effects::SetGameOverScene([](bool invaderGame) {
        if (invaderGame)
            return;
        if (Ref<Window1> window = Windows::IfOpen<Window1>())
            window->showcutscene(100);
    });
    NewGame();

    if (Module1::UseBackgroundMusic && Module1::mMusic)
        Module1::mMusic->PlayLooping();
}

void Window1::Event_Close() {
    Module1::isPaused = true;
    Module1::GameOver = true;
    Module1::GameIsUp = false;
    Game::UnregisterMainGameWindow(this);
}

bool Window1::Event_KeyDown(const QString&) {
    // The game polls the keyboard; the window consumes nothing.
    return false;
}

// --- commands and respawn ---

bool Window1::_mnuPause_Action() {
    Module1::isPaused = !Module1::isPaused;
    if (!Module1::isPaused)
        Module1::NextBonusTime = Ticks() + Draw(500, 2500);
    return false;
}

bool Window1::_mnuMainMenu_Action() {
    // The menu comes first, so the program never is without a window.
    Windows::Get<frmMain>()->Show();
    Close();
    return false;
}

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
    for (int n = 1; n <= 20; ++n) {
        if (chosen == items[static_cast<std::size_t>(n - 1)] && !Closed()) {
            Module1::myLevel = n - 1;
            NextLevel();
        }
        Thread::Yield();
    }
    return false;
}

void Window1::PlaceShipForRespawn() {
    Vector3D& at = Module1::mShip->mObject3D->Position();
    at.X = RespawnX;
    at.Y = RespawnY;
    UpdateLives();
}

void Window1::Timer2_Action() {
    if (Module1::mylives > 0)
        PlaceShipForRespawn();
}

bool Window1::RespawnStrandedShip() {
    if (Closed() || Module1::mylives < 1 || Timer2.Mode() != 0 || !Module1::mShip ||
        !Module1::mShip->mObject3D || Module1::mShip->mObject3D->Position().X < ParkedX)
        return false;
    PlaceShipForRespawn();
    return true;
}

// --- new game ---

void Window1::NewGame() {
    Module1::mBulletExplode.Clear();
    Module1::mBullets.Clear();
    // Explosions of a game that was left go without their end steps.
    Module1::mFXArray.Clear();
    mStars.Clear();

    for (int i = 0; i <= 2; ++i)
        Module1::myBonusPicks(i) = 0;

    Module1::myLevel = 0;
    Module1::mylives = 3;
    Module1::NextBonusTime = Ticks() + 1200;
    Module1::mEnemiesSent = 0;
    Module1::GameOver = false;
    Module1::miniBossCount = 3;
    const int32_t now = Ticks();
    Module1::randomastroidcounter = now + Draw(2000, 3000);
    StaticText2.SetText(QStringLiteral("1"));
    StaticText4.SetText(QStringLiteral("0"));
    Module1::specialbulletcount = 0;
    Module1::gamecompletedcount = 0;

    View.Camera()->Position().Z = 50;

    Module1::mShip = New<ShipObject>();
    ShipObject& ship = *Module1::mShip;
    ship.Constructor();
    Object3D& shipObject = *ship.mObject3D;
    shipObject.AddShapeFromString(fighter(), -1);
    shipObject.AddShapeFromString(fightersheild(), -1);
    shipObject.AddShapeFromString(fightershieldred(), -1);
    shipObject.Scale(0.04);
    shipObject.Yaw(3.14);
    shipObject.MoveForward(150);
    shipObject.Pitch(-1.57);
    shipObject.MoveForward(-155);
    shipObject.RenderBackFaces(true);
    shipObject.Roll(3.14);
    shipObject.Pitch(1.57);
    const double fieldZ = shipObject.Position().Z;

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

    auto star = New<Object3D>();
    star->AddShapeFromString(WhiteStar(), -1);
    star->AddShapeFromString(BlueGreenBullet(), -1);
    star->AddShapeFromString(WhiteStar(), -1);
    star->AddShapeFromString(WhiteStar(), -1);
    star->Position().X = Draw(-400, 400);
    star->Position().Y = Draw(-400, 400);
    star->Position().Z = fieldZ - Draw(100, 150);
    star->Scale(0.1);
    mStars.Append(star);
    View.Objects()->Append(star);
    for (int i = 1; i <= Module1::StarCount; ++i) {
        Ref<Object3D> clone = mStars(0)->Clone();
        clone->Position().X = Draw(-400, 400);
        clone->Position().Y = Draw(-400, 400);
        clone->Position().Z = fieldZ - Draw(100, 150);
        clone->Scale(0.1);
        clone->Shape(Draw(0, 3));
        mStars.Append(clone);
        View.Objects()->Append(clone);
        Thread::Yield();
    }

    Module1::mMotherShip = New<MotherShipClass>();
    Module1::mMotherShip->Constructor();
    Object3D& mother = *Module1::mMotherShip->mObject3D;
    mother.AddShapeFromString(stealthwing(), -1);
    mother.AddShapeFromString(stealthwingb(), -1);
    mother.Scale(0.06);
    mother.Position().Z = fieldZ;
    mother.Position().X = Draw(-200, 200);
    mother.Position().Y = 160;
    mother.RenderBackFaces(true);
    mother.Pitch(-0.75);
    mother.Bounds(mother.ComputeBounds(1));

    View.Objects()->Append(Module1::mShip->mObject3D);
    View.Objects()->Append(Module1::mTopBar->mObject3D);
    View.Objects()->Append(Module1::mMotherShip->mObject3D);

    UpdateLives();
    NextLevel();
    Module1::isPaused = false;

    myGameEngine = New<GameThread>();
    myGameEngine->Priority = 10;
    myGameEngine->Run();
}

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
    Module1::isPaused = true;
    Module1::mEnemiesSent = 0;
    Module1::myLevel += 1;
    const int32_t cycles = Module1::gamecompletedcount;
    StaticText2.SetText(QString::number(ShownLevel(Module1::myLevel, cycles)));
    bool resume = true;

    if (const LevelRow* row = FindLevelRow(Module1::myLevel)) {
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
    case LevelExtra::StartRocking:
        myGameEngine->rockingcount = 0.0;
        break;
    case LevelExtra::UndoRocking:
        myGameEngine->rockingcount = -myGameEngine->rockingcount;
        camera.Roll(myGameEngine->rockingcount);
        View.Update();
        break;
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
        object.Bounds(object.ComputeBounds(1));
        View.Update();
        object.Bounds(object.ComputeBounds(1));
        // Drawn larger than the box the bullets test.
        object.Scale(0.12);
        break;
    }
    case LevelExtra::Victory:
        myGameEngine->ShakerRotateCount = -myGameEngine->ShakerRotateCount;
        camera.Position().X += myGameEngine->ShakerRotateCount;
        myGameEngine->doEndGameShake = false;
        break;
    }
}
