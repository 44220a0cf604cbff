/*
 * Renders the particle sprite sheets: each public function fills a set of 64-pixel PictureLayer
 * frames and hands them to BuildSpriteSheet. Frame k is mapped to a time t from 0 to 1, and every
 * per-frame quantity (radius, heat, brightness, travel) is computed from t. Light goes in through
 * AddLight, either in whole-frame passes from ForEachPixel or along segments with StreakLight;
 * fire, smoke and debris go in through Cover, directly or through StreakCover. Random layouts are
 * drawn from SynthRandom with fixed seeds once, before the frame loop, so the same sparks, rays or
 * splinters persist and move consistently from frame to frame.
 */
#include "tools/assetgen/PictureSprites.h"

#include "tools/assetgen/PictureKit.h"
#include "tools/assetgen/SynthRandom.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace assetgen {

namespace {

constexpr int kSide = 64;
constexpr int kFrames = 16;
constexpr double kCentre = kSide / 2.0;
constexpr double kPi = std::numbers::pi;

struct Rgb {
    double r, g, b;
};

// Linear blend where t = 0 gives a and t = 1 gives b; t is not clamped here.
Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Fire from white-hot through yellow, orange and red down to ember.
Rgb FireColour(double heat) {
    // Five colours spaced evenly in heat, from ember at 0 to white-hot at 1.
    static const Rgb stops[] = {{0.35, 0.06, 0.02},
                                {0.78, 0.16, 0.03},
                                {1.0, 0.46, 0.08},
                                {1.0, 0.78, 0.24},
                                {1.0, 0.97, 0.82}};
    // Heat is scaled to 0..4 across the four gaps. The min(3) makes heat 1 use stops[3] to
    // stops[4] at fraction 1 instead of reading past the end. Example: heat 0.6 gives h = 2.4 and
    // i = 2, a 0.4 blend from orange toward yellow.
    const double h = Clamp01(heat) * 4.0;
    const int i = std::min(3, static_cast<int>(h));
    return Mix(stops[i], stops[i + 1], h - i);
}

// Calls fn for each pixel with its integer position and the offset of its centre from the frame
// centre; on a 64 px frame the offsets run from -31.5 to 31.5.
template <typename PixelFn> void ForEachPixel(PictureLayer& layer, PixelFn fn) {
    for (int y = 0; y < layer.Height(); ++y)
        for (int x = 0; x < layer.Width(); ++x)
            fn(x, y, x + 0.5 - kCentre, y + 0.5 - kCentre);
}

// Light along a segment, brightest at its head (x1, y1), fading to nothing at its tail.
void StreakLight(PictureLayer& layer, double x0, double y0, double x1, double y1, double width,
                 Rgb head, Rgb tail, double intensity) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    // The floor stops a zero-length segment from dividing by zero. With dx = dy = 0 the projection
    // is 0, so the streak becomes a dot at tail brightness.
    const double len2 = std::max(1e-6, dx * dx + dy * dy);
    // Only the segment's bounding box, padded by three widths, is visited. At that distance the
    // Gaussian is exp(-9), about 1.2e-4, which is already under the 1e-3 cutoff below.
    const int left = static_cast<int>(std::floor(std::min(x0, x1) - width * 3));
    const int right = static_cast<int>(std::ceil(std::max(x0, x1) + width * 3));
    const int top = static_cast<int>(std::floor(std::min(y0, y1) - width * 3));
    const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + width * 3));
    for (int y = std::max(0, top); y <= std::min(layer.Height() - 1, bottom); ++y)
        for (int x = std::max(0, left); x <= std::min(layer.Width() - 1, right); ++x) {
            const double px = x + 0.5 - x0;
            const double py = y + 0.5 - y0;
            // s is the clamped projection of the pixel onto the segment, 0 at the tail (x0, y0)
            // and 1 at the head, so ex, ey is the offset to the nearest point on the segment.
            const double s = Clamp01((px * dx + py * dy) / len2);
            const double ex = px - s * dx;
            const double ey = py - s * dy;
            const double d2 = (ex * ex + ey * ey) / (width * width);
            // Gaussian falloff across the streak, times a ramp that rises from 0.15 at the tail to
            // 1 at the head.
            const double v = std::exp(-d2) * (0.15 + 0.85 * s) * intensity;
            if (v < 1e-3)
                continue;
            // Colour follows the same s as the brightness ramp, so the head colour shows where the
            // streak is brightest.
            const Rgb c = Mix(tail, head, s);
            layer.AddLight(x, y, c.r * v, c.g * v, c.b * v);
        }
}

