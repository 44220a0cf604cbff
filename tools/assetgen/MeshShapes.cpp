/*
 * Builds closed triangle meshes (MeshPart) from parametric shapes. Ring builders (Lathe, Blade,
 * TubeLoop, Spike) make cross-section rings and pass them to LoftImpl, which joins consecutive
 * rings with quads or tip fans and can close the open ends with centroid caps. Extrude orients its
 * contours, insets them for chamfers, and caps both faces with Triangulate, which splices holes
 * into the outline through bridges and then clips ears. BevelBox and BoxPart build every face
 * through AddConvexFace, which winds each fan away from an inside point. The spheres repeatedly
 * split a seed polyhedron and push each new point back onto the unit sphere.
 */
#include "tools/assetgen/MeshShapes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>

namespace assetgen {

// The paint is captured by value, so the returned function does not depend on the argument staying
// alive; both indices are ignored.
BandPaint Uniform(const Paint& paint) {
    return [paint](int, int) { return paint; };
}

namespace {

// Mean of the ring's points; it is only called for rings of more than one point.
Vec3 Centroid(const Ring& ring) {
    Vec3 c;
    for (const Vec3& p : ring)
        c = c + p;
    return c * (1.0 / static_cast<double>(ring.size()));
}

// A null `caps` means a closed loop. Points are added ring by ring, so index[s][j] is the part id
// of point j of ring s, and paint gets the band number s and the side j.
MeshPart LoftImpl(const std::string& name, const std::vector<Ring>& rings, const BandPaint& paint,
                  const LoftCaps* caps) {
    MeshPart part(name);
    std::vector<std::vector<int>> index;
    for (const Ring& ring : rings) {
        std::vector<int> ids;
        for (const Vec3& p : ring)
            ids.push_back(part.AddPoint(p));
        index.push_back(std::move(ids));
    }
    const int count = static_cast<int>(rings.size());
    // With caps, 4 rings give 3 bands; as a loop they give 4, and band 3 joins ring 3 back to ring
    // 0 through the modulo.
    const int segments = caps ? count - 1 : count;
    for (int s = 0; s < segments; ++s) {
        const std::vector<int>& a = index[s];
        const std::vector<int>& b = index[(s + 1) % count];
        // Two tips in a row enclose no surface. The band still uses up its segment number, so
        // later bands keep their paint indices.
        if (a.size() == 1 && b.size() == 1)
            continue;
        // This is the quad a[j], a[j+1], b[j+1], b[j] with both a corners merged into the tip, so
        // fans keep the same winding as quads. The branch for a tip in b merges the b corners the
        // same way.
        if (a.size() == 1) {
            const int n = static_cast<int>(b.size());
            for (int j = 0; j < n; ++j)
                part.AddTriangle(a[0], b[(j + 1) % n], b[j], paint(s, j));
        } else if (b.size() == 1) {
            const int n = static_cast<int>(a.size());
            for (int j = 0; j < n; ++j)
                part.AddTriangle(a[j], a[(j + 1) % n], b[0], paint(s, j));
        } else {
            // Quads pair point j of one ring with point j of the next, so both rings need the same
            // number of points.
            if (a.size() != b.size())
                throw std::logic_error("Loft: rings of different sizes");
            const int n = static_cast<int>(a.size());
            for (int j = 0; j < n; ++j)
                part.AddQuad(a[j], a[(j + 1) % n], b[(j + 1) % n], b[j], paint(s, j));
        }
    }
    // For rings turning counter-clockwise about the loft direction, the start cap is wound against
    // the ring order and faces backward, while the end cap follows the ring order and faces
    // forward. A tip at either end is already closed and gets no cap.
    if (caps) {
        if (rings.front().size() > 1) {
            const std::vector<int>& a = index.front();
            // The centroid is added after all ring points, so cap centre ids come after every ring
            // id.
            const int c = part.AddPoint(Centroid(rings.front()));
            const int n = static_cast<int>(a.size());
            for (int j = 0; j < n; ++j)
                part.AddTriangle(c, a[(j + 1) % n], a[j], caps->start);
        }
        if (rings.back().size() > 1) {
            const std::vector<int>& b = index.back();
            const int c = part.AddPoint(Centroid(rings.back()));
            const int n = static_cast<int>(b.size());
            for (int j = 0; j < n; ++j)
                part.AddTriangle(c, b[j], b[(j + 1) % n], caps->end);
        }
    }
    return part;
}

} // namespace

MeshPart Loft(const std::string& name, const std::vector<Ring>& rings, const BandPaint& paint,
              const LoftCaps& caps) {
    return LoftImpl(name, rings, paint, &caps);
}

// Passing no caps is what makes LoftImpl join the last ring back to the first.
MeshPart LoftLoop(const std::string& name, const std::vector<Ring>& rings, const BandPaint& paint) {
    return LoftImpl(name, rings, paint, nullptr);
}

// With exponent 2 the shaping is |c|^1 with its sign kept, so the points lie exactly at cos and
// sin.
Ring EllipseRing(const Vec3& centre, const Vec3& u, const Vec3& v, int n, double phase) {
    return SuperRing(centre, u, v, n, 2.0, phase);
}

Ring SuperRing(const Vec3& centre, const Vec3& u, const Vec3& v, int n, double exponent,
               double phase) {
    Ring ring;
    // Sign-keeping power |c|^(2/e). For e = 4 and c = cos 45° ≈ 0.707 it gives about 0.841, which
    // pushes points toward the corners of the u, v square.
    auto shape = [exponent](double c) {
        const double a = std::pow(std::abs(c), 2.0 / exponent);
        return c < 0 ? -a : a;
    };
    for (int k = 0; k < n; ++k) {
        // k stops at n - 1, so the ring goes one step short of a full turn; the loft closes it
        // through the modulo.
        const double t = phase + 2.0 * std::numbers::pi * k / n;
        ring.push_back(centre + u * shape(std::cos(t)) + v * shape(std::sin(t)));
    }
    return ring;
}

MeshPart Lathe(const std::string& name, const std::vector<ProfilePoint>& profile, int sides,
               const BandPaint& paint, const LoftCaps& caps, double phase) {
    std::vector<Ring> rings;
    for (const ProfilePoint& p : profile) {
        // A radius of 1e-9 or less becomes a single-point tip on the axis. Otherwise u × v = (0,
        // r², 0), so the ring turns counter-clockwise about +Y, matching a profile that runs
        // bottom to top; point 0 sits on the +Z side.
        if (p.radius <= 1e-9)
            rings.push_back({Vec3{0, p.height, 0}});
        else
            rings.push_back(
                EllipseRing({0, p.height, 0}, {0, 0, p.radius}, {p.radius, 0, 0}, sides, phase));
    }
    return Loft(name, rings, paint, caps);
}

MeshPart Blade(const std::string& name, const Vec3& rootLe, const Vec3& rootTe, const Vec3& tipLe,
               const Vec3& tipTe, const Vec3& across, double tipThin, const BandPaint& paint,
               const LoftCaps& caps) {
    // Side j runs from point j to j+1: side 0 goes from le to ridge+a, side 1 from ridge+a to te,
    // side 2 from te to ridge−a, side 3 from ridge−a to le.
    auto section = [](const Vec3& le, const Vec3& te, const Vec3& a) {
        const Vec3 ridge = Lerp(le, te, 0.4);
        return Ring{le, ridge + a, te, ridge - a};
    };
    std::vector<Ring> rings = {section(rootLe, rootTe, across),
                               section(tipLe, tipTe, across * tipThin)};
    // The sections must turn counter-clockwise about the root-to-tip direction; reversing them
    // renumbers the sides, which the paint must not notice.
    const Vec3 span = (tipLe + tipTe) * 0.5 - (rootLe + rootTe) * 0.5;
    const Ring& r = rings[0];
    // The normal of the turn le → ridge+a → te is tested against the span. A dot product of zero
    // is accepted as already counter-clockwise.
    if (Dot(Cross(r[1] - r[0], r[2] - r[1]), span) >= 0)
        return Loft(name, rings, paint, caps);
    // After the reversal, new side k runs backward along old side (6 − k) % 4. So 0 maps to 2, 1
    // to 1, 2 to 0 and 3 to 3, which is the remapping passed to Loft below.
    for (Ring& ring : rings)
        std::reverse(ring.begin(), ring.end());
    return Loft(
        name, rings, [&](int segment, int side) { return paint(segment, (6 - side) % 4); }, caps);
}

Mat3 FrameFromY(const Vec3& direction) {
    const Vec3 d = Normalized(direction);
    // The helper only needs to be far from parallel to d; switching to X when |d.z| ≥ 0.9 keeps
    // the cross product well away from zero. Because z = x × d, the columns (x, d, z) are
    // right-handed.
    const Vec3 helper = std::abs(d.z) < 0.9 ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    const Vec3 x = Normalized(Cross(d, helper));
    const Vec3 z = Cross(x, d);
    return Mat3::Columns(x, d, z);
}

// Shoelace formula, positive for counter-clockwise order. For the unit square (0,0), (1,0), (1,1),
// (0,1) the terms are 0, 1, 1, 0, giving an area of 1.
double SignedArea(const Contour& c) {
    double a = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const Vec2& p = c[i];
        const Vec2& q = c[(i + 1) % c.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

std::vector<Contour> Oriented(std::vector<Contour> contours) {
    for (std::size_t i = 0; i < contours.size(); ++i) {
        // Contour 0 is the outline and is made positive; every later contour is a hole and is made
        // negative. Zero area counts as not positive.
        const bool wantPositive = i == 0;
        if ((SignedArea(contours[i]) > 0) != wantPositive)
            std::reverse(contours[i].begin(), contours[i].end());
    }
    return contours;
}

// Each vertex moves along the unit bisector of the left normals (−dy, dx) of its two edges. The
// left side is inside an outline that runs counter-clockwise, and outside a hole that runs
// clockwise.
Contour Inset(const Contour& c, double distance) {
    Contour out;
    const std::size_t n = c.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2& prev = c[(i + n - 1) % n];
        const Vec2& cur = c[i];
        const Vec2& next = c[(i + 1) % n];
        auto leftNormal = [](const Vec2& a, const Vec2& b) {
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double len = std::hypot(dx, dy);
            return Vec2{-dy / len, dx / len};
        };
        const Vec2 n1 = leftNormal(prev, cur);
        const Vec2 n2 = leftNormal(cur, next);
        Vec2 m{n1.x + n2.x, n1.y + n2.y};
        const double mLen = std::hypot(m.x, m.y);
        // The two edges double straight back, so their normals cancel and there is no bisector;
        // the vertex follows the incoming edge's normal instead.
        if (mLen < 1e-9) {
            out.push_back({cur.x + n1.x * distance, cur.y + n1.y * distance});
            continue;
        }
        m = {m.x / mLen, m.y / mLen};
        // Mitre length, limited so that sharp tips do not shoot out.
        const double reach =
            std::min(distance / std::max(m.x * n1.x + m.y * n1.y, 1e-6), distance * 3.0);
        out.push_back({cur.x + m.x * reach, cur.y + m.y * reach});
    }
    return out;
}

// The first pass drops points within `tolerance` of the last kept point. The while loop then drops
// trailing points that fall back onto the first. The final loop removes collinear points one at a
// time.
Contour Cleaned(const Contour& c, double tolerance) {
    Contour pts;
    for (const Vec2& p : c)
        if (pts.empty() || std::hypot(p.x - pts.back().x, p.y - pts.back().y) > tolerance)
            pts.push_back(p);
    // The size check keeps at least one point even if every point lies within tolerance.
    while (pts.size() > 1 &&
           std::hypot(pts.front().x - pts.back().x, pts.front().y - pts.back().y) <= tolerance)
        pts.pop_back();
    bool changed = true;
    // The scan restarts after each erase because the neighbour indices shift. It stops at three
    // points, so a triangle is never thinned further.
    while (changed && pts.size() > 3) {
        changed = false;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const Vec2& a = pts[(i + pts.size() - 1) % pts.size()];
            const Vec2& b = pts[i];
            const Vec2& d = pts[(i + 1) % pts.size()];
            // cross/len is b's distance from the chord a–d, and along within [0, len²] means b
            // projects between a and d. Example: a = (0,0), d = (2,0), b = (1, 0.05) with
            // tolerance 0.1 gives distance 0.05 and along = 2, so b is removed.
            const double cross = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
            const double len = std::hypot(d.x - a.x, d.y - a.y);
            const double along = (b.x - a.x) * (d.x - a.x) + (b.y - a.y) * (d.y - a.y);
            if (len > 0 && std::abs(cross) / len <= tolerance && along >= 0 && along <= len * len) {
                pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
                break;
            }
        }
    }
    return pts;
}

namespace {

// Positive when o → a → b turns left, in the same convention as SignedArea.
double Cross2(const Vec2& o, const Vec2& a, const Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Compares coordinates rather than indices, so equal points match even when their ids differ.
bool Same(const Vec2& a, const Vec2& b) {
    return a.x == b.x && a.y == b.y;
}

// Expects a, b, c counter-clockwise. Points on an edge count as inside, so a vertex touching an
// ear blocks it.
bool InTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
    return Cross2(a, b, p) >= 0 && Cross2(b, c, p) >= 0 && Cross2(c, a, p) >= 0;
}

// Each corner's angle comes from atan2(|cross|, dot), which lies in [0, π].
double MinAngle(const Vec2& a, const Vec2& b, const Vec2& c) {
    auto angle = [](const Vec2& o, const Vec2& p, const Vec2& q) {
        const double ux = p.x - o.x, uy = p.y - o.y, vx = q.x - o.x, vy = q.y - o.y;
        return std::atan2(std::abs(ux * vy - uy * vx), ux * vx + uy * vy);
    };
    return std::min({angle(a, b, c), angle(b, c, a), angle(c, a, b)});
}

// Splices a clockwise hole into the polygon through a bridge from its rightmost point.
void BridgeHole(std::vector<int>& poly, const std::vector<int>& hole,
                const std::vector<Vec2>& pts) {
    // m is the hole's vertex with the greatest x; on ties the first one found is kept.
    int m = 0;
    for (int i = 1; i < static_cast<int>(hole.size()); ++i)
        if (pts[hole[i]].x > pts[hole[m]].x)
            m = i;
    const Vec2 M = pts[hole[m]];
    // A ray goes from M toward +x, and bestX tracks the nearest crossing with an outline edge.
    double bestX = 1e300;
    int candidate = -1;
    const int n = static_cast<int>(poly.size());
    for (int i = 0; i < n; ++i) {
        const Vec2& a = pts[poly[i]];
        const Vec2& b = pts[poly[(i + 1) % n]];
        // Skips edges that lie wholly above or wholly below the ray, but keeps any edge with an
        // endpoint exactly on it.
        if ((a.y > M.y) == (b.y > M.y) && a.y != M.y && b.y != M.y)
            continue;
        // A horizontal edge has no single crossing point. If it lies on the ray, its endpoints at
        // or right of M are offered directly.
        if (a.y == b.y) {
            if (a.y == M.y)
                for (int k : {i, (i + 1) % n})
                    if (pts[poly[k]].x >= M.x && pts[poly[k]].x < bestX) {
                        bestX = pts[poly[k]].x;
                        candidate = k;
                    }
            continue;
        }
        // x is where the edge meets y = M.y. The candidate is the edge's endpoint with the larger
        // x.
        const double x = a.x + (M.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x >= M.x && x < bestX) {
            bestX = x;
            candidate = a.x > b.x ? i : (i + 1) % n;
        }
    }
    // No crossing at or to the right of M means nothing of the outline encloses the hole on that
    // side.
    if (candidate < 0)
        throw std::logic_error("Triangulate: hole outside its outline");
    // A reflex vertex inside the triangle M, hit point, candidate would block the bridge: take
    // the one closest in angle to the ray instead.
    const Vec2 hit{bestX, M.y};
    const Vec2 P = pts[poly[candidate]];
    // If the ray met the candidate vertex itself, the bridge lies along the ray and nothing can
    // block it.
    if (!Same(P, hit)) {
        double bestTan = 1e300;
        for (int i = 0; i < n; ++i) {
            const Vec2& v = pts[poly[i]];
            if (i == candidate || v.x < M.x)
                continue;
            const Vec2& prev = pts[poly[(i + n - 1) % n]];
            const Vec2& next = pts[poly[(i + 1) % n]];
            const bool reflex = Cross2(prev, v, next) < 0;
            // The triangle's vertex order is chosen by whether P lies below or above the ray, so
            // that InTriangle always sees it counter-clockwise.
            const bool inside = P.y < M.y ? InTriangle(v, M, P, hit) : InTriangle(v, M, hit, P);
            if (!reflex || !inside)
                continue;
            // The 1e-12 floor keeps a vertex directly above or below M from dividing by zero.
            const double tan = std::abs(v.y - M.y) / std::max(v.x - M.x, 1e-12);
            if (tan < bestTan) {
                bestTan = tan;
                candidate = i;
            }
        }
    }
    // For poly [0,1,2,3], candidate 1 and hole [4,5,6] with m = 0, the result is
    // [0,1,4,5,6,4,1,2,3]. The candidate and M each appear twice, forming a zero-width seam.
    std::vector<int> out(poly.begin(), poly.begin() + candidate + 1);
    const int h = static_cast<int>(hole.size());
    for (int k = 0; k <= h; ++k)
        out.push_back(hole[(m + k) % h]);
    out.push_back(poly[candidate]);
    out.insert(out.end(), poly.begin() + candidate + 1, poly.end());
    poly = std::move(out);
}

} // namespace

// Points are concatenated in contour order, so the returned indices refer to that flattening.
// Bridging only repeats ids and never adds points.
std::vector<std::array<int, 3>> Triangulate(const std::vector<Contour>& contours) {
    std::vector<Vec2> pts;
    std::vector<std::vector<int>> rings;
    for (const Contour& c : contours) {
        std::vector<int> ids;
        for (const Vec2& p : c) {
            ids.push_back(static_cast<int>(pts.size()));
            pts.push_back(p);
        }
        rings.push_back(std::move(ids));
    }
    // Needs at least one contour; any others are treated as holes.
    std::vector<int> poly = rings[0];
    std::vector<std::vector<int>> holes(rings.begin() + 1, rings.end());
    // Holes are bridged from the rightmost first. Later holes can then bridge onto vertices of
    // holes already spliced into poly.
    std::sort(holes.begin(), holes.end(),
              [&](const std::vector<int>& a, const std::vector<int>& b) {
                  auto maxX = [&](const std::vector<int>& r) {
                      double m = -1e300;
                      for (int i : r)
                          m = std::max(m, pts[i].x);
                      return m;
                  };
                  return maxX(a) > maxX(b);
              });
    for (const std::vector<int>& hole : holes)
        BridgeHole(poly, hole, pts);

    std::vector<std::array<int, 3>> triangles;
    // Ear clipping: a corner qualifies if it turns left and no other vertex lies in or on its
    // triangle. The qualifying corner with the largest smallest angle is clipped, which favours
    // well-shaped triangles. Each pass scans every corner against every vertex.
    while (poly.size() > 3) {
        const int n = static_cast<int>(poly.size());
        int best = -1;
        double bestAngle = -1;
        for (int i = 0; i < n; ++i) {
            const Vec2& a = pts[poly[(i + n - 1) % n]];
            const Vec2& b = pts[poly[i]];
            const Vec2& c = pts[poly[(i + 1) % n]];
            const double turn = Cross2(a, b, c);
            if (turn <= 0)
                continue;
            bool blocked = false;
            for (int k = 0; k < n && !blocked; ++k) {
                const Vec2& p = pts[poly[k]];
                // Vertices at the ear's own corners are skipped by position, so the repeated seam
                // vertices do not block the ear.
                if (Same(p, a) || Same(p, b) || Same(p, c))
                    continue;
                blocked = InTriangle(p, a, b, c);
            }
            if (blocked)
                continue;
            const double angle = MinAngle(a, b, c);
            if (angle > bestAngle) {
                bestAngle = angle;
                best = i;
            }
        }
        if (best < 0) {
            // Only flat corners left (a bridge's seam or a straight run): drop one.
            for (int i = 0; i < n && best < 0; ++i) {
                const Vec2& a = pts[poly[(i + n - 1) % n]];
                const Vec2& b = pts[poly[i]];
                const Vec2& c = pts[poly[(i + 1) % n]];
                // The tolerance grows with a's coordinates, so large coordinates still count as
                // flat.
                if (std::abs(Cross2(a, b, c)) <= 1e-9 * (1 + std::abs(a.x) + std::abs(a.y)))
                    best = i;
            }
            if (best < 0)
                throw std::logic_error("Triangulate: no ear found");
            poly.erase(poly.begin() + best);
            continue;
        }
        triangles.push_back({poly[(best + n - 1) % n], poly[best], poly[(best + 1) % n]});
        poly.erase(poly.begin() + best);
    }
    // A leftover triangle with zero or negative turn is dropped. Input of fewer than three points
    // yields no triangles.
    if (poly.size() == 3 && Cross2(pts[poly[0]], pts[poly[1]], pts[poly[2]]) > 0)
        triangles.push_back({poly[0], poly[1], poly[2]});
    return triangles;
}

MeshPart Extrude(const std::string& name, const std::vector<Contour>& input, double z0, double z1,
                 const ExtrudePaint& paint, double frontBevel, double backBevel) {
    // Triangulate and the inward insets both rely on this orientation. An inset keeps the point
    // count, so every layer has the same shape of ids.
    const std::vector<Contour> full = Oriented(input);
    std::vector<Contour> frontFace = full, backFace = full;
    if (frontBevel > 0)
        for (Contour& c : frontFace)
            c = Inset(c, frontBevel);
    if (backBevel > 0)
        for (Contour& c : backFace)
            c = Inset(c, backBevel);

    MeshPart part(name);
    // One layer of points per contour set and depth.
    auto layer = [&](const std::vector<Contour>& set, double z) {
        // Each call adds new points, so two layers share ids only where the code below reuses one
        // layer for another.
        std::vector<std::vector<int>> ids;
        for (const Contour& c : set) {
            std::vector<int> r;
            for (const Vec2& p : c)
                r.push_back(part.AddPoint({p.x, p.y, z}));
            ids.push_back(std::move(r));
        }
        return ids;
    };
    // For outline edges going counter-clockwise and upper at the greater z, the quad's normal is
    // the edge direction × +Z, which points away from the material. Hole edges run clockwise and
    // so face into the hole.
    auto band = [&](const std::vector<std::vector<int>>& lower,
                    const std::vector<std::vector<int>>& upper, const Paint& p) {
        for (std::size_t c = 0; c < lower.size(); ++c) {
            const int n = static_cast<int>(lower[c].size());
            for (int j = 0; j < n; ++j)
                part.AddQuad(lower[c][j], lower[c][(j + 1) % n], upper[c][(j + 1) % n], upper[c][j],
                             p);
        }
    };
    // Flattening in contour order matches Triangulate's numbering, so triangle indices map
    // directly to part ids. Triangulate's counter-clockwise triangles face +Z; the back cap swaps
    // two corners to face −Z.
    auto cap = [&](const std::vector<Contour>& set, const std::vector<std::vector<int>>& ids,
                   bool facingFront, const Paint& p) {
        std::vector<int> flat;
        for (const auto& r : ids)
            flat.insert(flat.end(), r.begin(), r.end());
        for (const auto& t : Triangulate(set)) {
            if (facingFront)
                part.AddTriangle(flat[t[0]], flat[t[1]], flat[t[2]], p);
            else
                part.AddTriangle(flat[t[0]], flat[t[2]], flat[t[1]], p);
        }
    };

    // Example: z0 = 0, z1 = 1 and frontBevel 0.1 put the full outline at z = 0.9 and the front
    // face, inset by 0.1, at z = 1, joined by a 45° bevel band. Without a bevel, the face layer
    // and the wall layer are the same ids, so the caps share points with the side quads.
    const auto back = layer(backFace, z0);
    const auto wallLow = backBevel > 0 ? layer(full, z0 + backBevel) : back;
    const auto wallHigh = frontBevel > 0 ? layer(full, z1 - frontBevel) : layer(full, z1);
    const auto front = frontBevel > 0 ? layer(frontFace, z1) : wallHigh;
    cap(backFace, back, false, paint.back);
    if (backBevel > 0)
        band(back, wallLow, paint.bevel);
    band(wallLow, wallHigh, paint.side);
    if (frontBevel > 0)
        band(wallHigh, front, paint.bevel);
    cap(frontFace, front, true, paint.front);
    return part;
}

// The sum of p_i × p_{i+1} over a closed loop is twice its area vector, whatever the origin, so it
// gives the face direction. The loop is reversed when that direction points toward `inside`.
void AddConvexFace(MeshPart& part, const std::vector<int>& loop, const Paint& paint,
                   const Vec3& inside) {
    const auto& pts = part.Points();
    Vec3 centre;
    Vec3 normal;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        centre = centre + pts[loop[i]];
        normal = normal + Cross(pts[loop[i]], pts[loop[(i + 1) % loop.size()]]);
    }
    centre = centre * (1.0 / static_cast<double>(loop.size()));
    std::vector<int> ordered = loop;
    if (Dot(normal, centre - inside) < 0)
        std::reverse(ordered.begin(), ordered.end());
    // Fanning from the first point needs a convex loop; a loop of fewer than three points adds no
    // triangles.
    for (std::size_t i = 1; i + 1 < ordered.size(); ++i)
        part.AddTriangle(ordered[0], ordered[i], ordered[i + 1], paint);
}

