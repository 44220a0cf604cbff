#include "windows/frmInvaders.h"

#include "assets/Assets.h"
#include "core/MenuBar1.h"
#include "core/Module1.h"
#include "effects/fxClass.h"
#include "frontend/frmCutScene.h"
#include "frontend/frmMain.h"
#include "game/InvaderThread.h"
#include "objects/BonusQueue.h"
#include "objects/EnemyShipClass.h"
#include "objects/MotherShipClass.h"
#include "objects/ShipObject.h"
#include "platform/app/Desktop.h"
#include "platform/app/MenuItem.h"
#include "platform/app/Windows.h"
#include "platform/errors/Dispatch.h"
#include "platform/errors/Numbers.h"
#include "platform/files/Strings.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"
#include "platform/input/Clock.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Random.h"
#include "platform/scene/Group3D.h"
#include "platform/scene/Object3D.h"
#include "platform/sound/Sound.h"
#include "platform/threads/Thread.h"
#include "windows/Window1.h"

#include <QMetaObject>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>

using namespace platform;

namespace {

constexpr int HudHeight = 80;
constexpr int SlotSize = 50;
constexpr int LevelItems = 16;
constexpr int32_t GameOverScene = 100;
constexpr int32_t InvaderCode = 11;
constexpr int GridColumns = 8;
constexpr int GridRows = 4;
constexpr double GridSpacing = 20;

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

QStringList LevelNames() {
    QStringList names;
    for (int n = 1; n <= LevelItems; ++n)
        names << QStringLiteral("Level %1").arg(n);
    return names;
}

int32_t Draw(int32_t lo, int32_t hi) {
    return Module1::r->InRange(lo, hi);
}

int32_t Clamped(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Where the spare-ship icons go for a life count, and whether the plus sign follows. The ship
// in play is not shown; a count below 2 shows nothing.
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

void Yield() {
    Thread::Yield();
}

} // namespace

// --- the level picker's button ---

PopupMenuButton::PopupMenuButton(Window& owner, const ControlLayout& layout,
                                 const QStringList& items, int listIndex)
    : StaticText(owner, layout,
                 {.text = items.value(listIndex),
                  .font = {.name = QStringLiteral("System"), .size = 12},
                  .textColor = Qt::black,
                  .backColor = Qt::lightGray,
                  .align = TextAlign::Left}),
      mItems(items), mListIndex(listIndex) {
    OnMouseDown = [this](int, int) { return PopUpItems(); };
}

void PopupMenuButton::SetListIndex(int index) {
    if (index < 0 || index >= mItems.size())
        return;
    mListIndex = index;
    SetText(mItems[index]);
}

void PopupMenuButton::Choose(int index) {
    if (index < 0 || index >= mItems.size())
        return;
    SetListIndex(index);
    if (OnChange)
        OnChange();
}

bool PopupMenuButton::PopUpItems() {
    auto root = New<MenuItem>();
    std::vector<Ref<MenuItem>> entries;
    for (const QString& text : mItems) {
        auto item = New<MenuItem>();
        item->SetText(text);
        root->Append(item);
        entries.push_back(item);
    }
    const Ref<MenuItem> chosen = root->PopUp();
    for (std::size_t i = 0; chosen && i < entries.size(); ++i) {
        if (entries[i] == chosen)
            Choose(static_cast<int>(i));
    }
    return false;
}

// --- the window ---

frmInvaders::frmInvaders()
    : Window(Layout()),
      PagePanel1(*this, {.left = 0, .top = 0, .width = 700, .height = HudHeight}, 2, 0),
      StaticText2(*this, {.left = 12, .top = 28, .width = 160, .height = 45},
                  BigNumber(QStringLiteral("1"))),
      StaticText4(*this, {.left = 180, .top = 28, .width = 160, .height = 40},
                  BigNumber(QStringLiteral("0"))),
      Canvas1(*this, {.left = 522, .top = 16, .width = 160, .height = 50}),
      PopupMenu1(*this, {.left = 6, .top = 5, .width = 80, .height = 20, .visible = false},
                 LevelNames(), 0),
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
    for (Control* hud : std::initializer_list<Control*>{&StaticText2, &StaticText4, &Canvas1,
                                                        &PopupMenu1, &StaticText1, &StaticText3,
                                                        &StaticText5, &StaticText6, &StaticText7})
        PagePanel1.Place(*hud, 0);
    for (int i = 0; i < Canvas2.Count(); ++i)
        PagePanel1.Place(Canvas2(i), 0);
    // The picker sits over the "Level" caption; it stays above it when shown.
    if (PopupMenu1.Widget())
        PopupMenu1.Widget()->raise();

