/*
 * Builds and runs the main menu scene. Event_Open places the backdrop, the star field, one demo
 * enemy and the letters A, P and Q in the view. Timer2, the frame tick, moves the stars, animates
 * the demo ship and steps the intro in DoSplashAnim until oAniDone is set. Only after that do
 * mouse picks in the view act. Hovering starts Timers 3 to 6, which animate the object under the
 * pointer. The check box stores the arrival-movie choice.
 */
#include "frontend/frmMain.h"

#include "assets/Assets.h"
#include "core/App.h"
#include "core/MenuBar1.h"
#include "core/Module1.h"
#include "core/Services.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmHelp2.h"
#include "dialogs/frmHighScores.h"
#include "dialogs/frmPrefs.h"
#include "frontend/frmCutScene2.h"
#include "frontend/frmMacDebug.h"
#include "objects/EnemyShipClass.h"
#include "objects/ShipObject.h"
#include "platform/app/Application.h"
#include "platform/app/Desktop.h"
#include "platform/app/Windows.h"
#include "platform/input/Clock.h"
#include "platform/input/Random.h"
#include "platform/scene/Group3D.h"
#include "platform/scene/Object3D.h"
#include "platform/sound/Sound.h"
#include "platform/threads/Thread.h"

#include <cmath>

using platform::New;
using platform::Object3D;
using platform::Ref;

namespace {

constexpr int kWidth = 500;
// The 400-pixel height leaves the rows from 375 down free for the movie box and its label below
// the 375-row view.
constexpr int kHeight = 400;

platform::WindowLayout Layout() {
    platform::WindowLayout layout;
    layout.title = QStringLiteral("Korvane");
    layout.width = kWidth;
    layout.height = kHeight;
    layout.placement = platform::Placement::MainScreen;
    layout.backColor = Qt::black;
    layout.menuBar = MenuBar1::Instance();
    return layout;
}

// Places a control in the strip from y 380 to 400 under the view, locked to the window's bottom
// edge instead of its top.
platform::ControlLayout BelowTheView(int left, int width) {
    return {.left = left,
            .top = 380,
            .width = width,
            .height = 20,
            .lockTop = false,
            .lockBottom = true};
}

platform::TextFont SystemFont() {
    return {.name = QStringLiteral("System"), .size = 12};
}

platform::StaticTextStyle LabelStyle() {
    platform::StaticTextStyle style;
    style.text = QStringLiteral("Play Opening Movie");
    style.font = SystemFont();
    style.textColor = Qt::white;
    return style;
}

platform::ViewSettings ViewLayout() {
    return {.hither = 0,
            .yon = 5000,
            .fieldOfView = 30,
            .skyColor = Qt::black,
            .ambientLight = 100,
            .ambientColor = Qt::white,
            .floodLight = 100,
            .floodColor = Qt::white};
}

void LayoutTimer(platform::Window& window, platform::Timer& timer, std::function<void()> action) {
    window.AddTimer(timer);
    timer.SetPeriod(1);
    timer.OnAction = std::move(action);
}

int Draw(int lo, int hi) {
    return Module1::r->InRange(lo, hi);
}

// A new object of one shape from model text, showing its back faces.
Ref<Object3D> ModelObject(const QString& text) {
    auto object = New<Object3D>();
    object->AddShapeFromString(text, -1);
    object->RenderBackFaces(true);
    return object;
}

struct LetterRow {
    QString (*model)();
    double yChange;
    bool rolledOver; // a half roll more turns P and Q the right way round; A is symmetric
};

} // namespace