// BevelBox centres the box on the origin, so the result is moved to the box centre. With a bevel
// of 0 it yields six quads on eight shared points.
MeshPart BoxPart(const std::string& name, const Vec3& min, const Vec3& max, const Paint& paint) {
    const Vec3 h = (max - min) * 0.5;
    return BevelBox(name, h, 0, [&](const Vec3&, bool) { return paint; })
        .Translate((min + max) * 0.5);
}

// Bit k of a corner index is set when that corner's k coordinate is positive. Each corner gets one
// point per axis: full out along that axis and pulled in by the bevel on the other two.
MeshPart BevelBox(const std::string& name, const Vec3& half, double bevel,
                  const std::function<Paint(const Vec3& normal, bool bevel)>& paint) {
    MeshPart part(name);
    const double h[3] = {half.x, half.y, half.z};
    // ids[corner][axis]: the corner's point on the face across `axis`.
    int ids[8][3];
    // For example, corner 5 (binary 101) is +x, −y, +z.
    auto sign = [](int corner, int axis) { return (corner >> axis) & 1 ? 1.0 : -1.0; };
    for (int c = 0; c < 8; ++c)
        for (int a = 0; a < 3; ++a) {
            double p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = sign(c, k) * (k == a ? h[k] : h[k] - bevel);
            // With no bevel, the three points of a corner coincide, so axes 1 and 2 reuse the
            // axis-0 id, leaving 8 points in all.
            ids[c][a] = bevel > 0 || a == 0 ? part.AddPoint({p[0], p[1], p[2]}) : ids[c][0];
        }
    const Vec3 origin{};
    auto axisVec = [](int a, double s) {
        return Vec3{a == 0 ? s : 0.0, a == 1 ? s : 0.0, a == 2 ? s : 0.0};
    };
    // Each of the six faces takes its four corners' points for axis a. AddConvexFace fixes the
    // winding against the origin, so the order of the pairs only has to go around the face.
    for (int a = 0; a < 3; ++a)
        for (double s : {-1.0, 1.0}) {
            const int b = (a + 1) % 3, c = (a + 2) % 3;
            std::vector<int> loop;
            for (auto [sb, sc] : {std::pair{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}}) {
                int corner = 0;
                corner |= (s > 0 ? 1 : 0) << a;
                corner |= (sb > 0 ? 1 : 0) << b;
                corner |= (sc > 0 ? 1 : 0) << c;
                loop.push_back(ids[corner][a]);
            }
            AddConvexFace(part, loop, paint(axisVec(a, s), false), origin);
        }
    if (bevel <= 0)
        return part;
    // There are 12 edge bevels: for each pair of axes a and b and each sign pair, lo and hi are
    // the two corners that differ only along the third axis c. Each quad joins those corners'
    // points on the a face and the b face.
    for (int a = 0; a < 3; ++a) {
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        for (double sa : {-1.0, 1.0})
            for (double sb : {-1.0, 1.0}) {
                int lo = ((sa > 0 ? 1 : 0) << a) | ((sb > 0 ? 1 : 0) << b);
                int hi = lo | (1 << c);
                const Vec3 n = Normalized(axisVec(a, sa) + axisVec(b, sb));
                AddConvexFace(part, {ids[lo][a], ids[hi][a], ids[hi][b], ids[lo][b]},
                              paint(n, true), origin);
            }
    }
    // Each corner triangle joins the corner's three face points, and its paint normal is the
    // corner's diagonal.
    for (int c = 0; c < 8; ++c) {
        const Vec3 n = Normalized({sign(c, 0), sign(c, 1), sign(c, 2)});
        AddConvexFace(part, {ids[c][0], ids[c][1], ids[c][2]}, paint(n, true), origin);
    }
    return part;
}

