#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QStringList>

#include <cstdint>
#include <vector>

class QPainter;

// Props shared by the cut scenes: moving stars, the titles, and explosions made of the game's
// own sprite frames.
namespace assetgen {

class StarField {
public:
    StarField(std::uint32_t seed, int count);

    // Stars rushing out of `centre` toward the viewer, `travel` depths on; `streak` stretches
    // them into lines.
    void DrawWarp(QPainter& painter, QPointF centre, double travel, double streak,
                  double brightness) const;
    // Stars sliding down the screen in three depth layers.
    void DrawScroll(QPainter& painter, double t, double speed, double brightness) const;

private:
    struct Star {
        double x, y, z, tint;
    };
    std::vector<Star> mStars;
};

// The sprite frames of a sheet as premultiplied images (colour, mask as alpha).
std::vector<QImage> SpriteFrames(const QImage& sheet);

// Draws frame `progress` (0..1) of a sprite sequence, centred, `size` px across, as light.
void DrawSprite(QPainter& painter, const std::vector<QImage>& frames, double progress,
                QPointF centre, double size, double turn = 0.0);

// An expanding ring of light.
void DrawShockwave(QPainter& painter, QPointF centre, double radius, double strength,
                   QColor colour);

// A bloom with rays: warp flashes and big blasts.
void DrawFlash(QPainter& painter, QPointF centre, double radius, double strength, QColor colour,
               double turn);

enum class TitleLook { Gold, Danger };

// Title lines centred on `centreY`, each line fitted to the frame, drawn once and then shown
// with an entry animation. The block letters stay at least 30 px off the bottom of the frame.
class TitleCard {
public:
    TitleCard(const QStringList& lines, double centreY, double capHeight,
              TitleLook look = TitleLook::Gold);
    // `appear` (0..1): grows in from a little larger and fades up.
    void Draw(QPainter& painter, double appear) const;

private:
    QImage mImage;
    QPointF mCentre;
};

// Darkens the frame by `amount` (0..1).
void Dim(QPainter& painter, double amount);

} // namespace assetgen
