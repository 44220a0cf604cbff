/*
 * Triangulates one planar face with holes in a 2D projection. TriangulateFace projects every
 * contour onto the plane across the outer contour's dominant normal axis, keeping the outer ring
 * counter-clockwise and turning holes clockwise. BridgeHole then splices each hole into the outer
 * ring through a cut, rightmost holes first, so that one simple loop remains. EarClip cuts that
 * loop into triangles. Both steps charge one shared budget for their work: running out makes the
 * bridging give up and the ear clipping finish with a fan.
 */
#include "platform/model3dmf/Triangulate.h"

#include <algorithm>
#include <cmath>

namespace platform::model3dmf {

namespace {

// A contour vertex after projection: index is what goes into the output triangles, while u and v
// serve only the geometry tests.
struct Slot {
    uint32_t index; // into the caller's points
    double u, v;
};

// Twice the signed area of triangle abc: positive when c lies left of a to b, that is, when a, b,
// c turn counter-clockwise.
double Cross2(const Slot& a, const Slot& b, const Slot& c) {
    return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

bool SamePlace(const Slot& a, const Slot& b) {
    return a.u == b.u && a.v == b.v;
}

// Shoelace sum, positive for a counter-clockwise ring: the unit square (0,0),(1,0),(1,1),(0,1)
// gives 2 / 2 = 1. The ring needs at least one vertex, since j starts at size - 1.
double SignedArea(const std::vector<Slot>& ring) {
    double area = 0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        area += (ring[j].u - ring[i].u) * (ring[j].v + ring[i].v);
    return area / 2;
}

// Proper or touching intersection of segments pq and rs, ignoring shared end points.
bool SegmentsMeet(const Slot& p, const Slot& q, const Slot& r, const Slot& s) {
    // End points at the same position count as no meeting, so a cut ending on a ring vertex is not
    // blocked by the two edges at that vertex.
    if (SamePlace(p, r) || SamePlace(p, s) || SamePlace(q, r) || SamePlace(q, s))
        return false;
    const double d1 = Cross2(p, q, r);
    const double d2 = Cross2(p, q, s);
    const double d3 = Cross2(r, s, p);
    const double d4 = Cross2(r, s, q);
    // Proper crossing: each segment's ends lie strictly on opposite sides of the other.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    auto onSegment = [](const Slot& a, const Slot& b, const Slot& c) {
        return std::min(a.u, b.u) <= c.u && c.u <= std::max(a.u, b.u) &&
               std::min(a.v, b.v) <= c.v && c.v <= std::max(a.v, b.v);
    };
    // Collinear cases: a zero cross product plus a bounding-box test finds an end point lying on
    // the other segment.
    return (d1 == 0 && onSegment(p, q, r)) || (d2 == 0 && onSegment(p, q, s)) ||
           (d3 == 0 && onSegment(r, s, p)) || (d4 == 0 && onSegment(r, s, q));
}

// Tests ab against every edge of the closed ring, including the one from the last vertex back to
// the first.
bool CrossesAny(const Slot& a, const Slot& b, const std::vector<Slot>& ring) {
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        if (SegmentsMeet(a, b, ring[j], ring[i]))
            return true;
    }
    return false;
}

// Joins a hole to the ring through a cut from the hole's rightmost vertex to the nearest ring
// vertex it can see, so that the ring stays one simple loop.
bool BridgeHole(std::vector<Slot>& ring, const std::vector<std::vector<Slot>>& holes, size_t which,
                int64_t& budget) {
    const std::vector<Slot>& hole = holes[which];
    // Rightmost vertex of the hole; on equal u the first one found is kept.
    size_t m = 0;
    for (size_t i = 1; i < hole.size(); ++i) {
        if (hole[i].u > hole[m].u)
            m = i;
    }
    const Slot& from = hole[m];
    budget -= static_cast<int64_t>(ring.size() * 16); // the sort below
    if (budget < 0)
        return false;
    std::vector<size_t> order(ring.size());
    for (size_t i = 0; i < ring.size(); ++i)
        order[i] = i;
    auto distance = [&](size_t i) {
        const double du = ring[i].u - from.u;
        const double dv = ring[i].v - from.v;
        return du * du + dv * dv;
    };
    // Nearest first; stable, so ring vertices at equal distance are tried in ring order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return distance(a) < distance(b); });
    for (size_t candidate : order) {
        budget -= static_cast<int64_t>(ring.size() + hole.size());
        if (budget < 0)
            return false;
        const Slot& to = ring[candidate];
        // The cut must cross neither the ring, which already holds every hole bridged so far, nor
        // the hole itself.
        if (CrossesAny(from, to, ring) || CrossesAny(from, to, hole))
            continue;
        bool blocked = false;
        // Holes after this one are not in the ring yet, so each is checked on its own.
        for (size_t other = which + 1; other < holes.size(); ++other) {
            budget -= static_cast<int64_t>(holes[other].size());
            if (CrossesAny(from, to, holes[other])) {
                blocked = true;
                break;
            }
        }
        if (blocked)
            continue;
        std::vector<Slot> joined;
        joined.reserve(ring.size() + hole.size() + 2);
        // Splice: ring up to and including the target, the whole hole starting and ending at its
        // rightmost vertex, the target again, then the rest of the ring. With ring r0..r3,
        // candidate 1, hole h0..h2 and m = 2 this gives r0 r1 h2 h0 h1 h2 r1 r2 r3, size ring +
        // hole + 2.
        joined.insert(joined.end(), ring.begin(), ring.begin() + static_cast<long>(candidate) + 1);
        for (size_t k = 0; k <= hole.size(); ++k)
            joined.push_back(hole[(m + k) % hole.size()]);
        joined.push_back(to);
        joined.insert(joined.end(), ring.begin() + static_cast<long>(candidate) + 1, ring.end());
        ring = std::move(joined);
        return true;
    }
    // No ring vertex can be reached without a crossing, so the face fails.
    return false;
}

// True when p is inside the counter-clockwise triangle abc or on one of its edges.
bool InsideOrOn(const Slot& p, const Slot& a, const Slot& b, const Slot& c) {
    return Cross2(a, b, p) >= 0 && Cross2(b, c, p) >= 0 && Cross2(c, a, p) >= 0;
}

void EarClip(const std::vector<Slot>& ring, std::vector<IndexTriangle>& out, int64_t& budget) {
    const size_t n = ring.size();
    // The remaining polygon is a doubly linked list over ring positions; clipping an ear only
    // relinks its two neighbours.
    std::vector<size_t> prev(n), next(n);
    for (size_t i = 0; i < n; ++i) {
        prev[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
    }
    size_t remaining = n;
    size_t at = 0;
    size_t tried = 0;
    while (remaining > 3) {
        const size_t a = prev[at], b = at, c = next[at];
        // A reflex or flat corner is never an ear.
        bool ear = Cross2(ring[a], ring[b], ring[c]) > 0;
        budget -= static_cast<int64_t>(remaining);
        // Walks the other remaining vertices; positions equal to a, b or c are skipped, since
        // bridge cuts repeat vertices at the same place.
        for (size_t p = next[c]; ear && p != a; p = next[p]) {
            const Slot& s = ring[p];
            if (SamePlace(s, ring[a]) || SamePlace(s, ring[b]) || SamePlace(s, ring[c]))
                continue;
            ear = !InsideOrOn(s, ring[a], ring[b], ring[c]);
        }
        if (ear) {
            out.push_back({ring[a].index, ring[b].index, ring[c].index});
            next[a] = c;
            prev[c] = a;
            --remaining;
            // Continue at c, whose corner just changed, and count attempts afresh.
            at = c;
            tried = 0;
            continue;
        }
        // tried counts corners looked at since the last ear; more than remaining means a full lap
        // found none.
        if (++tried > remaining || budget < 0) {
            // Self-intersecting or out of budget: close what is left as a fan.
            for (size_t p = next[at]; next[p] != at; p = next[p])
                out.push_back({ring[at].index, ring[p].index, ring[next[p]].index});
            return;
        }
        at = next[at];
    }
    // Exactly three vertices are left, forming the last triangle.
    out.push_back({ring[prev[at]].index, ring[at].index, ring[next[at]].index});
}

} // namespace

bool TriangulateFace(const std::vector<Vec3>& points,
                     const std::vector<std::vector<uint32_t>>& contours,
                     std::vector<IndexTriangle>& out, int64_t& budget) {
    // Only EarClip appends to out, so every false return leaves out unchanged, though budget may
    // already be spent.
    if (contours.empty() || contours[0].size() < 3 || budget <= 0)
        return false;
    // Newell's normal of the outer contour picks the plane to project on.
    const auto& outer = contours[0];
    Vec3 normal{0, 0, 0};
    for (size_t i = 0, j = outer.size() - 1; i < outer.size(); j = i++) {
        const Vec3& p = points[outer[j]];
        const Vec3& q = points[outer[i]];
        normal[0] += (p[1] - q[1]) * (p[2] + q[2]);
        normal[1] += (p[2] - q[2]) * (p[0] + q[0]);
        normal[2] += (p[0] - q[0]) * (p[1] + q[1]);
    }
    // A false from Normalize ends the face; collinear points, for one, give a zero Newell normal.
    if (!Normalize(normal))
        return false;
    // The axis with the largest normal component is dropped in the projection, which keeps the
    // projected area largest.
    int axis = 0;
    for (int k = 1; k < 3; ++k) {
        if (std::abs(normal[k]) > std::abs(normal[axis]))
            axis = k;
    }
    // The two remaining axes in cyclic order see the contour counter-clockwise about +axis.
    int uAxis = (axis + 1) % 3;
    int vAxis = (axis + 2) % 3;
    // Example: normal (0,0,1) projects onto (x, y); for (0,0,-1) the swap gives (y, x), mirroring
    // the view so the same contour still runs counter-clockwise.
    if (normal[axis] < 0)
        std::swap(uAxis, vAxis);

    auto project = [&](const std::vector<uint32_t>& contour) {
        std::vector<Slot> ring;
        ring.reserve(contour.size());
        for (uint32_t index : contour)
            ring.push_back({index, points[index][uAxis], points[index][vAxis]});
        return ring;
    };
    std::vector<Slot> ring = project(outer);
    // Written as !(area > 0) so that a NaN area is rejected as well as a zero or clockwise one.
    if (!(SignedArea(ring) > 0))
        return false;

    std::vector<std::vector<Slot>> holes;
    for (size_t h = 1; h < contours.size(); ++h) {
        if (contours[h].size() < 3)
            continue;
        std::vector<Slot> hole = project(contours[h]);
        const double area = SignedArea(hole);
        // Degenerate holes are dropped rather than failing the face.
        if (area == 0 || !std::isfinite(area))
            continue;
        // Holes are made clockwise, opposite to the outer ring, so the spliced ring keeps one
        // winding.
        if (area > 0)
            std::reverse(hole.begin(), hole.end());
        holes.push_back(std::move(hole));
    }
    // Rightmost holes first, so that a later cut never has to cross an earlier hole.
    std::stable_sort(holes.begin(), holes.end(), [](const auto& a, const auto& b) {
        auto right = [](const std::vector<Slot>& ring) {
            double u = ring[0].u;
            for (const Slot& s : ring)
                u = std::max(u, s.u);
            return u;
        };
        return right(a) > right(b);
    });
    // Every hole must bridge; one that cannot fails the whole face.
    for (size_t h = 0; h < holes.size(); ++h) {
        if (!BridgeHole(ring, holes, h, budget))
            return false;
    }
    EarClip(ring, out, budget);
    return true;
}

} // namespace platform::model3dmf