// A solid splinter along a segment with soft edges.
void StreakCover(PictureLayer& layer, double x0, double y0, double x1, double y1, double width,
                 Rgb colour, double opacity) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double len2 = std::max(1e-6, dx * dx + dy * dy);
    // Coverage ends half a pixel past the half-width, so padding by two widths reaches every
    // touched pixel for any width above a third of a pixel.
    const int left = static_cast<int>(std::floor(std::min(x0, x1) - width * 2));
    const int right = static_cast<int>(std::ceil(std::max(x0, x1) + width * 2));
    const int top = static_cast<int>(std::floor(std::min(y0, y1) - width * 2));
    const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + width * 2));
    for (int y = std::max(0, top); y <= std::min(layer.Height() - 1, bottom); ++y)
        for (int x = std::max(0, left); x <= std::min(layer.Width() - 1, right); ++x) {
            const double px = x + 0.5 - x0;
            const double py = y + 0.5 - y0;
            const double s = Clamp01((px * dx + py * dy) / len2);
            const double d = std::hypot(px - s * dx, py - s * dy);
            // Opacity drops from full to none over one pixel centred on the half-width, which
            // gives an anti-aliased edge. For example, width 2 is solid out to d = 0.5 and clear
            // from d = 1.5.
            const double a = (1.0 - SmoothStep(width * 0.5 - 0.5, width * 0.5 + 0.5, d)) * opacity;
            // Lit on one side: the upper-left edge of each splinter catches the flash.
            const double shade = 0.75 + 0.5 * (1.0 - s);
            // shade scales the colour from 1.25 at the tail end to 0.75 at the head, so the colour
            // passed in is the tone at mid-length.
            layer.Cover(x, y, colour.r * shade, colour.g * shade, colour.b * shade, a);
        }
}

// Stays at full strength until t reaches from, then eases down to zero at t = 1.
double FadeOut(double t, double from) {
    return 1.0 - SmoothStep(from, 1.0, t);
}

// count copies of one freshly built kSide-square layer.
std::vector<PictureLayer> Frames(int count) {
    return std::vector<PictureLayer>(static_cast<std::size_t>(count), PictureLayer(kSide, kSide));
}

} // namespace

// The loop leaves frame 0 alone and later overwrites it with frame 1. Frames 1 to 5 map to t = 0,
// 0.25, 0.5, 0.75 and 1.
QImage BulletImpactSheet() {
    std::vector<PictureLayer> frames = Frames(6);
    SynthRandom random(0xB0117);
    struct Spark {
        double angle, speed;
    };
    // Ten sparks with fixed directions and speeds, reused in every frame so that each spark flies
    // along one line.
    std::vector<Spark> sparks;
    for (int i = 0; i < 10; ++i)
        sparks.push_back({random.Range(0, 2 * kPi), random.Range(0.6, 1.0)});
    const Rgb cyan{0.35, 0.92, 1.0};
    const Rgb white{1.0, 1.0, 1.0};
    for (int f = 1; f < 6; ++f) {
        PictureLayer& layer = frames[static_cast<std::size_t>(f)];
        const double t = (f - 1) / 4.0;
        // life decays a little faster than linear and drives the ring and the sparks; the core
        // fades with plain 1 - t.
        const double life = std::pow(1.0 - t, 1.3);
        const double coreR = 3.0 + 2.5 * t;
        const double ringR = 4.0 + 22.0 * t;
        ForEachPixel(layer, [&](int x, int y, double dx, double dy) {
            const double r = std::hypot(dx, dy);
            // Core: a Gaussian blob peaking at 1.6 at t = 0. Its clamped value also blends the
            // colour from cyan toward white, so the hottest middle turns white.
            const double core = std::exp(-(r * r) / (coreR * coreR)) * (1.0 - t) * 1.6;
            // Ring: a shock front about 1.6 px thick that expands from radius 4 to 26 px.
            const double ring = std::exp(-std::pow((r - ringR) / 1.6, 2)) * 0.7 * life;
            const Rgb c = Mix(cyan, white, Clamp01(core));
            layer.AddLight(x, y, c.r * core + cyan.r * ring, c.g * core + cyan.g * ring,
                           c.b * core + cyan.b * ring);
        });
        const double spike = 8.0 + 20.0 * t;
        for (int i = 0; i < 6; ++i) {
            // Six spikes 60 degrees apart, turned by 0.26 rad so that none lies on an axis. They
            // grow from 8 to 28 px while dimming to 20% of their starting strength.
            const double a = i * kPi / 3 + 0.26;
            StreakLight(layer, kCentre, kCentre, kCentre + std::cos(a) * spike,
                        kCentre + std::sin(a) * spike, 1.1, cyan, white, 1.2 * (1.0 - t * 0.8));
        }
        for (const Spark& s : sparks) {
            // Sparks travel with sqrt(t), which is fast at first: at t = 0.25 a full-speed spark
            // sits at 5 + 25 * 0.5 = 17.5 px.
            const double r = 5.0 + 25.0 * s.speed * std::sqrt(t);
            const double x = kCentre + std::cos(s.angle) * r;
            const double y = kCentre + std::sin(s.angle) * r;
            // Each spark is a 3 px streak ending at its position, white at the leading end and
            // cyan behind.
            StreakLight(layer, x - std::cos(s.angle) * 3, y - std::sin(s.angle) * 3, x, y, 0.8,
                        white, cyan, life);
        }
    }
    // The copy is made after the loop, so frame 0 shows the first visible flash instead of an
    // empty cell.
    frames[0] = frames[1];
    return BuildSpriteSheet(frames);
}

