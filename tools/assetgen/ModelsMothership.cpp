#include "tools/assetgen/MeshShapes.h"
#include "tools/assetgen/Models.h"

#include <algorithm>
#include <cmath>

// The mothership: a flying wing, nose +Z, top +Y, shown pitched -0.75 so that its underside and
// leading edge face the player. Its two looks share one mesh and swap the lights, so the game's
// alternation makes them blink.
namespace assetgen {

namespace {

constexpr int kStations = 25; // every 50 units across the 1200-unit span
constexpr double kHalfSpan = 600;

double LeadingEdge(double x) {
    return 350 - 500 * std::abs(x) / kHalfSpan;
}

double TrailingEdge(double x) {
    // A sawtooth trailing edge, its points aft.
    const double ax = std::abs(x);
    const double knots[][2] = {{0, -350}, {150, -180}, {300, -350}, {450, -210}, {600, -250}};
    for (int i = 0; i + 1 < 5; ++i)
        if (ax <= knots[i + 1][0]) {
            const double t = (ax - knots[i][0]) / (knots[i + 1][0] - knots[i][0]);
            return knots[i][1] + (knots[i + 1][1] - knots[i][1]) * t;
        }
    return knots[4][1];
}

double Thickness(double x) {
    const double f = 1 - std::abs(x) / kHalfSpan;
    return 30 + 110 * std::pow(f, 1.5);
}

// Upper and lower surface heights as fractions of the thickness, at chord fractions 0..1.
constexpr double kChord[] = {1.0, 0.6, 0.3, 0.08, 0.0};
constexpr double kUpper[] = {0.04, 0.45, 0.6, 0.42, 0.0};
constexpr double kLower[] = {0.04, 0.3, 0.4, 0.28, 0.0};

// Height of the underside at (x, chord fraction f), as the loft draws it between stations.
double Underside(double x, double f) {
    const double t = Thickness(x);
    for (int i = 0; i + 1 < 5; ++i)
        if (f >= kChord[i + 1]) {
            const double s = (f - kChord[i + 1]) / (kChord[i] - kChord[i + 1]);
            return -t * (kLower[i + 1] + (kLower[i] - kLower[i + 1]) * s);
        }
    return 0;
}

Ring WingSection(double x) {
    const double le = LeadingEdge(x), te = TrailingEdge(x), t = Thickness(x);
    auto z = [&](double f) { return le + (te - le) * f; };
    // Counter-clockwise about +X: over the top from the trailing edge to the nose, then back
    // underneath.
    Ring ring;
    for (int i = 0; i < 5; ++i)
        ring.push_back({x, t * kUpper[i], z(kChord[i])});
    for (int i = 3; i >= 0; --i)
        ring.push_back({x, -t * kLower[i], z(kChord[i])});
    return ring;
}

struct Palette {
    Paint top, topPanel, under, underPanel, edge, light, lightOff, bay, bayGlow, pod, intake;
};

Palette MothershipPalette() {
    return {Matte(0.36, 0.2, 0.56),  Matte(0.3, 0.16, 0.48),  Matte(0.62, 0.36, 0.9),
            Matte(0.52, 0.29, 0.78), Matte(0.32, 0.15, 0.46), Glow(1.0, 0.32, 0.74),
            Matte(0.62, 0.2, 0.52),  Glow(0.74, 0.18, 0.56),  Glow(1.0, 0.58, 0.86),
            Matte(0.4, 0.22, 0.6),   Glow(1.0, 0.42, 0.8)};
}

} // namespace

Model BuildStealthwing(bool otherLights) {
    const Palette p = MothershipPalette();
    std::vector<Ring> rings;
    for (int i = 0; i < kStations; ++i)
        rings.push_back(WingSection(-kHalfSpan + i * (2 * kHalfSpan / (kStations - 1))));

    const int centre = kStations / 2; // the segments either side of the centre line
    auto paint = [&](int segment, int side) {
        const int fromCentre = segment < centre ? centre - 1 - segment : segment - centre;
        switch (side) {
        case 4: // the lower leading edge, turned toward the player: running lights
            if (fromCentre >= 11)
                return p.edge;
            return ((fromCentre % 2 == 0) != otherLights) ? p.light : p.lightOff;
        case 5: // underside, forward: the bay in the middle, its two rows pulsing in turn
        case 6:
            if (fromCentre < 2)
                return (side == 5) != otherLights ? p.bayGlow : p.bay;
            return side == 6 && fromCentre % 3 == 1 ? p.underPanel : p.under;
        case 7: // wingtip lights aft
            if (fromCentre == 11)
                return otherLights ? p.lightOff : p.light;
            return p.under;
        case 8:
            return p.edge;
        default:
            return (side + fromCentre) % 5 == 0 ? p.topPanel : p.top;
        }
    };
    Model m;
    m.Add(Loft("wing", rings, paint, {p.edge, p.edge}));

    // Two weapon pods hang under the wing, intakes forward.
    for (double side : {-1.0, 1.0}) {
        const double x = 250 * side;
        const double radius = 24;
        std::vector<Ring> pod;
        const double stations[][2] = {{-190, 0.55}, {-150, 1.0}, {60, 1.0}, {110, 0.8}};
        for (const auto& s : stations) {
            const double z = s[0];
            const double f = (LeadingEdge(x) - z) / (LeadingEdge(x) - TrailingEdge(x));
            const double y = Underside(x, std::clamp(f, 0.0, 1.0)) - radius * 0.45;
            pod.push_back(SuperRing({x, y, z}, {radius * s[1], 0, 0}, {0, radius * 0.7 * s[1], 0},
                                    8, 2.6, 0.3926990816987241));
        }
        const bool podLit = (side > 0) != otherLights;
        auto podPaint = [&](int segment, int s) {
            if (segment == 2 && (s == 5 || s == 6))
                return podLit ? p.light : p.lightOff;
            return p.pod;
        };
        m.Add(Loft("pod", pod, podPaint, {p.edge, podLit ? p.intake : p.bayGlow}));
    }
    m.Recentre();
    m.SetPose(Mat3::RotationX(-0.75));
    return m;
}

} // namespace assetgen