    Canvas1.OnPaint = [this](Graphics& g) { Canvas1_Paint(g); };
    PopupMenu1.OnChange = [this] { PopupMenu1_Change(); };
    for (int i = 0; i < Canvas2.Count(); ++i)
        Canvas2(i).OnPaint = [this, i](Graphics& g) { Canvas2_Paint(i, g); };

    AddTimer(Timer2);
    Timer2.SetPeriod(4000);
    Timer2.SetMode(0);
    Timer2.OnAction = [this] { Timer2_Action(); };

    AddMenuHandler(QStringLiteral("mnuPause"), [this] { return _mnuPause_Action(); });
    AddMenuHandler(QStringLiteral("mnuMainMenu"), [this] { return _mnuMainMenu_Action(); });
}

frmInvaders::~frmInvaders() = default;

Window& frmInvaders::MakeBonusSlots() {
    for (int left : {348, 400, 452})
        Canvas2.Add(*this, ControlLayout{.left = left, .top = 25, .width = 50, .height = 50});
    return *this;
}

// --- heads-up display ---

void frmInvaders::Event_Paint(Graphics& g) {
    Ref<Picture> sky = starsky();
    if (!sky)
        return;
    g.DrawPicture(sky, 0, 0, g.Width(), HudHeight, 0, 0, sky->Width(), HudHeight);
}