frmMain::frmMain()
    : Window(Layout()), CheckBox1(*this, BelowTheView(20, 20), {.font = SystemFont()}),
      StaticText1(*this, BelowTheView(46, 151), LabelStyle()),
      view(
          *this,
          {.left = 0, .top = 0, .width = 500, .height = 375, .lockRight = true, .lockBottom = true},
          ViewLayout()) {
    CheckBox1.OnAction = [this] { CheckBox1_Action(); };
    StaticText1.OnMouseDown = [this](int x, int y) { return StaticText1_MouseDown(x, y); };
    StaticText1.OnMouseUp = [this](int x, int y) { StaticText1_MouseUp(x, y); };
    view.OnMouseDown = [this](int x, int y) { return view_MouseDown(x, y); };
    view.OnMouseMove = [this](int x, int y) { view_MouseMove(x, y); };

    LayoutTimer(*this, Timer3, [this] { Timer3_Action(); });
    LayoutTimer(*this, Timer4, [this] { Timer4_Action(); });
    // Only Timer2 gets a running mode here; Timers 3 to 6 get theirs from view_MouseMove.
    LayoutTimer(*this, Timer2, [this] { Timer2_Action(); });
    Timer2.SetMode(2);
    LayoutTimer(*this, Timer5, [this] { Timer5_Action(); });
    LayoutTimer(*this, Timer6, [this] { Timer6_Action(); });

    AddMenuHandler(QStringLiteral("mnuNewGame"), [this] { return _mnuNewGame_Action(); });
    AddMenuHandler(QStringLiteral("mnuAbout"), [this] { return _mnuAbout_Action(); });
    AddMenuHandler(QStringLiteral("mnuPrefs"), [this] { return _mnuPrefs_Action(); });
    AddMenuHandler(QStringLiteral("HelpHowtoPlay"), [this] { return _HelpHowtoPlay_Action(); });
    AddMenuHandler(QStringLiteral("mnuShowHighs"), [this] { return _mnuShowHighs_Action(); });
}

frmMain::~frmMain() = default;

void frmMain::Event_Open() {
    using namespace Module1;

    SetFullScreen(false);
    SetWidth(kWidth);
    SetHeight(kHeight);
    const platform::ScreenInfo screen = platform::Screen(0);
    // Centres the window on screen 0: on a 1024 by 768 screen it goes to left 262 and top 184.
    SetTop(static_cast<int>((screen.Height - kHeight) / 2.0));
    SetLeft(static_cast<int>((screen.Width - kWidth) / 2.0));

    oAniDone = false;
    isPaused = false;

    // With no music object yet, the loader is asked for 2; otherwise the current music is stopped,
    // and the opening theme loops only when background music is on.
    if (!mMusic) {
        if (Services::RunMusicLoader)
            Services::RunMusicLoader(2);
    } else {
        mMusic->Stop();
    }
    if (mOpening && UseBackgroundMusic)
        mOpening->PlayLooping();

    const bool playedBefore = App::Instance().PlayedBefore;
    // The box and its label show only to a player who has launched a game before; NewGame sets
    // PlayedBefore.
    CheckBox1.SetVisible(playedBefore);
    StaticText1.SetVisible(playedBefore);
    // Ticking the box raises its action, which stores the choice again.
    CheckBox1.SetValue(UseArrivalMovie);

    // The backdrop's 375 rows fill the view's height at depth 0.
    view.Camera()->Position().Z = 187.5 / std::tan(view.FieldOfView() * 0.0174532925 * 0.5);

    // With the 30 degree field of view the camera set above sits at 187.5 / tan(15°), about 699.8,
    // where 187.5 is half of the 375 rows.
    oBack = New<Object3D>();
    oBack->AddShapePicture(OpeningScreen2ps(), 0.1, -1);
    oBack->RenderBackFaces(true);
    view.Objects()->Append(oBack);

    // Scatters a star within ±200 on X and Y and 0 to 100 in depth, then shrinks it to a tenth.
    auto placeStar = [this](const Ref<Object3D>& star) {
        star->Position().X = Draw(-200, 200);
        star->Position().Y = Draw(-200, 200);
        star->Position().Z = Draw(0, 100);
        star->Scale(0.1);
    };
    // The template holds four shapes: three white stars and, at index 1, the blue-green bullet, so
    // a clone whose random shape is 1 shows the bullet.
    o = New<Object3D>();
    o->AddShapeFromString(WhiteStar());
    o->AddShapeFromString(BlueGreenBullet());
    o->AddShapeFromString(WhiteStar());
    o->AddShapeFromString(WhiteStar());
    placeStar(o);
    mStars.Append(o);
    view.Objects()->Append(o);
    mstarspeed.Append(Draw(5, 15));
    // Adds StarCount clones after the template, so mStars and mstarspeed both end with StarCount +
    // 1 entries, and Timer2 reads them by the same index.
    for (int32_t i = 1; i <= StarCount; ++i) {
        o = mStars(0)->Clone();
        placeStar(o);
        o->Shape(Draw(0, 3));
        mStars.Append(o);
        view.Objects()->Append(o);
        mstarspeed.Append(Draw(5, 15));
        platform::Thread::Yield();
    }

    // The enemy takes its depth from the ship.
    mShip = New<ShipObject>();
    mShip->Constructor();

    int32_t kind = 0;
    // kind starts at 0, which is not accepted, so at least one draw happens; drawing repeats until
    // 1, 4, 7, 8, 9 or 11 comes up.
    while (kind != 1 && kind != 4 && kind != 7 && kind != 8 && kind != 9 && kind != 11) {
        kind = Draw(1, 13);
        platform::Thread::Yield();
    }
    auto demo = New<EnemyShipClass>();
    demo->Constructor(kind);
    demo->mObject3D->Position().X = 0;
    demo->mObject3D->Position().Y = 100;
    demo->mObject3D->Position().Z = 50;
    demoShips.Append(demo);
    view.Objects()->Append(demo->mObject3D);

    // Each letter moves 175 right; A moves 25 up, P 25 down and Q 75 down. Their order 0, 1, 2 is
    // what view_MouseDown and Timer6 index by.
    const LetterRow letters[] = {{&f1a, 25, false}, {&f1p, -25, true}, {&f1q, -75, true}};
    for (const LetterRow& row : letters) {
        Ref<Object3D> letter = ModelObject(row.model());
        letter->Scale(0.01);
        letter->Position().X += 175;
        letter->Position().Y += row.yChange;
        letter->Position().Z = 50;
        letter->Pitch(1.57);
        letter->Pitch(3.14);
        if (row.rolledOver)
            letter->Roll(3.14);
        letter->Roll(-0.1);
        mLetters.Append(letter);
        view.Objects()->Append(letter);
    }

    view.Update();
}