QImage FireballSheet() {
    std::vector<PictureLayer> frames = Frames(kFrames);
    for (int k = 0; k < kFrames; ++k) {
        PictureLayer& layer = frames[static_cast<std::size_t>(k)];
        // t spans 0..1 over the 16 frames; k = 15 gives exactly 1.
        const double t = k / double(kFrames - 1);
        // The radius eases out from 13 to 32 px. At t = 0.5, 1 - 0.5^2.2 is about 0.78, which
        // gives a radius of about 27.9.
        const double radius = 13.0 + 19.0 * (1.0 - std::pow(1.0 - t, 2.2));
        const double fade = FadeOut(t, 0.5);
        ForEachPixel(layer, [&](int x, int y, double dx, double dy) {
            const double d = std::hypot(dx, dy) / radius;
            // Pixels beyond 1.6 radii are skipped before the noise call.
            if (d > 1.6)
                return;
            // The noise lookup is shifted with k so the billows roll, while the fixed seed keeps a
            // single pattern across frames.
            const double n = FractalNoise(dx / 7.0 + k * 0.35, dy / 7.0 - k * 0.55, 0xF1AEu, 4);
            const double edge = d + (n - 0.5) * 0.75;
            // Noise turns the radius into a ragged edge. Density is full up to 0.72 of that
            // perturbed edge and zero at 1.
            const double density = 1.0 - SmoothStep(0.72, 1.0, edge);
            if (density <= 0.0)
                return;
            // Heat falls with time and with distance from the centre. With noise 0.5 at the
            // centre, t = 0 gives 1.4, which FireColour clamps to white-hot, and t = 1 gives
            // -0.15, so only smoke is left.
            const double heat = (1.4 - 1.55 * t) - 0.85 * d + (n - 0.5) * 0.7;
            const double shade = 0.55 + 0.6 * n;
            const Rgb smoke{0.24 * shade, 0.22 * shade, 0.21 * shade};
            const Rgb fire = FireColour(heat);
            // Below heat 0.02 a pixel is pure smoke; above 0.25 it is pure fire.
            const double burn = SmoothStep(0.02, 0.25, heat);
            const Rgb c = Mix(smoke, fire, burn);
            // Fire is fully opaque and smoke 85% opaque; both are scaled by density and by the
            // frame's fade.
            const double alpha = density * (burn + (1.0 - burn) * 0.85) * fade;
            layer.Cover(x, y, c.r, c.g, c.b, alpha);
        });
    }
    return BuildSpriteSheet(frames);
}

