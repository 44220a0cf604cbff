/*
 * Builds the help page, a black window holding text, twelve small 3D views and seven bonus icons,
 * and keeps the ten enemy models turning. The constructor creates the controls, adding the enemy
 * views and the bonus icon and label arrays in code, and binds the handlers and a timer.
 * Event_Open centres the window, then builds or clones a model for each view and hands it to
 * Present, which appends it to objs, so each model's index follows the order of presentation. Each
 * timer tick turns objs 0 to 9 and redraws their views, so it relies on Event_Open having filled
 * objs first.
 */
#include "dialogs/frmHelp2.h"

#include "assets/Assets.h"
#include "core/Module1.h"
#include "platform/app/Desktop.h"
#include "platform/graphics/Graphics.h"
#include "platform/scene/Group3D.h"
#include "platform/scene/Object3D.h"
#include "platform/threads/Thread.h"

using namespace platform;

namespace {

// Placement stays default because Event_Open centres the window on the main screen itself; the
// black background matches the views' sky colour.
WindowLayout Layout() {
    WindowLayout layout;
    layout.title = QStringLiteral("Korvane Help");
    layout.frame = Frame::MovableModal;
    layout.width = 739;
    layout.height = 490;
    layout.closeBox = false;
    layout.placement = Placement::Default; // Event_Open centres it
    layout.backColor = Qt::black;
    return layout;
}

// Every view gets the same lens and lighting, so the models differ on screen only by their own
// scale and pose.
ViewSettings Lens() {
    return {.hither = 5,
            .yon = 5000,
            .fieldOfView = 50,
            .skyColor = Qt::black,
            .ambientLight = 100,
            .ambientColor = Qt::white,
            .floodLight = 90,
            .floodColor = Qt::white};
}

// White, centred System text for the black background; multiline only where the text is meant to
// wrap.
StaticTextStyle WhiteText(const QString& text, bool multiline = false) {
    return {.text = text,
            .font = {.name = QStringLiteral("System"), .size = 12},
            .textColor = Qt::white,
            .align = TextAlign::Center,
            .multiline = multiline};
}

// Names follow the order of the icons in the strip, so name i sits beside icon i.
const char* const kBonusNames[frmHelp2::kBonusRows] = {
    "Bonus Life",   "1000 Bonus Points", "Shields",      "Shielded Rotate",
    "Bullet Array", "Bullet Shield",     "Bullet Stream"};

// Two columns of five enemy views, 62 pixels apart.
ControlLayout EnemyViewPlace(int i) {
    // Example: i = 7 falls in the second column (left 221) and third row, with top 147 + 62 × 2 =
    // 271; rows are 50 high, which leaves a 12 pixel gap.
    return {.left = i < 5 ? 5 : 221, .top = 147 + 62 * (i % 5), .width = 50, .height = 50};
}

// The name beside enemy view i.
ControlLayout EnemyCaptionPlace(int i) {
    // Same rows as EnemyViewPlace, set 55 pixels right of the view in the first column and 54 in
    // the second.
    return {.left = i < 5 ? 60 : 275, .top = 147 + 62 * (i % 5), .width = 150, .height = 50};
}

// Centring on the main screen truncates the half toward zero.
int CentredOn(int screenSize, int windowSize) {
    // Example: a screen of 1081 and a window of 490 give 295.5, kept as 295; a window 11 wider
    // than the screen gives -5.5, kept as -5.
    return static_cast<int>((screenSize - windowSize) / 2.0);
}

} // namespace

