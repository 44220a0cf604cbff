/*
 * Renders the game's cut-scene movies, one per scene factory. Each factory builds its heavy props
 * (backdrop image, star field, title cards, fixed random layouts) once into shared pointers, and
 * returns a Scene whose draw lambda captures them and paints a single frame for a time in seconds.
 * Render calls that lambda for every frame on a black image, feeds each frame to a MovieWriter and
 * then encodes the movie. WriteMovies builds all scenes against one Props and runs one Render job
 * per scene through RunInParallel. The jobs hold references to the scenes, and some lambdas hold a
 * reference to props, so both must stay alive and unmoved while the jobs run.
 */
#include "tools/assetgen/Generators.h"

#include "tools/assetgen/MovieFfmpeg.h"
#include "tools/assetgen/MovieStage.h"
#include "tools/assetgen/PictureArt.h"
#include "tools/assetgen/PictureSprites.h"
#include "tools/assetgen/SynthRandom.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace assetgen {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kW = MovieWriter::kWidth;
constexpr double kH = MovieWriter::kHeight;
// Centre of the frame; the scenes that turn or scale the whole view pivot around it.
const QPointF kMiddle(kW / 2.0, kH / 2.0);

// 0 before `from`, 1 after `to`, linear between.
double Between(double t, double from, double to) {
    // For example, t = 2.5 between 2 and 3 gives 0.5, and t = 3.7 clamps to 1. The scenes use it
    // to turn clock time into a 0..1 stage progress.
    return Clamp01((t - from) / (to - from));
}
double Ease(double v) {
    // Gives the linear progress from Between the soft start and stop of SmoothStep, so moves and
    // growth don't snap on or off.
    return SmoothStep(0.0, 1.0, v);
}

// Everything the scenes share: the explosion frames are the game's own sprite sheets.
struct Props {
    // Built once in WriteMovies and shared by reference by every scene; each vector holds the
    // frames SpriteFrames cuts from one sheet.
    std::vector<QImage> fireball = SpriteFrames(FireballSheet());
    std::vector<QImage> metal = SpriteFrames(MetalBlastSheet());
    std::vector<QImage> wood = SpriteFrames(WoodBlastSheet());
    std::vector<QImage> smoke = SpriteFrames(FlameSmokeSheet());
    std::vector<QImage> rays = SpriteFrames(GodRaysSheet());
    std::vector<QImage> impact = SpriteFrames(BulletImpactSheet());
};

using Draw = std::function<void(QPainter&, double)>;

// `file` names both the finished movie and the writer's scratch work, `frames` is the length in
// frames, and `draw` paints one frame for a time in seconds.
struct Scene {
    const char* file;
    int frames;
    Draw draw;
};

// Backdrop drawn a little larger than the frame so that a turned or shaken view has no edges.
void Backdrop(QPainter& painter, const QImage& backdrop, double overscan = 1.0) {
    // The image is scaled about the frame centre, so with overscan 1.25 it is 25% larger each way
    // and 12.5% spills past every edge.
    const double w = kW * overscan;
    const double h = kH * overscan;
    painter.drawImage(QRectF(kMiddle.x() - w / 2, kMiddle.y() - h / 2, w, h), backdrop);
}