QImage GodRaysSheet() {
    std::vector<PictureLayer> frames = Frames(kFrames);
    SynthRandom random(0x60D5);
    struct Ray {
        double angle, width, length, strength;
    };
    std::vector<Ray> rays;
    // Fourteen rays spaced evenly around the circle with up to 0.15 rad of jitter. Each ray has
    // its own angular width, reach and strength.
    for (int i = 0; i < 14; ++i)
        rays.push_back({i * 2 * kPi / 14 + random.Range(-0.15, 0.15), random.Range(0.04, 0.11),
                        random.Range(18.0, 31.0), random.Range(0.5, 1.0)});
    for (int k = 0; k < kFrames; ++k) {
        PictureLayer& layer = frames[static_cast<std::size_t>(k)];
        const double t = k / double(kFrames - 1);
        // Rays grow from 45% to full length over the first 30% of the animation.
        const double grow = 0.45 + 0.55 * SmoothStep(0.0, 0.3, t);
        // Brightness starts at 65% of full, reaches full by t = 0.15, and fades out from t = 0.3.
        const double envelope = (0.65 + 0.35 * SmoothStep(0.0, 0.15, t)) * FadeOut(t, 0.3);
        // The whole fan turns by 0.4 rad over the animation.
        const double turn = t * 0.4;
        ForEachPixel(layer, [&](int x, int y, double dx, double dy) {
            const double r = std::hypot(dx, dy);
            const double a = std::atan2(dy, dx);
            double sum = 0.0;
            for (const Ray& ray : rays) {
                // remainder wraps the angular difference into -pi..pi. A ray near the atan2 seam
                // at pi therefore stays continuous, and its Gaussian is measured the short way
                // round.
                double diff = std::remainder(a - ray.angle - turn, 2 * kPi);
                const double len = ray.length * grow;
                // Each ray is a Gaussian in angle, at full brightness out to a quarter of its
                // length and gone at its full length.
                sum += ray.strength * std::exp(-(diff * diff) / (ray.width * ray.width)) *
                       (1.0 - SmoothStep(len * 0.25, len, r));
            }
            // A core that widens with grow, plus a wide faint halo, keeps the centre lit between
            // the rays.
            const double coreR = 4.0 + 5.0 * grow;
            const double core = std::exp(-(r * r) / (coreR * coreR)) * 1.3;
            const double halo = std::exp(-(r * r) / 300.0) * 0.25;
            const double v = (sum * 0.85 + core + halo) * envelope;
            // Warm tint: green is 93% and blue 74% of red.
            layer.AddLight(x, y, v * 1.0, v * 0.93, v * 0.74);
        });
    }
    return BuildSpriteSheet(frames);
}

QImage MetalBlastSheet() {
    std::vector<PictureLayer> frames = Frames(kFrames);
    SynthRandom random(0x3E7A1);
    struct Streak {
        double angle, speed, length, width;
    };
    std::vector<Streak> streaks;
    for (int i = 0; i < 22; ++i)
        streaks.push_back({random.Range(0, 2 * kPi), random.Range(0.55, 1.0),
                           random.Range(5.0, 12.0), random.Range(0.7, 1.3)});
    const Rgb white{1.0, 1.0, 1.0};
    const Rgb blue{0.3, 0.55, 1.0};
    const Rgb ice{0.75, 0.88, 1.0};
    for (int k = 0; k < kFrames; ++k) {
        PictureLayer& layer = frames[static_cast<std::size_t>(k)];
        const double t = k / double(kFrames - 1);
        // The flash shrinks from 16 to 3 px and dims from 1.5 to 0, while the ring expands from 6
        // to 31 px.
        const double flashR = 3.0 + 13.0 * std::pow(1.0 - t, 1.5);
        const double flash = std::pow(1.0 - t, 2.0) * 1.5;
        const double ringR = 6.0 + 25.0 * t;
        const double ring = 0.55 * std::pow(1.0 - t, 1.2);
        ForEachPixel(layer, [&](int x, int y, double dx, double dy) {
            const double r = std::hypot(dx, dy);
            // The noise seed changes with k, so the ring's patches flicker from frame to frame
            // rather than drift.
            const double n = FractalNoise(dx / 5.0, dy / 5.0, 0x3E7Au + k, 2);
            const double core = std::exp(-(r * r) / (flashR * flashR)) * flash;
            const double band = std::exp(-std::pow((r - ringR) / 2.2, 2)) * ring * (0.6 + 0.8 * n);
            const Rgb c = Mix(blue, white, Clamp01(core));
            layer.AddLight(x, y, c.r * core + blue.r * band, c.g * core + blue.g * band,
                           c.b * core + blue.b * band);
        });
        const double life = std::pow(1.0 - t, 1.2);
        for (const Streak& s : streaks) {
            // Heads ease out to 4 + 28 * speed px, and each streak shrinks to half its length by
            // the end.
            const double head = 4.0 + 28.0 * s.speed * (1.0 - std::pow(1.0 - t, 2.0));
            // The tail is floored at 1 px, so a streak never reaches past the centre to the
            // opposite side.
            const double tail = std::max(1.0, head - s.length * (1.0 - 0.5 * t));
            // Heads run from white at t = 0 toward ice at t = 1; tails are blue.
            StreakLight(layer, kCentre + std::cos(s.angle) * tail,
                        kCentre + std::sin(s.angle) * tail, kCentre + std::cos(s.angle) * head,
                        kCentre + std::sin(s.angle) * head, s.width, Mix(ice, white, 1.0 - t), blue,
                        life * 1.3);
        }
    }
    return BuildSpriteSheet(frames);
}