// Members are built in header order, and View is declared before StaticText2, so the array already
// exists when AddEnemyViews runs inside StaticText2's initialiser.
frmHelp2::frmHelp2()
    : Window(Layout()), mView(*this, {.left = 5, .top = 5, .width = 200, .height = 100}, Lens()),
      StaticText1(
          *this, {.left = 5, .top = 105, .width = 200, .height = 30},
          WhiteText(QStringLiteral("The Mother Ship:\nReleases ships and drops bombs."), true)),
      sView(*this, {.left = 210, .top = 5, .width = 90, .height = 90}, Lens()),
      StaticText12(*this, {.left = 307, .top = 13, .width = 115, .height = 80},
                   WhiteText(QStringLiteral("Use the arrow keys or W, A, S and D to control "
                                            "your ship. Press the space bar to fire."),
                             true)),
      StaticText13(*this, {.left = 210, .top = 105, .width = 212, .height = 48},
                   WhiteText(QStringLiteral("To use the bonuses that you collect, press 1, 2 "
                                            "or 3 to activate the desired bonus."),
                             true)),
      // The views are made here so that the controls keep their order of creation.
      StaticText2(AddEnemyViews(), EnemyCaptionPlace(0),
                  WhiteText(QStringLiteral("Zigs and Zags"))),
      StaticText3(*this, EnemyCaptionPlace(1), WhiteText(QStringLiteral("The Plunger"))),
      StaticText4(*this, EnemyCaptionPlace(2), WhiteText(QStringLiteral("Drops da Bomb"))),
      StaticText5(*this, EnemyCaptionPlace(3), WhiteText(QStringLiteral("Shake, Rattle and Roll"))),
      StaticText6(*this, EnemyCaptionPlace(4), WhiteText(QStringLiteral("Beware the Belt"))),
      StaticText7(*this, EnemyCaptionPlace(5),
                  WhiteText(QStringLiteral("Can really take a punch"))),
      StaticText8(*this, EnemyCaptionPlace(6), WhiteText(QStringLiteral("Space Junk"))),
      StaticText9(*this, EnemyCaptionPlace(7), WhiteText(QStringLiteral("Unidentified"))),
      StaticText10(*this, EnemyCaptionPlace(8), WhiteText(QStringLiteral("The Invaders"))),
      StaticText11(*this, EnemyCaptionPlace(9), WhiteText(QStringLiteral("Spikes"))),
      PushButton1(*this, {.left = 330, .top = 457, .width = 69, .height = 22},
                  {.caption = QStringLiteral("Close"), .isDefault = true, .isCancel = true}) {
    // Row i sits 55 pixels below row i - 1, starting from top 38, so the last row (i = 6) starts
    // at 368; the icon and its name share that top.
    for (int i = 0; i < kBonusRows; ++i) {
        const int top = 38 + 55 * i;
        Canvas100.Add(
            *this,
            ControlLayout{.left = 463, .top = top, .width = kBonusCell, .height = kBonusCell});
        StaticText100.Add(*this, ControlLayout{.left = 519, .top = top, .width = 200, .height = 50},
                          WhiteText(QString::fromLatin1(kBonusNames[i])));
    }

    // Index i is captured by value, so each view's handler knows which view opened.
    for (int i = 0; i < kEnemyViews; ++i)
        View(i).OnOpen = [this, i] { View_Open(i); };
    mView.OnOpen = [this] { mView_Open(); };
    // The press is taken only so that its release reaches the handler.
    sView.OnMouseDown = [](int, int) { return true; };
    // A click on the player's ship view puts its camera at Z 50, the position the other views take
    // when they open.
    sView.OnMouseUp = [this](int x, int y) { sView_MouseUp(x, y); };
    // Each icon canvas paints its own slice of the strip, chosen by the captured index.
    for (int i = 0; i < kBonusRows; ++i)
        Canvas100(i).OnPaint = [this, i](Graphics& g) { Canvas100_Paint(i, g); };
    PushButton1.OnAction = [this] { PushButton1_Action(); };

    // Registered with the window before it is configured; its handler expects objs to be filled
    // already by Event_Open.
    AddTimer(Timer1);
    Timer1.OnAction = [this] { Timer1_Action(); };
    Timer1.SetPeriod(10);
    Timer1.SetMode(2);
}

// Runs while StaticText2 is being initialised; adding views 0 to 9 in order makes View(i) match
// EnemyViewPlace(i) and the caption beside it.
Window& frmHelp2::AddEnemyViews() {
    for (int i = 0; i < kEnemyViews; ++i)
        View.Add(*this, EnemyViewPlace(i), Lens());
    return *this;
}

void frmHelp2::View_Open(int index) {
    // Every enemy view gets the same camera distance, so their sizes differ only by the scale each
    // model gets in Event_Open.
    View(index).Camera()->Position().Z = 50;
}