namespace {

// Each pass splits every triangle into four, keeping the parent's winding, so faces grow fourfold
// per pass. With no subdivisions, the seed faces are used as they are.
MeshPart Subdivided(const std::string& name, std::vector<Vec3> points,
                    std::vector<std::array<int, 3>> faces, int subdivisions, const Paint& paint) {
    for (Vec3& p : points)
        p = Normalized(p);
    for (int s = 0; s < subdivisions; ++s) {
        // Midpoints are keyed by the unordered edge, so the two faces on an edge share one
        // midpoint id and the mesh stays closed. The map is rebuilt each pass.
        std::map<std::pair<int, int>, int> mid;
        auto middle = [&](int a, int b) {
            const auto key = std::minmax(a, b);
            auto it = mid.find(key);
            if (it != mid.end())
                return it->second;
            points.push_back(Normalized(points[a] + points[b]));
            const int id = static_cast<int>(points.size()) - 1;
            mid.emplace(key, id);
            return id;
        };
        std::vector<std::array<int, 3>> next;
        for (const auto& f : faces) {
            const int ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
            next.push_back({f[0], ab, ca});
            next.push_back({ab, f[1], bc});
            next.push_back({ca, bc, f[2]});
            next.push_back({ab, bc, ca});
        }
        faces = std::move(next);
    }
    MeshPart part(name);
    for (const Vec3& p : points)
        part.AddPoint(p);
    for (const auto& f : faces)
        part.AddTriangle(f[0], f[1], f[2], paint);
    return part;
}

} // namespace