QImage WoodBlastSheet() {
    std::vector<PictureLayer> frames = Frames(kFrames);
    SynthRandom random(0x3007D);
    struct Splinter {
        double angle, speed, length, width, tone, twist;
    };
    std::vector<Splinter> splinters;
    // tone picks each splinter's wood colour between the two browns below, and twist sets how far
    // the splinter turns over the animation.
    for (int i = 0; i < 18; ++i)
        splinters.push_back({random.Range(0, 2 * kPi), random.Range(0.5, 1.0),
                             random.Range(4.0, 9.0), random.Range(1.4, 2.6), random.Next(),
                             random.Range(-0.5, 0.5)});
    const Rgb hot{1.0, 0.62, 0.18};
    const Rgb ember{0.9, 0.3, 0.05};
    for (int k = 0; k < kFrames; ++k) {
        PictureLayer& layer = frames[static_cast<std::size_t>(k)];
        const double t = k / double(kFrames - 1);
        // The glow shrinks from 13 to 3 px and dies off steeply with (1 - t)^2.5.
        const double glowR = 3.0 + 10.0 * (1.0 - t);
        const double glow = std::pow(1.0 - t, 2.5) * 1.3;
        ForEachPixel(layer, [&](int x, int y, double dx, double dy) {
            const double r2 = dx * dx + dy * dy;
            const double v = std::exp(-r2 / (glowR * glowR)) * glow;
            // The glow's own strength picks its colour, from heat 0.45 at the rim to white-hot
            // where v reaches 1.
            const Rgb c = FireColour(0.45 + 0.55 * Clamp01(v));
            layer.AddLight(x, y, c.r * v, c.g * v, c.b * v);
        });
        const double travel = 1.0 - std::pow(1.0 - t, 1.7);
        for (const Splinter& s : splinters) {
            // The head moves out along the launch angle, but the body is turned by twist * t, so
            // splinters spin while flying straight; tx, ty is the body's rear end.
            const double r = 3.0 + 27.0 * s.speed * travel;
            const double a = s.angle + s.twist * t;
            const double hx = kCentre + std::cos(s.angle) * r;
            const double hy = kCentre + std::sin(s.angle) * r;
            const double tx = hx - std::cos(a) * s.length;
            const double ty = hy - std::sin(a) * s.length;
            // A hot trail behind each splinter, then the splinter itself.
            StreakLight(layer, hx - std::cos(s.angle) * (s.length + 8.0 * (1.0 - t)),
                        hy - std::sin(s.angle) * (s.length + 8.0 * (1.0 - t)), hx, hy, 1.2, hot,
                        ember, 0.9 * (1.0 - t));
            const Rgb wood = Mix(Rgb{0.62, 0.32, 0.1}, Rgb{0.88, 0.5, 0.16}, s.tone);
            // Charring sets in at t = 0.3 and is complete at t = 1.
            const Rgb charred = Mix(wood, Rgb{0.16, 0.09, 0.05}, SmoothStep(0.3, 1.0, t));
            // Drawn after the trail, so the opaque splinter covers the near end of its own glow.
            // The trail's extra length of 8 * (1 - t) shrinks to nothing by the end.
            StreakCover(layer, tx, ty, hx, hy, s.width, charred, 1.0);
        }
        // The fade is applied last to the finished frame, scaling the glow, trails and splinters
        // together from t = 0.55.
        layer.Fade(FadeOut(t, 0.55));
    }
    return BuildSpriteSheet(frames);
}