void frmHelp2::mView_Open() {
    mView.Camera()->Position().Z = 50;
}

void frmHelp2::sView_MouseUp(int, int) {
    sView.Camera()->Position().Z = 50;
}

void frmHelp2::PushButton1_Action() {
    Close();
}

void frmHelp2::Canvas100_Paint(int index, Graphics& g) {
    // Copies a kBonusCell square out of the strip, starting kBonusCell × index pixels in; for
    // example, index 3 takes the square from 150 to 200.
    g.DrawPicture(HelpBonusesRow(), 0, 0, kBonusCell, kBonusCell, kBonusCell * index, 0, kBonusCell,
                  kBonusCell);
}

void frmHelp2::Present(const Ref<Object3D>& model, platform::View& view) {
    // objs takes the model first, so objs indices follow the call order: the ten enemies, then the
    // mothership, then the ship.
    objs.Append(model);
    view.Objects()->Append(model);
    // Drawn once here; only the enemy views are redrawn later, by the timer.
    view.Update();
}

void frmHelp2::Event_Open() {
    // Screen 0 is taken as the main screen; top and left are each centred separately.
    const ScreenInfo screen = Screen(0);
    SetTop(CentredOn(screen.Height, Height()));
    SetLeft(CentredOn(screen.Width, Width()));

    // Turns model text into a new Object3D; used for the one enemy without a template and for the
    // mothership and ship.
    auto fromText = [](const QString& text) {
        auto model = New<Object3D>();
        model->AddShapeFromString(text);
        return model;
    };
    struct Enemy {
        const Ref<Object3D>* enemyTemplate; // null: the model text below
        double scale;
    };
    // Order matters: entry i goes to View(i) and objs(i), beside caption i.
    const Enemy enemies[kEnemyViews] = {
        {nullptr, 0.2},
        {&Module1::pll2Enemy, 0.2},
        {&Module1::pll4Enemy, 0.2},
        {&Module1::pll5Enemy, 0.2},
        {&Module1::plroidMesh, 0.2},
        {&Module1::plShip, 0.8},
        {&Module1::plfxdebrismetal03, 0.2},
        {&Module1::plUFO, 0.3},
        {&Module1::plenemy, 0.15},
        {&Module1::plSpikes, 0.2},
    };
    for (int i = 0; i < kEnemyViews; ++i) {
        const Enemy& enemy = enemies[i];
        // Templates are cloned, so each view gets its own model to scale and turn; entry 0 has no
        // template and is built from its model text.
        Ref<Object3D> model =
            enemy.enemyTemplate ? (*enemy.enemyTemplate)->Clone() : fromText(Starwars());
        model->Scale(enemy.scale);
        // Only the entry cloned from plShip is pitched, matched by the template's address in the
        // table.
        if (enemy.enemyTemplate == &Module1::plShip)
            model->Pitch(1.57);
        Present(model, View(i));
    }

    // Presented after the ten enemies, so it becomes objs(10) and the ship becomes objs(11).
    Ref<Object3D> motherShip = fromText(stealthwing());
    motherShip->Scale(0.05);
    motherShip->RenderBackFaces(true);
    motherShip->Pitch(-0.75);
    Present(motherShip, mView);

    // sView's camera stays where a new view puts it, so the ship moves away from it instead.
    Ref<Object3D> ship = fromText(fighter());
    ship->Scale(0.2);
    ship->Position().Z = ship->Position().Z - 200;
    ship->RenderBackFaces(true);
    Present(ship, sView);
}

void frmHelp2::Timer1_Action() {
    for (int i = 0; i < kEnemyViews; ++i) {
        // Only objs 0 to 9, the enemies, turn; the mothership and ship stay still. Yield lets
        // other threads run between models.
        objs(i)->Yaw(kSpinStep);
        Thread::Yield();
    }
    for (int i = 0; i < kEnemyViews; ++i) {
        // Views are redrawn only after every model has turned, so each tick shows every enemy
        // advanced by the same kSpinStep.
        View(i).Update();
        Thread::Yield();
    }
}