void frmInvaders::UpdateLives() {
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

void frmInvaders::Canvas1_Paint(Graphics& g) {
    if (myLivesPict)
        g.DrawPicture(myLivesPict, 0, 0);
}

void frmInvaders::Canvas2_Paint(int index, Graphics& g) {
    const int32_t kind = Module1::myBonusPicks(index);
    if (kind > 0)
        g.DrawPicture(BonusesRow(), 0, 0, SlotSize, SlotSize, (kind - 1) * SlotSize, 0, SlotSize,
                      SlotSize);
    else
        g.DrawPicture(BonusesRow(), 0, 0);
}

void frmInvaders::AddToScore(int32_t points) {
    double sum = Val(StaticText4.Text()) + points;
    // A label that does not hold a sane score starts again from what fits.
    if (!std::isfinite(sum))
        sum = points;
    sum = std::clamp(sum, -1e15, 1e15);
    StaticText4.SetText(Str(static_cast<long long>(sum)));
}

// --- window events ---

void frmInvaders::Event_Open() {
    SetFullScreen(false);
    SetWidth(700);
    SetHeight(600);
    const ScreenInfo screen = Screen(0);
    SetTop(static_cast<int>((screen.Height - Height()) / 2.0));
    SetLeft(static_cast<int>((screen.Width - Width()) / 2.0));
    Show();
    View.Refresh();

    // The view is a member: the shared reference keeps the whole window alive with it.
    Module1::GlobalView = Ref<platform::View>(std::shared_ptr<platform::View>(
        std::static_pointer_cast<frmInvaders>(shared_from_this()), &View));
    BonusesRow()->SetTransparent(1);
    View.SetAmbientLight(Module1::myAmbientLight);
    Module1::GameIsUp = true;

    for (Control* caption :
         std::initializer_list<Control*>{&StaticText1, &StaticText3, &StaticText5})
        caption->SetVisible(false);
    for (Control* label :
         std::initializer_list<Control*>{&StaticText2, &StaticText4, &StaticText6, &StaticText7})
        label->Refresh();

    // The last game window to open owns the game-over scene; each one reaches only itself.
    Effects::SetGameOverScene([](bool invaderGame) {
        if (invaderGame) {
            if (Ref<frmInvaders> window = Windows::IfOpen<frmInvaders>())
                window->showcutscene(GameOverScene);
        } else if (Ref<Window1> window = Windows::IfOpen<Window1>()) {
            window->showcutscene(GameOverScene);
        }
    });
    NewGame();

    if (Module1::UseBackgroundMusic && Module1::mMusic)
        Module1::mMusic->PlayLooping();
}

void frmInvaders::Event_Close() {
    Module1::isPaused = true;
    Module1::GameOver = true;
    Module1::GameIsUp = false;
    // Only this window's view: another game window may have published its own meanwhile.
    if (Module1::GlobalView.Get() == &View)
        Module1::GlobalView = nullptr;
}

bool frmInvaders::Event_KeyDown(const QString& key) {
    static const std::array<QString, 3> slotKeys = {QStringLiteral("1"), QStringLiteral("2"),
                                                    QStringLiteral("3")};
    for (std::size_t i = 0; i < slotKeys.size(); ++i) {
        if (key == slotKeys[i])
            Module1::UseBonusQueue(static_cast<int32_t>(i + 1));
    }
    return true;
}

bool frmInvaders::Event_MouseDown(int x, int y) {
    if (!Keyboard::ControlKey())
        return false;
    if (y < 35 && x > 500)
        PopupMenu1.SetVisible(!PopupMenu1.Visible());
    if (y > 400 && x > 500) {
        Module1::mylives += 3;
        UpdateLives();
    }
    return false;
}

void frmInvaders::PopupMenu1_Change() {
    Module1::myLevel = PopupMenu1.ListIndex();
    NextLevel();
    PopupMenu1.SetVisible(false);
}

// --- commands and respawn ---

bool frmInvaders::_mnuPause_Action() {
    Module1::isPaused = !Module1::isPaused;
    if (!Module1::isPaused)
        Module1::NextBonusTime = Ticks() + Draw(500, 2500);
    return false;
}

bool frmInvaders::_mnuMainMenu_Action() {
    // The menu comes first, so the program never is without a window.
    Windows::Get<frmMain>()->Show();
    Close();
    return false;
}

void frmInvaders::Timer2_Action() {
    if (Module1::mylives > 0 && Module1::mShip && Module1::mShip->mObject3D) {
        Vector3D& at = Module1::mShip->mObject3D->Position();
        at.X = 0;
        at.Y = -160;
        UpdateLives();
    }
}

// --- new game ---

void frmInvaders::NewGame() {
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
    shipObject.Scale(0.04);
    shipObject.Yaw(3.14);
    shipObject.MoveForward(150);
    shipObject.Pitch(-1.57);
    shipObject.MoveForward(-155);
    shipObject.RenderBackFaces(true);
    shipObject.Roll(3.14);
    shipObject.Pitch(1.57);
    const double fieldZ = shipObject.Position().Z;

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
        Yield();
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
    View.Objects()->Append(Module1::mMotherShip->mObject3D);

    // Made before the first level step, which puts the first grid into its enemy list.
    myGameEngine = New<InvaderThread>();
    myGameEngine->Priority = 10;
    UpdateLives();
    NextLevel();
    if (Closed())
        return;
    Module1::isPaused = false;
    myGameEngine->Run();
}

// --- level step ---

void frmInvaders::NextLevel() {
    auto self = shared_from_this(); // the grid yields; the window may close meanwhile
    Module1::isPaused = true;
    Module1::mEnemiesSent = 0;
    Module1::myLevel = Clamped(int64_t(Module1::myLevel) + 1);
    const int64_t level = Module1::myLevel;
    StaticText2.SetText(QString::number(level + 16 * int64_t(Module1::gamecompletedcount)));
    Module1::myreleaseRate = Clamped(205 - 5 * level);
    Module1::myReleaseMaxCount = 7;

    for (int i = 1; i <= GridColumns; ++i) {
        for (int j = 1; j <= GridRows; ++j) {
            if (!myGameEngine || !Module1::mMotherShip)
                break;
            auto invader = New<EnemyShipClass>();
            invader->Constructor(InvaderCode);
            const Vector3D& from = Module1::mMotherShip->mObject3D->Position();
            Vector3D& at = invader->mObject3D->Position();
            at.X = GridSpacing * i;
            at.Y = from.Y - GridSpacing * j;
            at.Z = from.Z;
            myGameEngine->mEnemyShips.Append(invader);
            View.Objects()->Append(invader->mObject3D);
            Yield();
            // A closed window's game is over: its flags stay as the close left them.
            if (Closed())
                return;
        }
        Yield();
        if (Closed())
            return;
    }
    Module1::isPaused = false;
}

// --- cut scene and game over ---

void frmInvaders::showcutscene(int32_t n) {
    if (Module1::mylives < 1 && n != GameOverScene)
        return;
    if (!Thread::InFiber()) {
        PlayScene(n);
        return;
    }
    // The game thread opens no window: the scene starts from the event loop at its next turn,
    // and the thread goes on without waiting for it.
    std::weak_ptr<Window> weak = weak_from_this();
    QMetaObject::invokeMethod(
        Content(),
        [weak, n] {
            Dispatch([&] {
                const std::shared_ptr<Window> window = weak.lock();
                if (window && !window->Closed())
                    PlayScene(n);
            });
        },
        Qt::QueuedConnection);
}

void frmInvaders::PlayScene(int32_t n) {
    Windows::Get<frmCutScene>()->PlayMovie(n);
}

void frmInvaders::GameOver() {
    Module1::GameOver = true;
    const double score = Val(StaticText4.Text());
    if (Module1::InvaderHighScore < score) {
        Module1::InvaderHighScore = ToInt32(score);
        Module1::SaveHighScores();
    }
    Module1::isPaused = false;
    Windows::Get<frmMain>()->Show();
    Close();
}