QImage FlameSmokeSheet() {
    std::vector<PictureLayer> frames = Frames(kFrames);
    SynthRandom random(0xF5A0E);
    struct Puff {
        double birth, drift, speed, size;
    };
    std::vector<Puff> puffs;
    // Fourteen puffs are born over the first 55% of the animation. Every puff except the first
    // gets up to 0.04 of jitter, and each has its own sideways drift, rise speed and size.
    for (int i = 0; i < 14; ++i)
        puffs.push_back({i / 14.0 * 0.55 + (i ? random.Range(0.0, 0.04) : 0.0),
                         random.Range(-7.0, 7.0), random.Range(0.8, 1.1), random.Range(0.8, 1.2)});
    for (int k = 0; k < kFrames; ++k) {
        PictureLayer& layer = frames[static_cast<std::size_t>(k)];
        const double t = k / double(kFrames - 1);
        // Oldest puffs first: fresh flame draws over the smoke it turns into.
        for (const Puff& p : puffs) {
            // Each puff lives for 1/1.9 of the animation. One born at 0 reaches age 1 at t of
            // about 0.53, and the last-born puffs are still alive at t = 1, where the frame fade
            // ends them.
            const double age = (t - p.birth) * 1.9;
            if (age < 0.0 || age > 1.0)
                continue;
            const double cx = kCentre + p.drift * age;
            // Puffs start 50 px down the frame and rise by up to 36 * speed px, quickly at first.
            const double cy = 50.0 - 36.0 * p.speed * (1.0 - std::pow(1.0 - age, 1.6));
            const double radius = (7.0 + 14.0 * age) * p.size;
            // Heat drops below zero at age 1/2.6, about 0.385, so flame turns to smoke early in
            // each puff's life.
            const double heat = 1.0 - age * 2.6;
            // Opacity is 0.92 until age 0.65, then eases to zero at age 1.
            const double opacity = (1.0 - SmoothStep(0.65, 1.0, age)) * 0.92;
            // The seed is derived from the birth time, so each puff gets its own noise shape.
            const auto seed = static_cast<std::uint32_t>(0xF5A0u + p.birth * 1000);
            // Scans a box of 1.4 radii around the puff, clamped to the frame, because the noise
            // term can push the edge past one radius.
            const int left = std::max(0, static_cast<int>(cx - radius * 1.4));
            const int right = std::min(kSide - 1, static_cast<int>(cx + radius * 1.4));
            const int top = std::max(0, static_cast<int>(cy - radius * 1.4));
            const int bottom = std::min(kSide - 1, static_cast<int>(cy + radius * 1.4));
            for (int y = top; y <= bottom; ++y)
                for (int x = left; x <= right; ++x) {
                    const double dx = x + 0.5 - cx;
                    const double dy = y + 0.5 - cy;
                    const double n = FractalNoise(dx / 4.5, dy / 4.5 + age * 3.0, seed, 3);
                    // dy is stretched by 1.1, which makes puffs slightly shorter than they are
                    // wide; noise roughens the outline.
                    const double d = std::hypot(dx, dy * 1.1) / radius + (n - 0.5) * 0.7;
                    const double density = 1.0 - SmoothStep(0.55, 1.0, d);
                    if (density <= 0.0)
                        continue;
                    // The weight on the noise falls from 1 at the top edge (dy = -radius) to 0.6
                    // at the bottom, darkening each puff's underside.
                    const double shade = 0.5 + 0.7 * n * (1.0 - 0.4 * (dy / radius + 1.0) / 2.0);
                    const Rgb smoke{0.42 * shade, 0.41 * shade, 0.43 * shade};
                    // Distance beyond 0.3 lowers the effective heat, so a puff's middle keeps
                    // burning after its rim has turned to smoke.
                    const double burn = SmoothStep(0.0, 0.35, heat - (d - 0.3) * 0.6);
                    const Rgb c = Mix(smoke, FireColour(heat + 0.35 - d * 0.3), burn);
                    layer.Cover(x, y, c.r, c.g, c.b, density * opacity);
                }
        }
        // Every puff is faded together from t = 0.72, including those still young at the last
        // frame.
        layer.Fade(FadeOut(t, 0.72));
    }
    return BuildSpriteSheet(frames);
}

} // namespace assetgen