void Bolt(QPainter& painter, QPointF head, double length, QColor colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The gradient runs down from the head over `length`: white at the head, full colour a quarter
    // of the way, fully transparent at the tail.
    QLinearGradient trail(head, head + QPointF(0, length));
    trail.setColorAt(0.0, QColor(255, 255, 255));
    trail.setColorAt(0.25, colour);
    QColor clear = colour;
    clear.setAlpha(0);
    trail.setColorAt(1.0, clear);
    painter.setPen(QPen(QBrush(trail), 4.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(head, head + QPointF(0, length));
    painter.restore();
}

// Bits of hull tumbling away from a blast.
void Debris(QPainter& painter, QPointF origin, double age, int count, double spread,
            std::uint32_t seed, QColor light, QColor dark) {
    // Nothing exists before the blast, so negative ages draw no pieces.
    if (age <= 0.0)
        return;
    // A fixed seed makes every frame roll the same pieces in the same order, so each piece keeps
    // its direction, size and spin from frame to frame; the draws per piece must keep this order.
    SynthRandom random(seed);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Pieces stay fully visible until age 1.4 and fade out by age 2.4.
    painter.setOpacity(1.0 - Between(age, 1.4, 2.4));
    for (int i = 0; i < count; ++i) {
        const double a = random.Range(0, 2 * kPi);
        const double speed = spread * random.Range(0.35, 1.0);
        const double size = random.Range(4.0, 12.0);
        const double spin = random.Range(-6.0, 6.0);
        // Distance closes on `speed`: at age 1 a piece is 1 - e^-1.6, about 80%, of the way out.
        const double travel = speed * (1.0 - std::exp(-age * 1.6)); // slowing as it goes
        const QPointF at =
            origin + QPointF(std::cos(a), std::sin(a)) * travel + QPointF(0, 18.0 * age * age);
        painter.save();
        painter.translate(at);
        painter.rotate((spin * age + a) * 180.0 / kPi);
        painter.setPen(QPen(QColor(8, 8, 16), 1.0));
        // Every third piece (0, 3, 6, ...) uses the light colour, the rest the dark one.
        painter.setBrush(i % 3 == 0 ? light : dark);
        painter.drawPolygon(QPolygonF{{-size / 2, -size / 4},
                                      {size / 2, -size / 3},
                                      {size / 3, size / 4},
                                      {-size / 3, size / 3}});
        painter.restore();
    }
    painter.restore();
}

Scene Splash(const Props&) {
    auto backdrop = std::make_shared<QImage>(SpaceBackdrop(500, 375, 0x5A1Au, 0.8));
    auto stars = std::make_shared<StarField>(0x5A1B, 260);
    auto title = std::make_shared<TitleCard>(QStringList{QStringLiteral("KORVANE")}, 165, 74);
    return {"splash.mov", 120, [=](QPainter& p, double t) {
                Backdrop(p, *backdrop);
                Dim(p, 0.45 * (1.0 - Between(t, 2.0, 3.0)));
                // `rush` drives the stars deeper between 0.9 s and 2.2 s; `pass` is a bell peaking
                // at 1.6 s with width 0.35 that streaks them as the fighter goes by, e.g. streak
                // 2.9 at its peak.
                const double rush = SmoothStep(0.9, 2.2, t);
                const double pass = std::exp(-std::pow((t - 1.6) / 0.35, 2));
                stars->DrawWarp(p, QPointF(250, 175), 0.12 * t + 0.45 * rush, 0.4 + 2.5 * pass,
                                0.9);
                // The fighter climbs out of the depth and sweeps over the viewer.
                const double u = Between(t, 0.2, 1.9);
                // The fighter is drawn only while it is in flight, not before it starts or after
                // it leaves.
                if (u > 0.0 && u < 1.0) {
                    // Ghosts are drawn from the oldest to the current one, so the solid fighter
                    // lands on top; each ghost lags 0.018 of progress behind the one before.
                    for (int ghost = 3; ghost >= 0; --ghost) {
                        const double g = std::max(0.0, u - ghost * 0.018);
                        // The power 3.2 keeps the fighter small for most of the climb and then
                        // swells it from 16 to 656 px near the end.
                        const double length = 16.0 + 640.0 * std::pow(g, 3.2);
                        const QPointF at(250.0 + 26.0 * std::sin(g * 3.0),
                                         255.0 - 330.0 * std::pow(g, 2.4));
                        p.save();
                        // Ghost opacities fall off as 0.18, 0.09 and 0.06.
                        p.setOpacity(ghost == 0 ? 1.0 : 0.18 / ghost);
                        DrawFighterTop(p, at, length, 0.08 * std::sin(g * 5.0), 1.3);
                        p.restore();
                    }
                }
                const double appear = Between(t, 2.2, 3.1);
                // The flash peaks at 2.35 s, just as the title starts growing in.
                DrawFlash(p, QPointF(250, 165), 60.0 + 200.0 * appear,
                          std::exp(-std::pow((t - 2.35) / 0.25, 2)), QColor(255, 190, 90), t * 0.3);
                title->Draw(p, appear);
                if (appear > 0.0) {
                    // From 2.7 s to 3.4 s the rule under the title widens to 380 px at y = 224,
                    // bright in the middle and clear at both ends.
                    const double half = 190.0 * Ease(Between(t, 2.7, 3.4));
                    QLinearGradient rule(250 - half, 0, 250 + half, 0);
                    rule.setColorAt(0.0, QColor(64, 232, 255, 0));
                    rule.setColorAt(0.5, QColor(150, 245, 255, 240));
                    rule.setColorAt(1.0, QColor(64, 232, 255, 0));
                    p.fillRect(QRectF(250 - half, 224, half * 2, 3), rule);
                }
            }};
}

Scene AttackersArrive(const Props&) {
    auto backdrop = std::make_shared<QImage>(SpaceBackdrop(500, 375, 0xA77Au, 1.0));
    auto stars = std::make_shared<StarField>(0xA77B, 160);
    auto title = std::make_shared<TitleCard>(
        QStringList{QStringLiteral("THE ATTACKERS"), QStringLiteral("ARRIVE")}, 240, 44);
    return {"AttackersArrive.mov", 160, [=](QPainter& p, double t) {
                Backdrop(p, *backdrop);
                stars->DrawScroll(p, t, 8.0, 0.8);
                const QPointF gate(250, 118);
                // The gate flash rises between 0.3 s and 1.1 s and dies away between 1.2 s and 2.4
                // s.
                const double flash = SmoothStep(0.3, 1.1, t) * (1.0 - SmoothStep(1.2, 2.4, t));
                DrawFlash(p, gate, 80.0 + 170.0 * SmoothStep(0.3, 1.3, t), flash,
                          QColor(190, 120, 255), t * 0.4);
                // The mothership comes through between 1.0 s and 3.2 s, growing from 40 to 290 px
                // and sliding 24 px down, and fades in over its first 0.4 s.
                const double m = Between(t, 1.0, 3.2);
                if (m > 0.0) {
                    p.save();
                    p.setOpacity(Between(t, 1.0, 1.4));
                    DrawMothership(p, gate + QPointF(0, 24 * Ease(m)), 40.0 + 250.0 * Ease(m),
                                   0.5 + 0.5 * std::sin(t * 6.0));
                    p.restore();
                }
                // Attackers peel off the wing, left and right in turn, and dive at the viewer.
                for (int i = 0; i < 10; ++i) {
                    // One attacker leaves every 0.18 s from 2.4 s; each one's clock `s` starts at
                    // its own launch.
                    const double launch = 2.4 + i * 0.18;
                    const double s = t - launch;
                    if (s <= 0.0)
                        continue;
                    // Odd attackers go right and even ones go left.
                    const double side = i % 2 ? 1.0 : -1.0;
                    // Integer division pairs them: attackers 0 and 1 share angle 0.35, 2 and 3
                    // share 0.47, so each pair fans wider.
                    const double fan = 0.35 + 0.12 * (i / 2);
                    const QPointF at =
                        gate + QPointF(0, 30) +
                        QPointF(side * std::sin(fan) * 170.0 * s, 40.0 * s + 55.0 * s * s);
                    // Attackers more than 60 px below the frame are skipped.
                    if (at.y() > kH + 60)
                        continue;
                    const double size = 14.0 + 34.0 * s;
                    // Attackers 2, 5 and 8 are spike balls; the rest are divers.
                    if (i % 3 == 2)
                        DrawSpikeBall(p, at, size, t * 3.0 + i);
                    else
                        DrawDiver(p, at, size, side * 0.5 * std::sin(t * 4.0 + i));
                }
                // The title comes in from 4.0 s to 4.8 s, with the frame dimmed along with it.
                const double appear = Between(t, 4.0, 4.8);
                Dim(p, 0.45 * appear);
                title->Draw(p, appear);
            }};
}

Scene PulseAttack(const Props&) {
    auto backdrop = std::make_shared<QImage>(SpaceBackdrop(500, 375, 0x9015u, 0.9));
    auto stars = std::make_shared<StarField>(0x9016, 140);
    auto title = std::make_shared<TitleCard>(QStringList{QStringLiteral("PULSE ATTACK")}, 187, 56);
    return {"PulseAttack.mov", 90, [=](QPainter& p, double t) {
                p.save();
                p.translate(kMiddle);
                // The whole view rocks up to 5 degrees about the centre; the 1.25 overscan of the
                // backdrop keeps the corners covered.
                p.rotate(5.0 * std::sin(t * 2.4));
                p.translate(-kMiddle);
                Backdrop(p, *backdrop, 1.25);
                stars->DrawScroll(p, t, 140.0, 1.0);
                // Seven divers in a V, zig-zagging down in step with their pulsing engines.
                for (int i = 0; i < 7; ++i) {
                    // Rank 0 is the middle diver and rank 3 the outer ones; outer ranks sit 26 px
                    // higher per rank and lag in phase, which forms the V.
                    const int rank = std::abs(i - 3);
                    const double phase = t * 1.3 + rank * 0.12;
                    // A triangle wave between 0 and 2: phase 0 gives 0, 0.25 gives 1 and 0.5 gives
                    // 2, so x swings ±70 px around each diver's slot.
                    const double zig = 2.0 * std::abs(2.0 * (phase - std::floor(phase + 0.5)));
                    const double x = 250.0 + (i - 3) * 58.0 + (zig - 1.0) * 70.0;
                    const double y = -30.0 + 95.0 * t - rank * 26.0;
                    // The bank flips sign at the quarter and three-quarter points of each zig
                    // cycle.
                    const double bank = (std::fmod(phase + 0.25, 1.0) < 0.5 ? 1.0 : -1.0) * 0.6;
                    // The engine glow pulses between 0 and 1 at 18 rad/s, with each rank a little
                    // out of step.
                    const double pulse = 0.5 + 0.5 * std::sin(t * 18.0 - rank);
                    DrawGlow(p, QPointF(x, y - 18), 14.0 + 10.0 * pulse,
                             QColor(255, 140, 30, static_cast<int>(90 + 120 * pulse)));
                    DrawDiver(p, QPointF(x, y), 54.0, bank);
                }
                const QPointF player(250.0 + 60.0 * std::sin(t * 1.5), 330.0);
                // 24 shots are fired 0.15 s apart and each lives 0.8 s. Each x comes from the
                // player's position at firing time, so a bolt keeps the column it left from while
                // the player moves on.
                for (int k = 0; k < 24; ++k) {
                    const double fired = k * 0.15;
                    const double age = t - fired;
                    if (age < 0.0 || age > 0.8)
                        continue;
                    const double x = 250.0 + 60.0 * std::sin(fired * 1.5);
                    Bolt(p, QPointF(x, 300.0 - 480.0 * age), 22.0, QColor(80, 230, 255));
                }
                DrawFighterTop(p, player, 64, 0.0, 1.0);
                // The sway is undone here so the dimming and the title stay level.
                p.restore();
                const double appear = Between(t, 1.5, 2.2);
                Dim(p, 0.35 * appear);
                title->Draw(p, appear);
            }};
}

Scene Roids(const Props&) {
    auto backdrop = std::make_shared<QImage>(SpaceBackdrop(500, 375, 0x401Du, 0.8));
    auto stars = std::make_shared<StarField>(0x401E, 160);
    struct Rock {
        double x, offset, rate, drift, spin;
        std::uint32_t seed;
    };
    auto rocks = std::make_shared<std::vector<Rock>>();
    SynthRandom random(0x401F);
    // Twenty rocks are laid out once from a fixed seed, so every render gives the same field.
    for (int i = 0; i < 20; ++i)
        rocks->push_back({random.Range(-40.0, 540.0), random.Next(), random.Range(0.45, 0.7),
                          random.Range(-60.0, 60.0), random.Range(-3.0, 3.0),
                          static_cast<std::uint32_t>(0x4020 + i)});
    auto title =
        std::make_shared<TitleCard>(QStringList{QStringLiteral("ASTEROID STORM")}, 187, 56);
    return {"roids.mov", 90, [=](QPainter& p, double t) {
                p.save();
                p.translate(kMiddle);
                p.rotate(-16.0);
                p.scale(1.05, 1.05);
                p.translate(-kMiddle);
                Backdrop(p, *backdrop, 1.4);
                stars->DrawScroll(p, t, 260.0, 0.9);
                // Far rocks first: each falls toward the viewer and grows.
                std::vector<std::pair<double, const Rock*>> order;
                for (const Rock& r : *rocks) {
                    double phase = r.offset + t * r.rate;
                    // Only the fractional part is kept, so each rock loops: it falls through the
                    // frame and comes back small at the top, at 0.45 to 0.7 cycles per second.
                    phase -= std::floor(phase);
                    order.push_back({phase, &r});
                }
                // Sorting by phase draws the far, small rocks first and lets the nearer, larger
                // ones cover them.
                std::sort(order.begin(), order.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; });
                for (const auto& [phase, r] : order) {
                    const double size = 14.0 + 120.0 * phase * phase;
                    // x spreads away from the centre line as phase grows, for perspective, plus
                    // the rock's own drift; y runs from -60 to 460 and speeds up as the rock
                    // nears.
                    const QPointF at(r->x + r->drift * phase + (r->x - 250.0) * phase * 0.6,
                                     -60.0 + 520.0 * std::pow(phase, 1.4));
                    DrawRock(p, at, size, r->spin * t, r->seed);
                }
                DrawFighterTop(p, QPointF(250.0 + 90.0 * std::sin(t * 2.2), 330.0), 56,
                               0.25 * std::cos(t * 2.2), 1.0);
                p.restore();
                const double appear = Between(t, 1.4, 2.1);
                Dim(p, 0.35 * appear);
                title->Draw(p, appear);
            }};
}

// The top beam: steady, then flickering, then torn apart from the middle out.
void ShieldBeam(QPainter& p, double t) {
    // After 3.6 s nothing of the beam is left.
    if (t > 3.6)
        return;
    if (t > 2.4 && t < 3.0) {
        // Between 2.4 s and 3.0 s the beam flickers: it is skipped on each 1/25 s step whose hash
        // mod 100 falls below 45.
        const auto frame = static_cast<std::int64_t>(t * 25.0);
        if (HashCell(frame, 7, 0xBEA7u) % 100 < 45)
            return;
    }
    // The gap opens from the middle out between 3.0 s and 3.6 s and reaches 260 px, while `fade`
    // brings the beam's opacity to zero over the same span.
    const double gap = 260.0 * Ease(Between(t, 3.0, 3.6));
    QLinearGradient across(0, 112, 0, 124);
    across.setColorAt(0.0, QColor(90, 10, 70, 0));
    across.setColorAt(0.35, QColor(255, 70, 190));
    across.setColorAt(0.5, QColor(255, 230, 250));
    across.setColorAt(0.65, QColor(255, 70, 190));
    across.setColorAt(1.0, QColor(90, 10, 70, 0));
    p.save();
    // Plus mode adds the beam's light onto the scene instead of covering it.
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    const double fade = 1.0 - Between(t, 3.0, 3.6);
    p.setOpacity(fade);
    p.fillRect(QRectF(0, 112, 250 - gap, 12), across);
    p.fillRect(QRectF(250 + gap, 112, 250 - gap, 12), across);
    p.restore();
}

Scene EnergyShieldAttack(const Props& props) {
    auto backdrop = std::make_shared<QImage>(SpaceBackdrop(500, 375, 0xE5A1u, 0.9));
    auto stars = std::make_shared<StarField>(0xE5A2, 150);
    auto title = std::make_shared<TitleCard>(
        QStringList{QStringLiteral("ENERGY SHIELD"), QStringLiteral("DOWN")}, 250, 48);
    return {"EnergyShieldAttack.mov", 160, [=, &props](QPainter& p, double t) {
                Backdrop(p, *backdrop);
                stars->DrawScroll(p, t, 10.0, 0.8);
                DrawMothership(p, QPointF(250, 64), 320, 0.5 + 0.5 * std::sin(t * 5.0));
                ShieldBeam(p, t);
                const bool beamUp = t < 3.0;
                // The fighter keeps firing: first the beam stops every shot, then none.
                for (int k = 0; k < 40; ++k) {
                    // 40 shots, one every 0.16 s from 0.1 s.
                    const double fired = 0.1 + k * 0.16;
                    const double age = t - fired;
                    if (age < 0.0)
                        continue;
                    const double x = 250.0 + 70.0 * std::sin(fired * 1.3);
                    const double y = 300.0 - 430.0 * age;
                    // The time a shot reaches the beam at y = 124: 176 px at 430 px/s is about
                    // 0.41 s. Shot 15, fired at 2.5 s, arrives at 2.91 s and is blocked; shot 16,
                    // fired at 2.66 s, arrives after 3.0 s and goes through.
                    const double stopAt = fired + (300.0 - 124.0) / 430.0;
                    const bool blocked = stopAt < 3.0;
                    // Shots that get through fly on to the hull at y = 78.
                    const double end = blocked ? 124.0 : 78.0;
                    if (y > end) {
                        Bolt(p, QPointF(x, y), 22.0, QColor(80, 230, 255));
                        continue;
                    }
                    // Seconds since the shot would have crossed `end`, because y keeps falling at
                    // 430 px/s.
                    const double hitAge = (end - y) / 430.0;
                    if (blocked)
                        DrawSprite(p, props.impact, 0.17 + hitAge / 0.3, QPointF(x, 124), 56);
                    else
                        DrawSprite(p, props.fireball, hitAge / 0.9, QPointF(x, 80), 70, k);
                }
                if (!beamUp && t < 3.8) {
                    // Two metal blasts ride the torn beam ends outward from the centre (x and 500
                    // - x) between 3.0 s and 3.8 s.
                    const double tear = 250.0 + 260.0 * Ease(Between(t, 3.0, 3.6));
                    DrawSprite(p, props.metal, Between(t, 3.0, 3.8), QPointF(tear, 118), 90);
                    DrawSprite(p, props.metal, Between(t, 3.0, 3.8), QPointF(500 - tear, 118), 90);
                }
                // Uses the same x formula as the shots, so every bolt leaves from where the
                // fighter is.
                DrawFighterTop(p, QPointF(250.0 + 70.0 * std::sin(t * 1.3), 330.0), 64, 0.0, 1.0);
                const double appear = Between(t, 4.2, 5.0);
                Dim(p, 0.3 * appear);
                title->Draw(p, appear);
            }};
}

Scene MotherShipCannons(const Props&) {
    auto backdrop = std::make_shared<QImage>(SpaceBackdrop(500, 375, 0xCA40u, 0.9));
    auto stars = std::make_shared<StarField>(0xCA41, 150);
    auto title = std::make_shared<TitleCard>(
        QStringList{QStringLiteral("MOTHERSHIP"), QStringLiteral("CANNONS")}, 255, 50);
    return {"MotherShipCannons.mov", 100, [=](QPainter& p, double t) {
                Backdrop(p, *backdrop);
                stars->DrawScroll(p, t, 12.0, 0.8);
                DrawMothership(p, QPointF(250, 92), 400, 0.5 + 0.5 * std::sin(t * 9.0));
                static const double launches[] = {0.3, 0.65, 0.95, 1.25, 1.6, 1.9};
                // Each cannon fires from an x offset off the centre; the port sits lower by a
                // quarter of that offset, e.g. -120 puts it at (130, 126).
                static const double ports[] = {-120, 120, 0, -60, 60, 0};
                const QPointF target(250, 420);
                for (int i = 0; i < 6; ++i) {
                    const double s = t - launches[i];
                    const QPointF port(250 + ports[i], 96 + std::abs(ports[i]) * 0.25);
                    if (s < 0.0)
                        continue;
                    // Each launch opens with a 0.25 s muzzle flash that fades to nothing.
                    if (s < 0.25)
                        DrawFlash(p, port, 40, 1.0 - s / 0.25, QColor(255, 80, 160), i);
                    // A quadratic path from the port toward the viewer, curving in.
                    const QPointF bend = port + QPointF(ports[i] * 0.9, 150);
                    auto along = [&](double u) {
                        return port * (1 - u) * (1 - u) + bend * 2 * u * (1 - u) + target * u * u;
                    };
                    // Each seeker takes 1.8 s to travel its curve.
                    const double u = Clamp01(s / 1.8);
                    // Ten smoke puffs trail behind, oldest first so newer ones cover them; they
                    // sit 0.025 of the path apart, and alpha runs from 30 for k = 10 up to 156 for
                    // k = 1.
                    for (int k = 10; k >= 1; --k) {
                        const double back = u - k * 0.025;
                        if (back < 0.0)
                            continue;
                        const double puff = 5.0 + k * 1.8 + 24.0 * back;
                        DrawGlow(p, along(back), puff,
                                 QColor(160, 160, 176, static_cast<int>(170 - k * 14)));
                    }
                    const QPointF at = along(u);
                    const QPointF ahead = along(std::min(1.0, u + 0.01)) - at;
                    // The heading comes from a small step ahead on the curve; atan2(-dx, dy) is 0
                    // when the seeker moves straight down.
                    const double heading = std::atan2(-ahead.x(), ahead.y());
                    // Once a seeker reaches the end of its curve it is no longer drawn, leaving
                    // only its smoke.
                    if (u < 1.0)
                        DrawSeeker(p, at, 30.0 + 50.0 * u, heading);
                }
                const double appear = Between(t, 2.0, 2.7);
                Dim(p, 0.3 * appear);
                title->Draw(p, appear);
            }};
}

Scene Shaker(const Props&) {
    auto backdrop = std::make_shared<QImage>(SpaceBackdrop(500, 375, 0x5A4Eu, 1.0));
    auto stars = std::make_shared<StarField>(0x5A4F, 150);
    auto title = std::make_shared<TitleCard>(
        QStringList{QStringLiteral("SHAKE, RATTLE"), QStringLiteral("AND ROLL")}, 190, 46);
    return {"Shaker.mov", 55, [=](QPainter& p, double t) {
                // The shake offset is picked by hashing a 1/25 s step index, so it jumps once per
                // step and is the same on every render.
                const auto frame = static_cast<std::int64_t>(std::lround(t * 25.0));
                const double amount = 11.0 * (1.0 - Between(t, 1.4, 1.8));
                // hash % 1000 / 500 - 1 gives -1 up to just below 1, scaled by `amount`, which is
                // 11 px until 1.4 s and falls to 0 by 1.8 s.
                const QPointF shake((HashCell(frame, 1, 0x5A4Eu) % 1000 / 500.0 - 1.0) * amount,
                                    (HashCell(frame, 2, 0x5A4Eu) % 1000 / 500.0 - 1.0) * amount);
                p.save();
                p.translate(shake);
                Backdrop(p, *backdrop, 1.1);
                stars->DrawScroll(p, t, 40.0, 0.9);
                const QPointF hub(250, 175);
                for (int i = 0; i < 6; ++i) {
                    // Six balls orbit the hub on an ellipse 0.75 as tall as it is wide; the inner
                    // three turn the other way.
                    const double a = t * 2.4 + i * 2 * kPi / 6;
                    const double r = 120.0 + 18.0 * std::sin(t * 5.0 + i);
                    DrawSpikeBall(p, hub + QPointF(std::cos(a) * r, std::sin(a) * r * 0.75), 56,
                                  -t * 6.0 + i);
                }
                for (int i = 0; i < 3; ++i) {
                    const double a = -t * 3.2 + i * 2 * kPi / 3;
                    DrawSpikeBall(p, hub + QPointF(std::cos(a) * 55, std::sin(a) * 42), 38,
                                  t * 8.0 + i);
                }
                p.restore();
                const double appear = Between(t, 0.5, 1.1);
                p.save();
                // The title shakes with 60% of the scene's offset.
                p.translate(shake * 0.6);
                Dim(p, 0.35 * appear);
                title->Draw(p, appear);
                p.restore();
            }};
}

Scene Victory(const Props& props) {
    auto backdrop = std::make_shared<QImage>(SpaceBackdrop(500, 375, 0x71C7u, 1.0));
    auto stars = std::make_shared<StarField>(0x71C8, 160);
    struct Blast {
        double at, x, y, size;
    };
    auto blasts = std::make_shared<std::vector<Blast>>();
    SynthRandom random(0x71C9);
    // Ten blasts go off 0.23 s apart from 0.25 s, the last at 2.32 s, at random offsets and sizes
    // around the core.
    for (int i = 0; i < 10; ++i)
        blasts->push_back({0.25 + i * 0.23, random.Range(-140.0, 140.0), random.Range(-25.0, 20.0),
                           random.Range(70.0, 130.0)});
    auto title = std::make_shared<TitleCard>(QStringList{QStringLiteral("VICTORY")}, 150, 76);
    auto subtitle =
        std::make_shared<TitleCard>(QStringList{QStringLiteral("THE CYCLE BEGINS AGAIN")}, 250, 24);
    return {"Victory.mov", 160, [=, &props](QPainter& p, double t) {
                Backdrop(p, *backdrop);
                stars->DrawScroll(p, t, 10.0, 0.8);
                const QPointF core(250, 140);
                const double boom = 2.6;
                // The mothership is still drawn 0.15 s after the final blast so that the flash
                // covers its removal; its shaking grows to 4 px as the blast nears.
                if (t < boom + 0.15) {
                    const double quake = 4.0 * Between(t, 0.2, boom);
                    const QPointF jolt(std::sin(t * 53.0) * quake, std::cos(t * 41.0) * quake);
                    DrawMothership(p, core + jolt, 320, std::fmod(t * 7.0, 1.0));
                }
                for (const Blast& b : *blasts) {
                    const double age = t - b.at;
                    const QPointF at = core + QPointF(b.x, b.y);
                    DrawSprite(p, props.fireball, age / 0.9, at, b.size, b.x);
                    DrawSprite(p, props.metal, age / 0.6, at, b.size * 0.8);
                }
                // Everything past this point plays only after the final blast at `boom`.
                const double after = t - boom;
                if (after > 0.0) {
                    DrawFlash(p, core, 120.0 + 380.0 * Ease(Between(after, 0.0, 0.6)),
                              1.0 - Between(after, 0.15, 1.3), QColor(255, 170, 255), t * 0.2);
                    DrawShockwave(p, core, 30.0 + 420.0 * after,
                                  0.9 * (1.0 - Between(after, 0.0, 1.3)), QColor(200, 150, 255));
                    DrawSprite(p, props.rays, after / 1.1, core, 460, 0.2);
                    DrawSprite(p, props.fireball, after / 1.6, core, 380, 0.4);
                    // The two smoke clouds start 0.4 s and 0.5 s after the blast and last 2 s.
                    DrawSprite(p, props.smoke, (after - 0.4) / 2.0, core + QPointF(-70, 10), 260);
                    DrawSprite(p, props.smoke, (after - 0.5) / 2.0, core + QPointF(80, 0), 240);
                    Debris(p, core, after, 28, 320.0, 0x71CA, QColor(150, 104, 230),
                           QColor(50, 24, 90));
                }
                // "VICTORY" comes in from 3.4 s, then the subtitle from 4.2 s.
                const double victory = Between(t, 3.4, 4.0);
                const double again = Between(t, 4.2, 4.8);
                Dim(p, 0.3 * victory);
                title->Draw(p, victory);
                subtitle->Draw(p, again);
            }};
}

Scene GameOver(const Props& props) {
    auto backdrop = std::make_shared<QImage>(SpaceBackdrop(500, 375, 0x6A3Eu, 0.8));
    auto stars = std::make_shared<StarField>(0x6A3F, 150);
    auto title = std::make_shared<TitleCard>(QStringList{QStringLiteral("GAME OVER")}, 187, 66,
                                             TitleLook::Danger);
    return {"GameOver2.mov", 120, [=, &props](QPainter& p, double t) {
                Backdrop(p, *backdrop);
                stars->DrawScroll(p, t, 14.0, 0.8);
                const QPointF ship(250.0 + 8.0 * std::sin(t * 2.0),
                                   200.0 + 5.0 * std::sin(t * 3.1));
                // The shots land at 1.0 s; the fighter stays 0.08 s longer so that the flash
                // covers its removal.
                const double hit = 1.0;
                if (t < hit + 0.08)
                    DrawFighterTop(p, ship, 110, 0.05 * std::sin(t * 2.0), 1.0);
                // Three enemy shots close in.
                for (int i = 0; i < 3; ++i) {
                    // The shots come from straight below and 0.9 rad to either side, since
                    // -sin(-π/2) points down. They start 252 px away at 0.6 s before the hit and
                    // reach the ship at the hit.
                    const double a = -kPi / 2 + (i - 1) * 0.9;
                    const double left = hit - t;
                    if (left < 0.0 || left > 0.6)
                        continue;
                    const QPointF at = ship + QPointF(std::cos(a), -std::sin(a)) * (left * 420.0);
                    DrawGlow(p, at, 12, QColor(255, 150, 40, 230));
                    DrawGlow(p, at, 5, QColor(255, 240, 200, 255));
                }
                const double after = t - hit;
                if (after > 0.0) {
                    DrawFlash(p, ship, 80.0 + 200.0 * Between(after, 0.0, 0.4),
                              1.0 - Between(after, 0.1, 0.8), QColor(140, 230, 255), 0.3);
                    DrawShockwave(p, ship, 20.0 + 300.0 * after,
                                  0.8 * (1.0 - Between(after, 0.0, 1.0)), QColor(120, 230, 255));
                    DrawSprite(p, props.fireball, after / 1.5, ship, 260, 1.1);
                    DrawSprite(p, props.wood, after / 1.0, ship, 240, 0.2);
                    DrawSprite(p, props.smoke, (after - 0.3) / 1.8, ship + QPointF(10, -10), 200);
                    Debris(p, ship, after, 18, 190.0, 0x6A40, QColor(210, 222, 238),
                           QColor(50, 70, 100));
                }
                const double appear = Between(t, 2.4, 3.2);
                // The dimming starts at 2.0 s, ahead of the title at 2.4 s.
                Dim(p, 0.5 * Between(t, 2.0, 3.2));
                title->Draw(p, appear);
            }};
}

// Runs on a worker thread: it gets plain paths, no folder objects shared with other threads.
void Render(const Scene& scene, const QString& moviePath, const QString& scratchPath) {
    MovieWriter writer(QDir(scratchPath), QString::fromLatin1(scene.file));
    // One image is reused for every frame; it is filled with black each time so nothing carries
    // over from the frame before.
    QImage frame(MovieWriter::kWidth, MovieWriter::kHeight, QImage::Format_ARGB32_Premultiplied);
    for (int k = 0; k < scene.frames; ++k) {
        frame.fill(Qt::black);
        // A new painter for each frame, ended before Add, so the image is complete before it is
        // handed to the writer.
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Frame k shows time k / kFramesPerSecond, so a scene lasts frames / kFramesPerSecond
        // seconds.
        scene.draw(painter, static_cast<double>(k) / MovieWriter::kFramesPerSecond);
        painter.end();
        writer.Add(frame);
    }
    writer.Encode(moviePath);
}

} // namespace

void WriteMovies(const QDir& resources, const QDir& scratch) {
    // Every sprite sheet is cut once here and shared by all scenes.
    const Props props;
    std::vector<Scene> scenes;
    for (const auto& make : {Splash, AttackersArrive, PulseAttack, Roids, EnergyShieldAttack,
                             MotherShipCannons, Shaker, Victory, GameOver})
        scenes.push_back(make(props));
    // Each movie draws and encodes on its own; together they would take the longest by far.
    std::vector<std::function<void()>> jobs;
    // The folder paths are read here, on the calling thread, so each job gets only plain strings.
    const QString scratchPath = scratch.absolutePath();
    for (const Scene& scene : scenes) {
        const QString moviePath = resources.absoluteFilePath(QString::fromLatin1(scene.file));
        // Each job holds `scene` by reference into `scenes`, so the vector must not be changed
        // while the jobs run.
        jobs.push_back([&scene, moviePath, scratchPath] { Render(scene, moviePath, scratchPath); });
    }
    RunInParallel(jobs);
}

} // namespace assetgen
