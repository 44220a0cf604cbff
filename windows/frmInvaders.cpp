/*
 * Runs the invader game's window. The constructor builds the heads-up band, the bonus slots and
 * the 3D view. On opening, the window registers itself, installs the game-over scene hook and
 * starts a new game. NewGame sets up the ship, star field and mother ship, creates the
 * InvaderThread and calls NextLevel, which lays an eight-by-four grid of invaders into both the
 * thread's enemy list and the view. The score is kept as the score label's text, so AddToScore and
 * GameOver read it back as a number. Module1's shared flags, isPaused and GameOver above all,
 * carry state between this window, the game thread and the other windows.
 */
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
#include "windows/GameHud.h"
#include "windows/GameScene.h"
#include "windows/Window1.h"

#include <QMetaObject>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>

using namespace platform;

namespace {

// Sixteen picker entries, the same count the level label adds for each completed game.
constexpr int LevelItems = 16;
// The one scene number that passes the no-lives guard in showcutscene.
constexpr int32_t GameOverScene = 100;
constexpr int32_t InvaderCode = 11;
// Eight columns by four rows gives thirty-two invaders per level, twenty units apart.
constexpr int GridColumns = 8;
constexpr int GridRows = 4;
constexpr double GridSpacing = 20;

// Index 0 is "Level 1", so a list index is one less than the level it names.
QStringList LevelNames() {
    QStringList names;
    for (int n = 1; n <= LevelItems; ++n)
        names << QStringLiteral("Level %1").arg(n);
    return names;
}

// Saturates instead of wrapping: 2147483648 becomes 2147483647, and a very negative release rate
// stops at the int32 minimum.
int32_t Clamped(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void Yield() {
    Thread::Yield();
}

} // namespace

// --- the window ---

frmInvaders::frmInvaders()
    : Window(GameHud::GameWindowLayout()), PagePanel1(*this, GameHud::BandArea, 2, 0),
      StaticText2(*this, GameHud::LevelNumber, GameHud::BigNumber(QStringLiteral("1"))),
      StaticText4(*this, GameHud::ScoreNumber, GameHud::BigNumber(QStringLiteral("0"))),
      Canvas1(*this, GameHud::SpareShipsArea),
      PopupMenu1(*this, {.left = 6, .top = 5, .width = 80, .height = 20, .visible = false},
                 {.items = LevelNames(),
                  .listIndex = 0,
                  .font = {.name = QStringLiteral("System"), .size = 12}}),
      StaticText1(*this, GameHud::SlotCaption(0), GameHud::Caption(QStringLiteral("1"), true)),
      StaticText3(*this, GameHud::SlotCaption(1), GameHud::Caption(QStringLiteral("2"), true)),
      StaticText5(*this, GameHud::SlotCaption(2), GameHud::Caption(QStringLiteral("3"), true)),
      StaticText6(*this, GameHud::ScoreCaption, GameHud::Caption(QStringLiteral("Score"), false)),
      StaticText7(*this, GameHud::LevelCaption, GameHud::Caption(QStringLiteral("Level"), false)),
      // The slots are made here so that the controls keep their order of creation.
      View(MakeBonusSlots(), GameHud::PlayArea, GameHud::PlayViewSettings()) {
    // Puts the nine heads-up controls and the bonus slot canvases onto the band panel.
    GameHud::PlaceOnBand(PagePanel1,
                         {&StaticText2, &StaticText4, &Canvas1, &PopupMenu1, &StaticText1,
                          &StaticText3, &StaticText5, &StaticText6, &StaticText7},
                         Canvas2);
    // The picker sits over the "Level" caption; it stays above it when shown.
    if (PopupMenu1.Widget())
        PopupMenu1.Widget()->raise();

    Canvas1.OnPaint = [this](Graphics& g) { Canvas1_Paint(g); };
    PopupMenu1.OnChange = [this] { PopupMenu1_Change(); };
    // Each bonus slot canvas paints through GameHud by its own index.
    for (int i = 0; i < Canvas2.Count(); ++i)
        Canvas2(i).OnPaint = [this, i](Graphics& g) { Canvas2_Paint(i, g); };

    // The respawn timer gets a four-second period but is left in mode 0 here; RespawnStrandedShip
    // hands it to GameHud.
    AddTimer(Timer2);
    Timer2.SetPeriod(4000);
    Timer2.SetMode(0);
    Timer2.OnAction = [this] { Timer2_Action(); };

    AddMenuHandler(QStringLiteral("mnuPause"), [this] { return _mnuPause_Action(); });
    AddMenuHandler(QStringLiteral("mnuMainMenu"), [this] { return _mnuMainMenu_Action(); });
}

// Unregisters on destruction as well as in Event_Close, covering a window destroyed without
// closing.
frmInvaders::~frmInvaders() {
    Game::UnregisterInvaderGameWindow(this);
}

Window& frmInvaders::MakeBonusSlots() {
    return GameHud::AddBonusSlots(*this, Canvas2);
}

// --- heads-up display ---

void frmInvaders::Event_Paint(Graphics& g) {
    GameHud::PaintBand(g);
}

// Rebuilds the spare-ships picture from the current lives, then repaints Canvas1 so Canvas1_Paint
// draws it.
void frmInvaders::UpdateLives() {
    myLivesPict = GameHud::SpareShipsPicture(Module1::mylives);
    Canvas1.Refresh();
}

// Draws nothing until UpdateLives has made a picture.
void frmInvaders::Canvas1_Paint(Graphics& g) {
    if (myLivesPict)
        g.DrawPicture(myLivesPict, 0, 0);
}

void frmInvaders::Canvas2_Paint(int index, Graphics& g) {
    GameHud::PaintBonusSlot(index, g);
}

void frmInvaders::AddToScore(int32_t points) {
    // Label "120" plus 50 points gives 170.
    double sum = Val(StaticText4.Text()) + points;
    // A label that does not hold a sane score starts again from what fits.
    if (!std::isfinite(sum))
        sum = points;
    // Keeps the cast to long long in range; 2e15 is written as 1000000000000000.
    sum = std::clamp(sum, -1e15, 1e15);
    StaticText4.SetText(Str(static_cast<long long>(sum)));
}

// --- window events ---

void frmInvaders::Event_Open() {
    GameHud::CentreOnScreen(*this);
    Show();
    View.Refresh();
    GameHud::PublishView(*this, View);

    // The three slot captions start hidden.
    for (Control* caption :
         std::initializer_list<Control*>{&StaticText1, &StaticText3, &StaticText5})
        caption->SetVisible(false);
    for (Control* label :
         std::initializer_list<Control*>{&StaticText2, &StaticText4, &StaticText6, &StaticText7})
        label->Refresh();

    Game::RegisterInvaderGameWindow(this);
    // The last game window to open owns the game-over scene; each one reaches only itself.
    Effects::SetGameOverScene([](bool invaderGame) {
        // True reaches only an open invader window and false only an open Window1; if neither is
        // open, no scene plays.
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
    GameHud::MarkGameDown();
    Game::UnregisterInvaderGameWindow(this);
    // Only this window's view: another game window may have published its own meanwhile.
    if (Module1::GlobalView.Get() == &View)
        Module1::GlobalView = nullptr;
}

// Keys "1" to "3" use bonus queue slots 1 to 3; every key, matched or not, returns true.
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
    // Both shortcuts need the control key; each click returns false either way.
    if (!Keyboard::ControlKey())
        return false;
    // The top-right corner toggles the level picker.
    if (y < 35 && x > 500)
        PopupMenu1.SetVisible(!PopupMenu1.Visible());
    // The bottom-right corner adds three spare ships; its y range never overlaps the picker's.
    if (y > 400 && x > 500) {
        Module1::mylives += 3;
        UpdateLives();
    }
    return false;
}

// Picking index 4 ("Level 5") sets myLevel to 4, and NextLevel's increment makes it 5.
void frmInvaders::PopupMenu1_Change() {
    Module1::myLevel = PopupMenu1.ListIndex();
    NextLevel();
    PopupMenu1.SetVisible(false);
}

// --- commands and respawn ---

bool frmInvaders::_mnuPause_Action() {
    return GameHud::TogglePause();
}

bool frmInvaders::_mnuMainMenu_Action() {
    return GameHud::ReturnToMainMenu(*this);
}

void frmInvaders::Timer2_Action() {
    if (GameHud::RespawnShip())
        UpdateLives();
}

// A closed window refuses, so a late call leaves its lives display alone.
bool frmInvaders::RespawnStrandedShip() {
    if (Closed() || !GameHud::RespawnStrandedShip(Timer2))
        return false;
    UpdateLives();
    return true;
}

// --- new game ---

void frmInvaders::NewGame() {
    GameScene::StartFresh(mStars, StaticText2, StaticText4);

    View.Camera()->Position().Z = 50;

    // MakeShip returns the depth at which the star field and mother ship are then placed.
    const double fieldZ = GameScene::MakeShip(false);
    GameScene::MakeStarField(mStars, View, fieldZ);
    GameScene::MakeMotherShip(fieldZ);

    View.Objects()->Append(Module1::mShip->mObject3D);
    View.Objects()->Append(Module1::mMotherShip->mObject3D);

    // Made before the first level step, which puts the first grid into its enemy list.
    myGameEngine = New<InvaderThread>();
    myGameEngine->Priority = 10;
    UpdateLives();
    NextLevel();
    // NextLevel yields while it builds the grid; a window closed in the meantime never starts its
    // engine.
    if (Closed())
        return;
    Module1::isPaused = false;
    myGameEngine->Run();
}

// --- level step ---

void frmInvaders::NextLevel() {
    auto self = shared_from_this(); // the grid yields; the window may close meanwhile
    // isPaused stays true through the grid's yields and is cleared only after the last invader is
    // placed.
    Module1::isPaused = true;
    Module1::mEnemiesSent = 0;
    Module1::myLevel = Clamped(int64_t(Module1::myLevel) + 1);
    const int64_t level = Module1::myLevel;
    // Level 3 after one completed game shows 19.
    StaticText2.SetText(QString::number(level + 16 * int64_t(Module1::gamecompletedcount)));
    // Level 1 gives 200 and level 16 gives 125, falling by 5 per level.
    Module1::myreleaseRate = Clamped(205 - 5 * level);
    Module1::myReleaseMaxCount = 7;

    // Invaders sit at X 20 to 160 and 20 to 80 units below the mother ship, at its depth.
    for (int i = 1; i <= GridColumns; ++i) {
        for (int j = 1; j <= GridRows; ++j) {
            // The break leaves only the row loop; the column loop still yields once per column.
            if (!myGameEngine || !Module1::mMotherShip)
                break;
            auto invader = New<EnemyShipClass>();
            invader->Constructor(InvaderCode);
            const Vector3D& from = Module1::mMotherShip->mObject3D->Position();
            Vector3D& at = invader->mObject3D->Position();
            at.X = GridSpacing * i;
            at.Y = from.Y - GridSpacing * j;
            at.Z = from.Z;
            // Each invader goes into both the engine's list and the view's objects.
            myGameEngine->mEnemyShips.Append(invader);
            View.Objects()->Append(invader->mObject3D);
            // Yields after every invader so other fibers run while the grid is built.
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
    // Same guard as Window1: with no ship left, only the game-over scene plays.
    if (Module1::mylives < 1 && n != GameOverScene)
        return;
    // Off the game thread, the scene plays at once.
    if (!Thread::InFiber()) {
        PlayScene(n);
        return;
    }
    // The game thread opens no window: the scene starts from the event loop at its next turn,
    // and the thread goes on without waiting for it.
    std::weak_ptr<Window> weak = weak_from_this();
    // Queued against Content(), so Qt runs the call at a later event-loop turn on that object's
    // thread.
    QMetaObject::invokeMethod(
        Content(),
        [weak, n] {
            // The weak pointer lets the queued call skip a window that was destroyed or closed
            // before its turn.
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
    // Compares as a double: a label of "5000" over a high score of 4000 stores and saves 5000,
    // while an equal score saves nothing.
    if (Module1::InvaderHighScore < score) {
        Module1::InvaderHighScore = ToInt32(score);
        Module1::SaveHighScores();
    }
    Module1::isPaused = false;
    // The main menu is shown before this window closes.
    Windows::Get<frmMain>()->Show();
    Close();
}
