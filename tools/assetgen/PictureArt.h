#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include <cstdint>

class QPainter;

// The game's look in 2D: the craft, the bonus icons and the space around them, shared by the
// pictures and the movies so that a thing looks the same everywhere.
namespace assetgen {

// Bonus kinds 1-7: one colour each on cube, icon and bullet.
QColor BonusColour(int kind);

// The player's fighter seen from above, nose along `heading` (radians, 0 = up the picture),
// `length` px from nose to tail.
void DrawFighterTop(QPainter& painter, QPointF centre, double length, double heading = 0.0,
                    double engineGlow = 1.0);

// The mothership, a violet flying wing seen from below and ahead, `width` px from tip to tip;
// `lights` in [0, 1] pulses its hot-pink lights.
void DrawMothership(QPainter& painter, QPointF centre, double width, double lights = 1.0);

// Enemy craft, each about `size` px across, as the play field shows them.
void DrawDiver(QPainter& painter, QPointF centre, double size, double bank = 0.0);
void DrawInvader(QPainter& painter, QPointF centre, double size, int frame);
void DrawSpikeBall(QPainter& painter, QPointF centre, double size, double spin);
void DrawSeeker(QPainter& painter, QPointF centre, double size, double heading);
void DrawRock(QPainter& painter, QPointF centre, double size, double spin, std::uint32_t seed);
void DrawSaucer(QPainter& painter, QPointF centre, double size, double spin);

// A 50 × 50 bonus icon for kinds 1-7 in `cell`; kind 0 is the empty slot's dim outline.
void DrawBonusIcon(QPainter& painter, QRectF cell, int kind);

// A lit planet with an atmosphere rim; `light` is the direction the sun shines from.
void DrawPlanet(QPainter& painter, QPointF centre, double radius, QColor surface, QColor band,
                QColor atmosphere, QPointF light, std::uint32_t seed);

// Faint stars over `area`, placed by `seed`.
void DrawStars(QPainter& painter, QRectF area, int count, std::uint32_t seed,
               double brightness = 1.0);

// A deep-space backdrop: near-black navy with violet and teal nebula wisps.
QImage SpaceBackdrop(int width, int height, std::uint32_t seed, double nebula = 1.0);

// A soft round glow, additive-looking over dark space.
void DrawGlow(QPainter& painter, QPointF centre, double radius, QColor colour);

} // namespace assetgen
