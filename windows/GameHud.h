#pragma once

#include "platform/app/Control.h"
#include "platform/app/Window.h"
#include "platform/controls/Canvas.h"
#include "platform/controls/ControlArray.h"
#include "platform/controls/StaticText.h"
#include "platform/errors/Ref.h"
#include "platform/gl/View.h"
#include "platform/timers/Timer.h"

#include <QString>

#include <cstdint>
#include <initializer_list>

namespace platform {
class Graphics;
class PagePanel;
class Picture;
} // namespace platform

// The heads-up display and the commands both game windows have: the band along the top with the
// level, the score, the spare ships and the three bonus slots, the play view below it, and Pause
// and Main Menu. Each window keeps the controls as its own members; these lay them out, draw
// them and carry out the commands.
namespace GameHud {

inline constexpr int BandHeight = 80;
inline constexpr int SlotSize = 50;

// Where the controls stand.
inline constexpr platform::ControlLayout BandArea{
    .left = 0, .top = 0, .width = 700, .height = BandHeight};
inline constexpr platform::ControlLayout LevelNumber{
    .left = 12, .top = 28, .width = 160, .height = 45};
inline constexpr platform::ControlLayout ScoreNumber{
    .left = 180, .top = 28, .width = 160, .height = 40};
inline constexpr platform::ControlLayout SpareShipsArea{
    .left = 522, .top = 16, .width = 160, .height = 50};
inline constexpr platform::ControlLayout LevelCaption{
    .left = 12, .top = 12, .width = 160, .height = 20};
inline constexpr platform::ControlLayout ScoreCaption{
    .left = 180, .top = 12, .width = 160, .height = 20};
// The number over bonus slot 0 to 2.
platform::ControlLayout SlotCaption(int slot);
inline constexpr platform::ControlLayout PlayArea{.left = 44,
                                                  .top = BandHeight,
                                                  .width = 613,
                                                  .height = 520,
                                                  .lockLeft = true,
                                                  .lockTop = true,
                                                  .lockRight = true,
                                                  .lockBottom = true};

platform::WindowLayout GameWindowLayout();
platform::StaticTextStyle BigNumber(const QString& text);
platform::StaticTextStyle Caption(const QString& text, bool bold);
platform::ViewSettings PlayViewSettings();

// Makes the three slot canvases; returns the owner so that it can stand in a member initialiser.
platform::Window& AddBonusSlots(platform::Window& owner,
                                platform::ControlArray<platform::Canvas>& canvases);
// Puts the band's controls and the slot canvases on the band's first page.
void PlaceOnBand(platform::PagePanel& band, std::initializer_list<platform::Control*> controls,
                 const platform::ControlArray<platform::Canvas>& canvases);

// The band's backdrop: the top of the star sky.
void PaintBand(platform::Graphics& g);
// The spare ships for a life count, drawn on a fresh transparent picture the size of the area.
platform::Ref<platform::Picture> SpareShipsPicture(int32_t lives);
// Slot 0 to 2: the cell of the bonus strip for the kind it holds, or the empty slot.
void PaintBonusSlot(int index, platform::Graphics& g);

// The window's size and place when it opens: windowed, centred on the main screen.
void CentreOnScreen(platform::Window& window);
// Makes the window's play view the game's view (the reference keeps the window alive) and marks
// the game as up.
void PublishView(platform::Window& window, platform::View& view);
// The flags a closing game window leaves: paused, over and down.
void MarkGameDown();

// The respawn timer's step: with lives left, the ship is put back in play where it starts (its
// depth kept). True when it was; the window then redraws its spare ships.
bool RespawnShip();
// Puts back a ship left parked out of play with lives left while the window's respawn timer is
// off: lives added after the timer found none, which nothing else would bring back. True when it
// did; the window then redraws its spare ships.
bool RespawnStrandedShip(const platform::Timer& respawnTimer);

// The commands; both report the command as not handled, as the windows always did.
bool TogglePause();
bool ReturnToMainMenu(platform::Window& window);

} // namespace GameHud