// The six axis points form an octahedron whose faces wind outward. For example, {4,0,2} is +Z, +X,
// +Y, with its normal along (1,1,1).
MeshPart OctaSphere(const std::string& name, int subdivisions, const Paint& paint) {
    std::vector<Vec3> p = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<std::array<int, 3>> f = {{4, 0, 2}, {4, 2, 1}, {4, 1, 3}, {4, 3, 0},
                                         {5, 2, 0}, {5, 1, 2}, {5, 3, 1}, {5, 0, 3}};
    return Subdivided(name, p, f, subdivisions, paint);
}

// t is the golden ratio (1 + √5)/2. The 12 points are cyclic permutations of (0, ±1, ±t), three
// orthogonal golden rectangles, which Subdivided projects onto the unit sphere.
MeshPart IcoSphere(const std::string& name, int subdivisions, const Paint& paint) {
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    std::vector<Vec3> p = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                           {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                           {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::array<int, 3>> f = {
        {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    return Subdivided(name, p, f, subdivisions, paint);
}

MeshPart TubeLoop(const std::string& name, const std::vector<Vec3>& path, double radius, int sides,
                  const BandPaint& paint) {
    Vec3 centre;
    for (const Vec3& p : path)
        centre = centre + p;
    centre = centre * (1.0 / static_cast<double>(path.size()));
    const int n = static_cast<int>(path.size());
    std::vector<Ring> rings;
    for (int i = 0; i < n; ++i) {
        // The tangent is the central difference between the two neighbours. The path's point
        // average serves as the outward reference for every ring.
        const Vec3 t = Normalized(path[(i + 1) % n] - path[(i + n - 1) % n]);
        const Vec3 out = path[i] - centre;
        // u is the outward offset with its tangent part removed. Then v = t × u gives u × v = t,
        // so each ring turns counter-clockwise about the path direction as LoftLoop expects, and
        // ring point 0 lies on the outward side.
        const Vec3 u = Normalized(out - t * Dot(out, t));
        const Vec3 v = Cross(t, u);
        rings.push_back(EllipseRing(path[i], u * radius, v * radius, sides));
    }
    return LoftLoop(name, rings, paint);
}

// The profile is the full radius at the base, 40% of the radius at 60% of the length, and a tip at
// the full length. Band 0 takes `side` and band 1 takes `tip`, and the base cap uses `side`. The
// result is built along +Y and then transformed with the frame whose Y column is `direction` and
// with `base`.
MeshPart Spike(const std::string& name, const Vec3& base, const Vec3& direction, double radius,
               double length, int sides, const Paint& side, const Paint& tip, double phase) {
    MeshPart part = Lathe(
        name, {{radius, 0}, {radius * 0.4, length * 0.6}, {0, length}}, sides,
        [&](int segment, int) { return segment == 0 ? side : tip; }, {side, side}, phase);
    return part.Transform(FrameFromY(direction), base);
}

} // namespace assetgen