void frmMain::Event_Close() {
    if (Module1::mOpening)
        Module1::mOpening->Stop();
}

bool frmMain::Event_KeyDown(const QString&) {
    return false;
}

// ---------------------------------------------------------------------------------------------
// Frame tick and intro

void frmMain::Timer2_Action() {
    // Each frame moves every star forward by its own speed. A star past kStarFarZ first gets a new
    // generator in Module1::r, then a depth from -250 to 0.
    for (int i = 0; i <= mStars.Ubound(); ++i) {
        const Ref<Object3D>& star = mStars(i);
        star->MoveForward(static_cast<double>(mstarspeed(i)));
        if (star->Position().Z > kStarFarZ) {
            Module1::r = New<platform::Random>();
            star->Position().Z = Draw(-250, 0);
        }
        platform::Thread::Yield();
    }
    for (int i = 0; i <= demoShips.Ubound(); ++i) {
        demoShips(i)->Animate();
        platform::Thread::Yield();
    }
    // The intro advances one step per frame until DoSplashAnim sets oAniDone; the view is redrawn
    // last, so every move of the frame shows together.
    if (!oAniDone)
        DoSplashAnim();
    view.Update();
}

void frmMain::DoSplashAnim() {
    switch (aniPhase) {
    case 0:
        // Each frame adds 0.2 to the backdrop's scale. At 10 it builds the fighter and its flame
        // and moves on to phase 1.
        oBack->Scale(oBack->Scale() + 0.2);
        if (oBack->Scale() >= 10) {
            aniPhase = 1;

            oGame = ModelObject(fighter());
            oGame->Scale(0.1);
            // The fighter ends 100 left of and 175 below where MoveForward leaves it. The flame is
            // then put 35 left of it and 100 above it, hidden until the pointer is over the
            // fighter.
            oGame->MoveForward(200);
            oGame->Position().X -= 100;
            oGame->Position().Y -= 175;
            view.Objects()->Append(oGame);

            oFlame = New<Object3D>();
            oFlame->AddShapePicture(flamecone(), 0.2, -1);
            oFlame->AddShapePicture(flamecone2(), 0.2, -1);
            oFlame->RenderBackFaces(true);
            oFlame->MoveForward(30);
            oFlame->Position().X = oGame->Position().X - 35;
            oFlame->Position().Y = oGame->Position().Y + 100;
            oFlame->Visible(false);
            view.Objects()->Append(oFlame);
        }
        break;
    case 1:
        // The fighter climbs 10 per frame. If it starts at Y -175, it passes -15 on the 17th frame
        // (at -5), which builds the cube and the invader and starts phase 2.
        oGame->Position().Y += 10;
        if (oGame->Position().Y > -15) {
            aniPhase = 2;

            oScore = ModelObject(highscorecube());
            oScore->Scale(0.05);
            oScore->MoveForward(50);
            oScore->Position().X = oGame->Position().X;
            oScore->Position().Y -= 10;
            oScore->Pitch(1.8);
            oScore->Yaw(-3.14);
            oScore->Roll(2.1);
            view.Objects()->Append(oScore);

            oInvaders = New<Object3D>();
            oInvaders->AddShapeFromString(spaceinvade1(), -1);
            oInvaders->AddShapeFromString(spaceinvade2(), -1);
            oInvaders->RenderBackFaces(true);
            oInvaders->Scale(0.08);
            oInvaders->MoveForward(20);
            oInvaders->Position().X = oGame->Position().X - 35;
            oInvaders->Position().Y -= 10;
            view.Objects()->Append(oInvaders);
        }
        break;
    case 2:
        // The cube grows 0.045 per frame from 0.05 and reaches 0.7 on the 15th frame (0.725). By
        // then it has moved 97.5 right, and the invader has dropped 97.5 and grown to 0.23; that
        // frame ends the intro.
        oScore->Scale(oScore->Scale() + 0.045);
        oScore->Position().X += 6.5;
        oInvaders->Scale(oInvaders->Scale() + 0.01);
        // o still refers to the last star built, so only that star rolls during this phase.
        o->Roll(0.1);
        oInvaders->Position().Y -= 6.5;
        if (oScore->Scale() >= 0.7)
            oAniDone = true;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Commands

bool frmMain::view_MouseDown(int x, int y) {
    // Picks do nothing until the intro is over, and every path returns false.
    if (!oAniDone)
        return false;
    const Ref<Object3D> picked = view.FindObject(x, y);
    if (!picked)
        return false;
    // The fighter launches the game and the cube opens the high scores modally. The invader sets
    // Mac3DDebug to 1, so frmMacDebug will show frmInvaders, and then the menu closes.
    if (picked == oGame)
        NewGame();
    if (picked == oScore)
        platform::Windows::Get<frmHighScores>()->ShowModal();
    if (picked == oInvaders) {
        Module1::Mac3DDebug = 1;
        platform::Windows::Get<frmMacDebug>()->Show();
        Close();
    }
    // Letter indexes follow the table in Event_Open: 0 (A) shows About, 1 (P) opens the
    // preferences and 2 (Q) quits.
    for (int i = 0; i <= mLetters.Ubound(); ++i) {
        platform::Thread::Yield();
        if (picked != mLetters(i))
            continue;
        if (i == 0)
            platform::Windows::Get<frmAbout>()->ShowModal();
        else if (i == 1)
            platform::Windows::Get<frmPrefs>(); // shows itself and stays open over the menu
        else if (i == 2)
            platform::Application::Quit();
    }
    return false;
}

void frmMain::NewGame() {
    // With the box ticked, the menu hides and the arrival movie plays modally; after it,
    // PlayedBefore is written as "1" under Game.
    if (CheckBox1.Value()) {
        Hide();
        Ref<frmCutScene2> movie = platform::Windows::Get<frmCutScene2>();
        movie->PlayMovie(0);
        movie->ShowModal();
        // A quit while the movie played has closed the menu: nothing more to launch.
        if (Closed())
            return;
        try {
            App::Instance().myINI->SetPreference(
                QStringLiteral("Game"), QStringLiteral("PlayedBefore"), QStringLiteral("1"));
        } catch (const std::exception&) {
            // Unwritable preferences: the movie plays again next time, and the game still starts
            // (the menu is hidden by now, so stopping here would leave nothing on screen).
        }
    }
    // Set in memory whether or not the movie ran, so the box and its label show the next time the
    // menu opens.
    App::Instance().PlayedBefore = true;
    // 0 makes frmMacDebug show Window1; the menu closes once that black window is up.
    Module1::Mac3DDebug = 0;
    platform::Windows::Get<frmMacDebug>()->Show();
    Close();
}

void frmMain::CheckBox1_Action() {
    // The choice takes effect in Module1 at once and is then written as "1" or "0" under
    // Game/UseArrivalMovie.
    const bool value = CheckBox1.Value();
    Module1::UseArrivalMovie = value;
    try {
        App::Instance().myINI->SetPreference(QStringLiteral("Game"),
                                             QStringLiteral("UseArrivalMovie"),
                                             value ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const std::exception&) {
        // Unwritable preferences: the choice holds for this run only, without a message.
    }
}

bool frmMain::StaticText1_MouseDown(int, int) {
    return true;
}

void frmMain::StaticText1_MouseUp(int, int) {
    CheckBox1.SetValue(!CheckBox1.Value());
}

bool frmMain::_mnuNewGame_Action() {
    NewGame();
    return false;
}

bool frmMain::_mnuShowHighs_Action() {
    platform::Windows::Get<frmHighScores>()->ShowModal();
    return false;
}

bool frmMain::_mnuPrefs_Action() {
    platform::Windows::Get<frmPrefs>()->ShowModal();
    return false;
}

bool frmMain::_HelpHowtoPlay_Action() {
    platform::Windows::Get<frmHelp2>()->ShowModal();
    return false;
}

bool frmMain::_mnuAbout_Action() {
    platform::Windows::Get<frmAbout>()->ShowModal();
    return false;
}

// ---------------------------------------------------------------------------------------------
// Hover effects

void frmMain::view_MouseMove(int x, int y) {
    // Nothing under the pointer stops all four hover timers and hides the flame; oFlame is tested
    // because it exists only after intro phase 0.
    const Ref<Object3D> under = view.FindObject(x, y);
    if (!under) {
        Timer3.SetMode(0);
        Timer4.SetMode(0);
        Timer5.SetMode(0);
        Timer6.SetMode(0);
        if (oFlame)
            oFlame->Visible(false);
        return;
    }

    if (under == oGame) {
        // A timer already in mode 2 is left alone, so its Ticks mark is not reset on every move
        // within the same object.
        if (Timer3.Mode() != 2) {
            oFlameCount = platform::Ticks();
            oFlame->Visible(true);
            Timer3.SetMode(2);
        }
    } else {
        if (oFlame)
            oFlame->Visible(false);
        Timer3.SetMode(0);
    }

    if (under == oScore) {
        if (Timer4.Mode() != 2)
            Timer4.SetMode(2);
    } else {
        Timer4.SetMode(0);
    }

    if (under == oInvaders) {
        if (Timer5.Mode() != 2) {
            oCount = platform::Ticks();
            Timer5.SetMode(2);
        }
    } else {
        Timer5.SetMode(0);
    }

    // Timer6 spins the letter at mLetterIndex, and it stops only when the pointer is on none of
    // the letters.
    bool onLetter = false;
    for (int i = 0; i <= mLetters.Ubound(); ++i) {
        if (under == mLetters(i)) {
            mLetterIndex = i;
            Timer6.SetMode(2);
            onLetter = true;
        }
        platform::Thread::Yield();
    }
    if (!onLetter)
        Timer6.SetMode(0);
}

void frmMain::Timer3_Action() {
    // Once more than 3 ticks have passed since the last change, the flame picture swaps and the
    // fighter bobs 0.75: up on shape 1, down on shape 0. Every two swaps leave it where it was.
    if (platform::Ticks() - oFlameCount > 3) {
        oFlameCount = platform::Ticks();
        if (oFlame->Shape() == 0) {
            oFlame->Shape(1);
            oGame->Position().Y += 0.75;
        } else {
            oFlame->Shape(0);
            oGame->Position().Y -= 0.75;
        }
    }
}

void frmMain::Timer4_Action() {
    oScore->Roll(0.02);
}

void frmMain::Timer5_Action() {
    // The invader flips between its two frames once more than 13 ticks have passed since the last
    // flip.
    if (platform::Ticks() - oCount > 13) {
        oCount = platform::Ticks();
        oInvaders->Shape(oInvaders->Shape() == 0 ? 1 : 0);
    }
}

void frmMain::Timer6_Action() {
    mLetters(mLetterIndex)->Roll(0.05);
}
