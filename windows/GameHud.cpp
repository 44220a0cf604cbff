/*
 * Holds the game window's fixed layout, text styles and view settings, plus helpers that paint and
 * drive the heads-up band: spare-ship icons, bonus slots and the star-sky strip. Most helpers read
 * or write shared game state in Module1 directly (the ship, lives, bonus picks, pause and game
 * flags), so their effects reach the rest of the game at once. PublishView runs once the window's
 * view exists; it exposes that view globally and marks the game up, while MarkGameDown clears that
 * flag and sets pause and game over. The respawn helpers move the ship's 3D object back to a fixed
 * start point while lives remain.
 */
#include "windows/GameHud.h"

#include "assets/Assets.h"
#include "core/MenuBar1.h"
#include "core/Module1.h"
#include "frontend/frmMain.h"
#include "objects/ShipObject.h"
#include "platform/app/Windows.h"
#include "platform/controls/PagePanel.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"
#include "platform/input/Clock.h"
#include "platform/input/Random.h"
#include "platform/scene/Object3D.h"
#include "windows/ScreenPlacement.h"

#include <array>
#include <memory>

using namespace platform;

namespace GameHud {

namespace {

// Where the spare-ship icons go for a life count, and whether the plus sign follows. The ship
// in play is not shown; a count below 2 shows nothing.
struct SpareShips {
    // Left edges of up to three icons; only the first `count` entries are used.
    std::array<int, 3> x;
    int count;
    bool plus;
};

// For example, 3 lives give two icons at x = 30 and 80; 7 lives give three icons plus the sign.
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

// Left edges of the three bonus slots, 52 px apart, shared by the captions and the canvases.
constexpr std::array<int, 3> SlotLefts = {348, 400, 452};

constexpr double RespawnX = 0;
constexpr double RespawnY = -160;
constexpr double ParkedX = 500; // from here on the ship is out of play

Object3D* ShipObject3D() {
    // Null when there is no ship or it has no 3D object.
    return Module1::mShip ? Module1::mShip->mObject3D.Get() : nullptr;
}

} // namespace

ControlLayout SlotCaption(int slot) {
    // at() throws std::out_of_range for any slot outside 0–2.
    return {
        .left = SlotLefts.at(static_cast<std::size_t>(slot)), .top = 5, .width = 50, .height = 20};
}

WindowLayout GameWindowLayout() {
    return {.title = QStringLiteral("Korvane"),
            .frame = Frame::Document,
            .width = 700,
            .height = 600,
            .closeBox = false,
            .visible = true,
            .fullScreen = false,
            .backColor = Qt::black,
            .menuBar = MenuBar1::Instance()};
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

ViewSettings PlayViewSettings() {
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

Window& AddBonusSlots(Window& owner, ControlArray<Canvas>& canvases) {
    // One canvas per slot, placed below its caption (captions span rows 5–25).
    for (int left : SlotLefts)
        canvases.Add(owner,
                     ControlLayout{.left = left, .top = 25, .width = SlotSize, .height = SlotSize});
    return owner;
}

void PlaceOnBand(PagePanel& band, std::initializer_list<Control*> controls,
                 const ControlArray<Canvas>& canvases) {
    // Every control and canvas goes on page 0 of the band.
    for (Control* control : controls)
        band.Place(*control, 0);
    for (int i = 0; i < canvases.Count(); ++i)
        band.Place(canvases(i), 0);
}

void PaintBand(Graphics& g) {
    Ref<Picture> sky = starsky();
    // Nothing is drawn if the sky picture is unavailable.
    if (!sky)
        return;
    // The top BandHeight rows of the sky are stretched across the band's full width.
    g.DrawPicture(sky, 0, 0, g.Width(), BandHeight, 0, 0, sky->Width(), BandHeight);
}

Ref<Picture> SpareShipsPicture(int32_t lives) {
    auto picture = New<Picture>(SpareShipsArea.width, SpareShipsArea.height, 32);
    picture->SetTransparent(1);
    Ref<Graphics> g = picture->Graphics();
    const SpareShips ships = SpareShipsFor(lives);
    const Ref<Picture> icon = ExtraShips();
    for (int i = 0; i < ships.count; ++i)
        g->DrawPicture(icon, ships.x[static_cast<std::size_t>(i)], 0);
    // A red cross with 2 px arms, centred at (154, 45), drawn after the third icon.
    if (ships.plus) {
        g->SetForeColor(QColor(0xFF, 0x00, 0x00));
        g->DrawLine(152, 45, 156, 45);
        g->DrawLine(154, 43, 154, 47);
    }
    return picture;
}

void PaintBonusSlot(int index, Graphics& g) {
    const int32_t kind = Module1::myBonusPicks(index);
    // Kind k picks the k-th SlotSize square of the bonus strip; kind 2 reads from x = SlotSize.
    if (kind > 0)
        g.DrawPicture(BonusesRow(), 0, 0, SlotSize, SlotSize, (kind - 1) * SlotSize, 0, SlotSize,
                      SlotSize);
    else
        g.DrawPicture(BonusesRow(), 0, 0);
}

void CentreOnScreen(Window& window) {
    // Leaves full screen first, then restores the 700 × 600 size of GameWindowLayout before
    // centring.
    window.SetFullScreen(false);
    window.SetWidth(700);
    window.SetHeight(600);
    CentreOnMainScreen(window);
}

void PublishView(Window& window, View& view) {
    // The view is a member: the shared reference keeps the whole window alive with it.
    Module1::GlobalView = Ref<View>(std::shared_ptr<View>(window.shared_from_this(), &view));
    BonusesRow()->SetTransparent(1);
    view.SetAmbientLight(Module1::myAmbientLight);
    Module1::GameIsUp = true;
}

void MarkGameDown() {
    Module1::isPaused = true;
    Module1::GameOver = true;
    Module1::GameIsUp = false;
}

bool RespawnShip() {
    Object3D* ship = ShipObject3D();
    // With no lives left or no ship object, the ship is not moved and false is returned.
    if (Module1::mylives < 1 || !ship)
        return false;
    ship->Position().X = RespawnX;
    ship->Position().Y = RespawnY;
    return true;
}

bool RespawnStrandedShip(const Timer& respawnTimer) {
    const Object3D* ship = ShipObject3D();
    // Acts only when the timer's mode is 0 and the ship sits at or beyond ParkedX.
    if (respawnTimer.Mode() != 0 || !ship || ship->Position().X < ParkedX)
        return false;
    return RespawnShip();
}

bool TogglePause() {
    Module1::isPaused = !Module1::isPaused;
    if (!Module1::isPaused)
        Module1::NextBonusTime = Ticks() + Module1::r->InRange(500, 2500);
    return false;
}

bool ReturnToMainMenu(Window& window) {
    // The menu comes first, so the program never is without a window.
    Windows::Get<frmMain>()->Show();
    window.Close();
    return false;
}

} // namespace GameHud
