/*
 * Turns a parsed object tree into one flat list of transformed, colored triangles in a Mesh, plus
 * the box around them. Flatten builds a Flattener whose Run first collects every TableOfContents
 * entry, so Reference nodes can be resolved by id, then walks the top-level nodes. During the walk
 * a State (matrix, colors, lighting, winding) is updated by transforms, shaders, attribute sets
 * and orientation styles, and groups work on a copy of it. Each geometry is read with a Cursor,
 * combined with the attribute arrays, sets and set lists attached in its container, and cut into
 * triangles for EmitTriangle, which places them, checks them and appends them. A Malformed object
 * is caught and reported for that object alone, while caps on visits, reference expansions,
 * vertices and triangulation work bound the effort.
 */
#include "platform/model3dmf/Flatten.h"

#include "platform/model3dmf/Cursor.h"
#include "platform/model3dmf/Geometry.h"
#include "platform/model3dmf/Triangulate.h"

#include <algorithm>
#include <cfloat>
#include <limits>
#include <span>
#include <unordered_map>

namespace platform::model3dmf {

namespace {

// Reference loops that fan out could otherwise multiply a small file into billions of triangles.
constexpr int kMaxExpansions = 1 << 16;
// Total Visit calls over the whole run, 4,194,304. Past this cap every node is dropped with a
// single warning.
constexpr int kMaxVisits = 1 << 22;
// 3 × 2^19 = 1,572,864 vertices, so at most 524,288 triangles fit in one mesh. EmitTriangle stops
// appending at this cap.
constexpr size_t kMaxVertices = 3 * (size_t{1} << 19);
// Ear-clipping work for all faces of one text; faces past it are fanned.
constexpr int64_t kTriangulationBudget = 20'000'000;

// Bits of a DisplayGroupState as Flags returns them. Only these two are ever tested; the other
// names in VisitGroup's table are OR-ed in and then ignored.
enum : uint32_t { kInline = 1, kDoNotDraw = 2 };

// Values an attribute set gives. Each has-flag says whether its value is set, so an unset field
// never replaces an inherited one.
struct Overrides {
    bool hasDiffuse = false;
    bool hasTransparency = false;
    bool hasNormal = false;
    Vec3 diffuse{};
    Vec3 transparency{};
    Vec3 normal{};

    // Fields set in o replace this one's, and fields unset in o keep the current values. When
    // several sets are merged in file order, the last one to name a value wins.
    void Merge(const Overrides& o) {
        if (o.hasDiffuse) {
            hasDiffuse = true;
            diffuse = o.diffuse;
        }
        if (o.hasTransparency) {
            hasTransparency = true;
            transparency = o.transparency;
        }
        if (o.hasNormal) {
            hasNormal = true;
            normal = o.normal;
        }
    }
};

// Inherited drawing state passed down the traversal. Groups change a copy, so changes stay inside
// a group unless it is inline. Colors start white, lighting on, winding counter-clockwise.
struct State {
    Matrix m;
    Vec3 diffuse{1, 1, 1};
    Vec3 transparency{1, 1, 1};
    bool lit = true;
    bool clockwise = false;
};

// One geometry's transform, prepared once for all its triangles.
struct Placement {
    Matrix m;
    NormalMap normals;
    bool flip;
    float lit;

    // flip is set when exactly one of two things holds: a mirroring matrix (negative determinant)
    // or a clockwise style; together they cancel. Example: Scale -1 1 1 has determinant -1, so
    // with the default style flip is set and EmitTriangle swaps two corners.
    explicit Placement(const State& s)
        : m(s.m), normals(s.m), flip((s.m.Determinant3() < 0) != s.clockwise),
          lit(s.lit ? 1.0f : 0.0f) {}
};

// One corner before transformation, with colors already chosen by MakeCorner. normal points into
// the ElementSets it came from, which must outlive the corner.
struct Corner {
    Vec3 position{};
    Vec3 diffuse{1, 1, 1};
    Vec3 transparency{1, 1, 1};
    const Vec3* normal = nullptr; // smooth normal of this corner, if any
};

// Per-element values of one geometry: an attribute array or the entries of an attribute set list.
struct Layer {
    std::vector<Vec3> values;
    std::vector<bool> present; // empty when every element has a value

    // False past the end of values, which covers a layer never filled. A layer filled from an
    // attribute array has no present mask, so every element counts.
    bool Has(size_t i) const { return i < values.size() && (present.empty() || present[i]); }
};

// Per-element layers of one element kind: the triangles or points of a TriMesh, or the vertices or
// faces of a polygon or Mesh.
struct ElementSets {
    Layer diffuse, transparency, normal;
};

// Accepts lengths between 1e-6 and 1e6 (squared bounds 1e-12 and 1e12) and rejects NaN or
// infinity. When a normal fails, callers fall back to another normal.
bool SaneNormal(const Vec3& n) {
    const double length2 = Dot(n, n);
    return std::isfinite(length2) && length2 > 1e-12 && length2 < 1e12;
}

// Clamps a color channel into 0..1 for the float vertex color; e.g. 1.4 becomes 1 and -0.2 becomes
// 0.
float Unit(double v) {
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

bool IsGeometry(Kind k) {
    return k == Kind::TriMesh || k == Kind::Triangle || k == Kind::Polygon ||
           k == Kind::PolygonMesh;
}

// Reset counts as a transform, so Visit hands it to ApplyTransform and ordered groups sort it with
// the other transforms.
bool IsTransform(Kind k) {
    return k == Kind::Translate || k == Kind::Scale || k == Kind::Rotate ||
           k == Kind::RotateAboutPoint || k == Kind::RotateAboutAxis || k == Kind::Quaternion ||
           k == Kind::Matrix || k == Kind::Reset;
}

bool IsShader(Kind k) {
    return k == Kind::NullIllumination || k == Kind::LambertIllumination ||
           k == Kind::PhongIllumination || k == Kind::OtherShader;
}

// Short name used in diagnostics. Kinds without their own entry report as "transform" or "object".
const char* NameOf(Kind k) {
    switch (k) {
    case Kind::TriMesh:
        return "TriMesh";
    case Kind::Triangle:
        return "Triangle";
    case Kind::Polygon:
        return "Polygon";
    case Kind::PolygonMesh:
        return "Mesh";
    case Kind::AttributeArray:
        return "AttributeArray";
    case Kind::Reference:
        return "Reference";
    case Kind::TableOfContents:
        return "TableOfContents";
    case Kind::DisplayGroupState:
        return "DisplayGroupState";
    case Kind::OrientationStyle:
        return "OrientationStyle";
    case Kind::VertexAttributeSetList:
    case Kind::FaceAttributeSetList:
        return "attribute set list";
    default:
        return IsTransform(k) ? "transform" : "object";
    }
}

// A VertexAttributeSetList or FaceAttributeSetList node, plus the siblings after it in its
// container, which hold the sets it spreads.
struct SetList {
    const Node* list = nullptr;
    std::span<const Node> entries;
};

// What ReadChildren gathers from a geometry's container: the merged whole-geometry overrides, the
// first set list of each kind, and every attribute array in file order.
struct Attached {
    Overrides own;
    SetList vertexList;
    SetList faceList;
    std::vector<const Node*> arrays;
};

class Flattener {
public:
    Flattener(const TokenList& tokens, const Tree& tree, Diagnostics& diagnostics, Mesh& mesh)
        : mList(tokens), mTree(tree), mDiagnostics(diagnostics), mMesh(mesh) {}

    // All tables are read before the walk, so every id is known before any Reference is expanded,
    // wherever its table sits in the file. Top-level node 0 is not visited.
    void Run() {
        ReadTablesOfContents(mTree.top, 0);
        State state;
        for (size_t i = 1; i < mTree.top.size(); ++i)
            Visit(mTree.top[i], state, 0);
        // The box starts at the DBL_MAX sentinels, so a mesh without vertices would get an
        // inverted box; it is reported as all zeros instead.
        if (mMesh.vertices.empty()) {
            mMesh.boxMin = {0, 0, 0};
            mMesh.boxMax = {0, 0, 0};
        } else {
            mMesh.boxMin = mBoxMin;
            mMesh.boxMax = mBoxMax;
        }
    }

private:
    // --- references ------------------------------------------------------------------------

    void ReadTablesOfContents(const std::vector<Node>& nodes, int depth) {
        // Nesting past kMaxDepth is skipped here without a warning.
        if (depth > kMaxDepth)
            return;
        for (const Node& node : nodes) {
            if (node.kind == Kind::TableOfContents)
                ReadTableOfContents(node);
            // Tables are searched for in both an object's own children and its group members.
            ReadTablesOfContents(node.children, depth + 1);
            ReadTablesOfContents(node.members, depth + 1);
        }
    }

    void ReadTableOfContents(const Node& node) {
        try {
            Cursor c(mList, node);
            c.LabelRef(); // next table: every table in the file is read anyway
            c.Int();      // reference seed
            c.Int();      // type seed
            const int64_t entryType = c.Int();
            c.Int(); // entry size in the binary form
            const int64_t count = c.Count();
            // Each entry is at least an id and a label, plus a type word when entryType is 1, so
            // 100 entries need 200 or 300 tokens. Checking before the loop makes a huge count fail
            // at once.
            c.Need(static_cast<uint64_t>(count) * (entryType == 1 ? 3 : 2));
            for (int64_t i = 0; i < count; ++i) {
                const int64_t id = c.Int();
                const std::string_view label = c.LabelRef();
                if (entryType == 1)
                    c.Word();
                // Labels are matched by LabelName of the reference text against the labels the
                // tree recorded.
                const auto found = mTree.labels.find(LabelName(label));
                // An unknown label is reported and its id stays unbound, so References to that id
                // are later dropped as unresolved. For a repeated id, emplace keeps the first
                // entry.
                if (found == mTree.labels.end())
                    mDiagnostics.Warn(node.line, "table of contents names a missing label", label);
                else
                    mReferences.emplace(id, found->second);
            }
        } catch (const Malformed&) {
            // Entries read before the fault stay registered.
            mDiagnostics.Warn(node.line, "malformed TableOfContents ignored");
        }
    }

    // The object a reference stands for, or the node itself; null when it cannot be resolved.
    const Node* Resolve(const Node& node) {
        // Follows Reference after Reference until it reaches another kind. Needing a ninth lookup
        // fails, which also ends id cycles.
        const Node* at = &node;
        for (int hops = 0; at && at->kind == Kind::Reference; ++hops) {
            if (hops == 8) {
                mDiagnostics.Warn(node.line, "reference chain too long");
                return nullptr;
            }
            int64_t id = 0;
            try {
                Cursor c(mList, *at);
                // The id is the first number of a Reference body; anything after it is not read.
                id = c.Int();
            } catch (const Malformed&) {
                mDiagnostics.Warn(at->line, "malformed Reference dropped");
                return nullptr;
            }
            const auto found = mReferences.find(id);
            if (found == mReferences.end()) {
                mDiagnostics.Warn(at->line, "unresolved Reference dropped");
                return nullptr;
            }
            at = found->second;
        }
        return at;
    }

    // --- traversal ---------------------------------------------------------------------------

    void Visit(const Node& node, State& state, int depth) {
        // Counted before any check, so nodes past the cap are still counted and the warning fires
        // only for the first of them.
        if (++mVisits > kMaxVisits) {
            if (mVisits == kMaxVisits + 1)
                mDiagnostics.Warn(node.line, "too many objects, the rest dropped");
            return;
        }
        if (depth > kMaxDepth) {
            mDiagnostics.Warn(node.line, "objects nested too deep, dropped");
            return;
        }
        const Kind kind = node.kind;
        if (kind == Kind::BeginGroup) {
            VisitGroup(node, state, depth);
        } else if (kind == Kind::Container) {
            VisitContainer(node, state, depth);
        } else if (kind == Kind::Reference) {
            const Node* target = Resolve(node);
            if (!target)
                return;
            // mExpanding holds the targets on the current expansion path, and meeting one again
            // would recurse forever. Only such cycles are cut: the same target may still be
            // expanded many times side by side.
            if (std::find(mExpanding.begin(), mExpanding.end(), target) != mExpanding.end()) {
                mDiagnostics.Warn(node.line, "Reference to itself dropped");
                return;
            }
            // Counts every expansion in the whole run, not per path. This bounds fan-out such as a
            // group that refers to another group twice at each of many levels.
            if (++mExpansions > kMaxExpansions) {
                if (mExpansions == kMaxExpansions + 1)
                    mDiagnostics.Warn(node.line, "too many references, the rest dropped");
                return;
            }
            // Pushed and popped around the call, so the stack holds only the active path.
            mExpanding.push_back(target);
            Visit(*target, state, depth + 1);
            mExpanding.pop_back();
        } else if (IsTransform(kind)) {
            ApplyTransform(node, state);
        } else if (IsShader(kind)) {
            ApplyShader(kind, state);
        } else if (kind == Kind::OrientationStyle) {
            if (!Usable(node))
                return;
            try {
                Cursor c(mList, node);
                // Enum also accepts 0 or 1 in place of the words. The result sets the winding for
                // all later geometry drawn with this state.
                state.clockwise = c.Enum({{"counterclockwise", 0}, {"clockwise", 1}}) == 1;
            } catch (const Malformed&) {
                mDiagnostics.Warn(node.line, "malformed OrientationStyle ignored");
            }
        } else if (IsGeometry(kind)) {
            // A bare geometry has no container and so no attachments; it takes the state's colors
            // only.
            EmitGeometry(node, {}, state);
        } else if (kind == Kind::OtherGeometry) {
            // Names the object by the token two places before its body, or by token 0 when the
            // body starts that early.
            mDiagnostics.Warn(node.line, "unsupported geometry skipped",
                              mList.Text(node.begin > 1 ? node.begin - 2 : 0));
        }
    }

    // Members of an ordered group are processed by kind, whatever their order in the file.
    int Category(const Node& node) {
        // Sort keys, lower first: transforms 0, styles 1, attribute sets 2, shaders 3, geometry 4,
        // groups 5, and everything else, including unresolved references, 6. A container is keyed
        // by the kind of its first child as written, without resolving it.
        const Node* n = node.kind == Kind::Reference ? Resolve(node) : &node;
        if (!n)
            return 6;
        Kind k = n->kind;
        if (k == Kind::Container && !n->children.empty())
            k = n->children[0].kind;
        if (IsTransform(k))
            return 0;
        if (k == Kind::OrientationStyle || k == Kind::OtherStyle)
            return 1;
        if (k == Kind::AttributeSet)
            return 2;
        if (IsShader(k))
            return 3;
        if (IsGeometry(k) || k == Kind::OtherGeometry)
            return 4;
        if (k == Kind::BeginGroup)
            return 5;
        return 6;
    }

    // Whether a member would lead to drawing. References and a container's root are resolved, and
    // geometry or a group is accepted even if that group ends up drawing nothing.
    bool Drawable(const Node& node) {
        const Node* n = Resolve(node);
        if (n && n->kind == Kind::Container && !n->children.empty())
            n = Resolve(n->children[0]);
        return n && (IsGeometry(n->kind) || n->kind == Kind::BeginGroup);
    }

    void VisitGroup(const Node& group, State& state, int depth) {
        // Only the first child can set the group's kind; a group-kind child anywhere else leaves
        // the DisplayGroup default.
        Kind groupKind = Kind::DisplayGroup;
        uint32_t flags = 0;
        for (const Node& child : group.children) {
            switch (child.kind) {
            case Kind::DisplayGroup:
            case Kind::OrderedDisplayGroup:
            case Kind::Group:
            case Kind::InfoGroup:
            case Kind::LightGroup:
            case Kind::IOProxyDisplayGroup:
                if (&child == &group.children.front())
                    groupKind = child.kind;
                break;
            case Kind::DisplayGroupState:
                try {
                    Cursor c(mList, child);
                    // A later DisplayGroupState replaces an earlier one. Names can be joined with
                    // "|", and numbers are accepted when they equal a table value, so "Inline |
                    // DoNotPick" gives 17.
                    flags = c.Flags({{"none", 0},
                                     {"inline", kInline},
                                     {"isinline", kInline},
                                     {"donotdraw", kDoNotDraw},
                                     {"noboundingbox", 4},
                                     {"noboundingsphere", 8},
                                     {"donotpick", 16},
                                     {"donotbound", 32}});
                } catch (const Malformed&) {
                    mDiagnostics.Warn(child.line, "malformed DisplayGroupState ignored");
                }
                break;
            default:
                break;
            }
        }
        // Info and light groups are not drawn. A DoNotDraw group is skipped with all its members,
        // so even an inline one passes on none of its transforms.
        if ((flags & kDoNotDraw) || groupKind == Kind::InfoGroup || groupKind == Kind::LightGroup)
            return;

        std::vector<const Node*> members;
        members.reserve(group.members.size());
        for (const Node& member : group.members)
            members.push_back(&member);
        // The stable sort keeps file order among members of one category. Two transforms therefore
        // still compose in written order, and all of them come before any geometry.
        if (groupKind == Kind::OrderedDisplayGroup) {
            std::vector<std::pair<int, const Node*>> keyed;
            keyed.reserve(members.size());
            for (const Node* member : members)
                keyed.emplace_back(Category(*member), member);
            std::stable_sort(keyed.begin(), keyed.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (size_t i = 0; i < keyed.size(); ++i)
                members[i] = keyed[i].second;
        }

        // Members change a copy, and only an inline group copies it back. For example, a Translate
        // inside an inline group also moves the objects after the group.
        State inner = state;
        if (groupKind == Kind::IOProxyDisplayGroup) {
            // Alternative forms of one thing: the first one this reader draws is enough.
            for (const Node* member : members) {
                // Members before the first drawable one are not visited, so their transforms and
                // attributes do not reach it.
                if (Drawable(*member)) {
                    Visit(*member, inner, depth + 1);
                    break;
                }
            }
        } else {
            for (const Node* member : members)
                Visit(*member, inner, depth + 1);
        }
        if (flags & kInline)
            state = inner;
    }

    // A container's first child is the object itself and the rest are its attachments. An
    // attribute-set root changes the colors for later siblings; its normal is ignored at this
    // level.
    void VisitContainer(const Node& container, State& state, int depth) {
        if (container.children.empty())
            return;
        const Node* root = Resolve(container.children[0]);
        if (!root)
            return;
        const std::span<const Node> children(container.children.data() + 1,
                                             container.children.size() - 1);
        if (IsGeometry(root->kind)) {
            EmitGeometry(*root, children, state);
        } else if (root->kind == Kind::AttributeSet) {
            const Overrides set = ReadSet(children);
            if (set.hasDiffuse)
                state.diffuse = set.diffuse;
            if (set.hasTransparency)
                state.transparency = set.transparency;
        } else if (IsShader(root->kind)) {
            ApplyShader(root->kind, state);
        } else if (root->kind == Kind::OtherGeometry) {
            // Visited only so that the unsupported-geometry warning is given.
            Visit(*root, state, depth + 1);
        }
    }

    // Other shaders leave lighting as it was.
    void ApplyShader(Kind kind, State& state) {
        if (kind == Kind::NullIllumination)
            state.lit = false;
        else if (kind == Kind::LambertIllumination || kind == Kind::PhongIllumination)
            state.lit = true;
    }

    // Unclosed objects are dropped with a warning naming their kind instead of being read from a
    // truncated body.
    bool Usable(const Node& node) {
        if (node.closed)
            return true;
        mDiagnostics.Warn(node.line, "object cut short by the end of the text dropped",
                          NameOf(node.kind));
        return false;
    }

    void ApplyTransform(const Node& node, State& state) {
        if (!Usable(node))
            return;
        try {
            Cursor c(mList, node);
            Matrix t;
            switch (node.kind) {
            case Kind::Translate:
                t = Matrix::Translation(c.Point());
                break;
            case Kind::Scale:
                t = Matrix::Scaling(c.Point());
                break;
            case Kind::Rotate:
            case Kind::RotateAboutPoint: {
                // Enum accepts x, y, z in any case, or 0, 1, 2, and the result directly indexes
                // the unit axis.
                const uint32_t axis = c.Enum({{"x", 0}, {"y", 1}, {"z", 2}});
                const double radians = c.Float();
                Vec3 unit{0, 0, 0};
                unit[axis] = 1;
                t = Matrix::Rotation(unit, radians);
                if (node.kind == Kind::RotateAboutPoint) {
                    const Vec3 p = c.Point();
                    // With points as rows, as the quaternion rows assume, this moves p to the
                    // origin, rotates, then moves it back, so p stays fixed.
                    t = Matrix::Translation(p * -1.0) * t * Matrix::Translation(p);
                }
                break;
            }
            case Kind::RotateAboutAxis: {
                const Vec3 origin = c.Point();
                Vec3 axis = c.Point();
                const double radians = c.Float();
                // A zero-length axis cannot be normalized and drops the transform.
                if (!Normalize(axis))
                    throw Malformed{};
                t = Matrix::Translation(origin * -1.0) * Matrix::Rotation(axis, radians) *
                    Matrix::Translation(origin);
                break;
            }
            case Kind::Quaternion: {
                double w = c.Float();
                Vec3 v = c.Point();
                const double length = std::sqrt(w * w + Dot(v, v));
                // A zero or non-finite quaternion gives no rotation. Others are scaled to unit
                // length, so (2, 0, 0, 0) and (1, 0, 0, 0) build the same matrix.
                if (!(length > 1e-12) || !std::isfinite(length))
                    throw Malformed{};
                w /= length;
                v = v * (1.0 / length);
                const double x = v[0], y = v[1], z = v[2];
                // Rows are the images of the basis vectors.
                t(0, 0) = 1 - 2 * (y * y + z * z);
                t(0, 1) = 2 * (x * y + w * z);
                t(0, 2) = 2 * (x * z - w * y);
                t(1, 0) = 2 * (x * y - w * z);
                t(1, 1) = 1 - 2 * (x * x + z * z);
                t(1, 2) = 2 * (y * z + w * x);
                t(2, 0) = 2 * (x * z + w * y);
                t(2, 1) = 2 * (y * z - w * x);
                t(2, 2) = 1 - 2 * (x * x + y * y);
                break;
            }
            case Kind::Matrix:
                // Fills every element of t.m in storage order, as many as the Matrix type holds.
                for (double& v : t.m)
                    v = c.Float();
                break;
            case Kind::Reset:
                // Returns before the trailing-data check, so tokens after Reset are ignored.
                state.m = Matrix();
                return;
            default:
                return;
            }
            // Extra numbers after the expected fields make the whole transform malformed instead
            // of being ignored.
            if (!c.AtEnd())
                throw Malformed{};
            // The new transform acts on points before the accumulated one, so a transform written
            // later applies closer to the geometry.
            const Matrix combined = t * state.m;
            // Checked on the product, so a finite scale that overflows once combined is dropped
            // and the state stays as it was.
            if (!combined.IsFinite())
                throw Malformed{};
            state.m = combined;
        } catch (const Malformed&) {
            mDiagnostics.Warn(node.line, "malformed transform dropped");
        }
    }

    // --- attributes --------------------------------------------------------------------------

    // The attributes that follow an AttributeSet root in its container.
    Overrides ReadSet(std::span<const Node> attributes) {
        // Later attributes of one kind replace earlier ones. References among the attachments are
        // resolved, and other kinds are skipped silently.
        Overrides set;
        for (const Node& item : attributes) {
            const Node* a = Resolve(item);
            if (!a || !(a->kind == Kind::DiffuseColor || a->kind == Kind::TransparencyColor ||
                        a->kind == Kind::Normal))
                continue;
            if (!Usable(*a))
                continue;
            try {
                Cursor c(mList, *a);
                // Exactly three numbers; a fourth makes the attribute malformed.
                const Vec3 v = c.Point();
                if (!c.AtEnd())
                    throw Malformed{};
                if (a->kind == Kind::DiffuseColor) {
                    set.hasDiffuse = true;
                    set.diffuse = v;
                } else if (a->kind == Kind::TransparencyColor) {
                    set.hasTransparency = true;
                    set.transparency = v;
                } else if (SaneNormal(v)) {
                    set.hasNormal = true;
                    set.normal = v;
                }
            } catch (const Malformed&) {
                mDiagnostics.Warn(a->line, "malformed attribute dropped");
            }
        }
        return set;
    }

    // An attribute set as a whole object: "Container ( AttributeSet ( ) ... )" or a bare one.
    bool ReadSetObject(const Node& node, Overrides& set) {
        const Node* n = Resolve(node);
        if (!n)
            return false;
        // A bare AttributeSet has no sibling attributes, so it counts as an empty set: it fills a
        // list entry but changes nothing.
        if (n->kind == Kind::AttributeSet) {
            set = Overrides();
            return true;
        }
        if (n->kind != Kind::Container || n->children.empty())
            return false;
        const Node* root = Resolve(n->children[0]);
        if (!root || root->kind != Kind::AttributeSet)
            return false;
        set = ReadSet(std::span<const Node>(n->children).subspan(1));
        return true;
    }

    // "VertexAttributeSetList ( n Include|Exclude k indices )" and the sets after it in its
    // container, spread over the elements of a geometry.
    void ReadSetList(const SetList& setList, size_t elementCount, ElementSets& out) {
        if (!setList.list)
            return;
        const Node& list = *setList.list;
        std::vector<size_t> targets;
        try {
            if (!Usable(list))
                return;
            Cursor c(mList, list);
            // How many elements the list speaks of; it is only used as a bound when the mode is
            // Exclude.
            const int64_t objects = c.Count();
            const bool exclude = c.Enum({{"include", 0}, {"exclude", 1}}) == 1;
            const int64_t count = c.Count();
            // One token per index must remain before count indices are allocated.
            c.Need(static_cast<uint64_t>(count));
            std::vector<int64_t> indices(static_cast<size_t>(count));
            for (int64_t& index : indices)
                index = c.Int();
            if (!c.AtEnd())
                throw Malformed{};
            // Exclude targets every element below min(objects, elementCount) that is not listed.
            // Example: objects 4, Exclude, indices {2} gives targets 0, 1, 3; listed indices out
            // of range are ignored.
            if (exclude) {
                const size_t limit = std::min<size_t>(static_cast<size_t>(objects), elementCount);
                std::vector<bool> skipped(limit, false);
                for (int64_t index : indices) {
                    if (index >= 0 && static_cast<size_t>(index) < limit)
                        skipped[static_cast<size_t>(index)] = true;
                }
                for (size_t i = 0; i < limit; ++i) {
                    if (!skipped[i])
                        targets.push_back(i);
                }
            } else {
                // Include keeps the listed order. A negative index becomes SIZE_MAX, which the
                // range check below skips while the later entries keep their pairing.
                for (int64_t index : indices)
                    targets.push_back(index >= 0 ? static_cast<size_t>(index) : SIZE_MAX);
            }
        } catch (const Malformed&) {
            mDiagnostics.Warn(list.line, "malformed attribute set list ignored");
            return;
        }
        // A layer is allocated on first use with every element absent, so Has is true only for
        // elements some set actually gave.
        auto place = [&](Layer& layer, size_t element, const Vec3& value) {
            if (layer.values.empty()) {
                layer.values.assign(elementCount, Vec3{});
                layer.present.assign(elementCount, false);
            }
            layer.values[element] = value;
            layer.present[element] = true;
        };
        // The k-th set goes to the k-th target, and surplus sets or targets are ignored. An entry
        // that is no attribute set still uses up its target.
        for (size_t k = 0; k < setList.entries.size() && k < targets.size(); ++k) {
            Overrides set;
            if (!ReadSetObject(setList.entries[k], set)) {
                mDiagnostics.Warn(setList.entries[k].line,
                                  "attribute set list entry is no attribute set");
                continue;
            }
            const size_t element = targets[k];
            if (element >= elementCount)
                continue;
            if (set.hasDiffuse)
                place(out.diffuse, element, set.diffuse);
            if (set.hasTransparency)
                place(out.transparency, element, set.transparency);
            if (set.hasNormal)
                place(out.normal, element, set.normal);
        }
    }

    // --- geometry ----------------------------------------------------------------------------

    Attached ReadChildren(std::span<const Node> children) {
        // Each child is resolved first. Attribute sets merge in order, a second set list of a kind
        // is ignored, and arrays are collected only for a TriMesh to read.
        Attached attached;
        for (const Node& child : children) {
            const Node* c = Resolve(child);
            if (!c)
                continue;
            if (c->kind == Kind::AttributeArray) {
                attached.arrays.push_back(c);
            } else if (c->kind == Kind::Container && !c->children.empty()) {
                const Node* root = Resolve(c->children[0]);
                if (!root)
                    continue;
                if (root->kind == Kind::AttributeSet)
                    attached.own.Merge(ReadSet(std::span<const Node>(c->children).subspan(1)));
                else if (root->kind == Kind::VertexAttributeSetList && !attached.vertexList.list)
                    attached.vertexList = {root, std::span<const Node>(c->children).subspan(1)};
                else if (root->kind == Kind::FaceAttributeSetList && !attached.faceList.list)
                    attached.faceList = {root, std::span<const Node>(c->children).subspan(1)};
            }
        }
        return attached;
    }

    // own carries the geometry's colors over the inherited ones. The placement uses the unmodified
    // state, which has the same matrix, winding and lighting.
    void EmitGeometry(const Node& geometry, std::span<const Node> children, const State& state) {
        if (!Usable(geometry))
            return;
        const Attached attached = ReadChildren(children);
        State own = state;
        if (attached.own.hasDiffuse)
            own.diffuse = attached.own.diffuse;
        if (attached.own.hasTransparency)
            own.transparency = attached.own.transparency;
        // Points into attached, which lives until this method returns, past every use of the
        // pointer.
        const Vec3* ownNormal = attached.own.hasNormal ? &attached.own.normal : nullptr;
        const Placement placement(state);
        try {
            switch (geometry.kind) {
            case Kind::TriMesh:
                EmitTriMesh(geometry, attached, own, placement);
                break;
            case Kind::Triangle:
            case Kind::Polygon:
                EmitPolygon(geometry, attached, own, ownNormal, placement);
                break;
            case Kind::PolygonMesh:
                EmitPolygonMesh(geometry, attached, own, ownNormal, placement);
                break;
            default:
                break;
            }
        } catch (const Malformed&) {
            // Only this geometry is lost; objects before and after it are unaffected.
            mDiagnostics.Warn(geometry.line, "malformed geometry dropped", NameOf(geometry.kind));
        }
    }

    // Colors come from the vertex layer first, then the face layer, then the geometry's state.
    // Only the vertex layer can give a per-corner normal, and a null layer pointer skips that
    // level.
    Corner MakeCorner(const Vec3& position, const State& own, const ElementSets* vertex,
                      size_t vertexIndex, const ElementSets* face, size_t faceIndex) {
        Corner corner;
        corner.position = position;
        corner.diffuse = own.diffuse;
        corner.transparency = own.transparency;
        if (face) {
            if (face->diffuse.Has(faceIndex))
                corner.diffuse = face->diffuse.values[faceIndex];
            if (face->transparency.Has(faceIndex))
                corner.transparency = face->transparency.values[faceIndex];
        }
        if (vertex) {
            if (vertex->diffuse.Has(vertexIndex))
                corner.diffuse = vertex->diffuse.values[vertexIndex];
            if (vertex->transparency.Has(vertexIndex))
                corner.transparency = vertex->transparency.values[vertexIndex];
            if (vertex->normal.Has(vertexIndex))
                corner.normal = &vertex->normal.values[vertexIndex];
        }
        return corner;
    }

    void EmitPolygon(const Node& geometry, const Attached& attached, const State& own,
                     const Vec3* ownNormal, const Placement& placement) {
        Cursor c(mList, geometry);
        // A Triangle has exactly three points and no count; a Polygon writes its count first and
        // needs at least three.
        int64_t count = 3;
        if (geometry.kind == Kind::Polygon) {
            count = c.Count();
            if (count < 3)
                throw Malformed{};
        }
        // Three numbers per point, checked before allocating.
        c.Need(static_cast<uint64_t>(count) * 3);
        std::vector<Vec3> points(static_cast<size_t>(count));
        for (Vec3& p : points)
            p = c.Point();
        if (!c.AtEnd())
            throw Malformed{};

        ElementSets vertex;
        ReadSetList(attached.vertexList, points.size(), vertex);
        // Planar and convex by definition: a fan is enough.
        for (size_t i = 1; i + 1 < points.size(); ++i) {
            // Fan from point 0: a pentagon gives (0,1,2), (0,2,3), (0,3,4), that is n-2 triangles
            // for n points.
            const size_t corners[3] = {0, i, i + 1};
            Corner k[3];
            for (int j = 0; j < 3; ++j)
                k[j] = MakeCorner(points[corners[j]], own, &vertex, corners[j], nullptr, 0);
            EmitTriangle(placement, k, ownNormal);
        }
    }

    void EmitPolygonMesh(const Node& geometry, const Attached& attached, const State& own,
                         const Vec3* ownNormal, const Placement& placement) {
        Cursor c(mList, geometry);
        const int64_t vertexCount = c.Count();
        c.Need(static_cast<uint64_t>(vertexCount) * 3);
        std::vector<Vec3> points(static_cast<size_t>(vertexCount));
        for (Vec3& p : points)
            p = c.Point();
        const int64_t faceCount = c.Count();
        const int64_t holeCount = c.Count();
        // Each contour needs at least its length token.
        c.Need(static_cast<uint64_t>(faceCount) + static_cast<uint64_t>(holeCount));

        // Contours: outer first, then the holes that follow it.
        std::vector<std::vector<std::vector<uint32_t>>> faces;
        faces.reserve(static_cast<size_t>(faceCount));
        std::vector<bool> faceValid;
        // Each contour starts with its length: positive opens a new face, negative adds a hole to
        // the face before it. Example: "4 a b c d  -3 e f g  3 h i j" with 2 faces and 1 hole
        // gives a quad with a hole, then a triangle.
        for (int64_t i = 0; i < faceCount + holeCount; ++i) {
            const int64_t count = c.Int();
            // A zero length, or a hole before any face, is malformed.
            if (count == 0 || (count < 0 && faces.empty()))
                throw Malformed{};
            const uint64_t size = static_cast<uint64_t>(count < 0 ? -count : count);
            c.Need(size);
            std::vector<uint32_t> contour(static_cast<size_t>(size));
            bool valid = true;
            for (uint32_t& index : contour) {
                const int64_t v = c.Int();
                // After the first out-of-range index the rest of the contour is zeroed as well.
                // The face is marked invalid and skipped later, while the rest of the mesh is
                // kept.
                valid = valid && v >= 0 && v < vertexCount;
                index = valid ? static_cast<uint32_t>(v) : 0;
            }
            if (count > 0) {
                faces.emplace_back();
                faceValid.push_back(valid);
            } else if (!valid) {
                // A bad hole invalidates the face it belongs to.
                faceValid.back() = false;
            }
            faces.back().push_back(std::move(contour));
        }
        if (!c.AtEnd())
            throw Malformed{};

        ElementSets vertex, face;
        ReadSetList(attached.vertexList, points.size(), vertex);
        // Face sets are matched against the faces actually read, that is the positive contours.
        ReadSetList(attached.faceList, faces.size(), face);

        std::vector<IndexTriangle> triangles;
        for (size_t f = 0; f < faces.size(); ++f) {
            if (!faceValid[f]) {
                mDiagnostics.Warn(geometry.line, "Mesh face with an index out of range dropped");
                continue;
            }
            triangles.clear();
            const auto& outer = faces[f][0];
            // A lone triangle skips triangulation and spends no budget. If triangulation fails,
            // the outer contour is fanned and its holes are dropped.
            const bool simple = faces[f].size() == 1 && outer.size() == 3;
            if (simple || !TriangulateFace(points, faces[f], triangles, mBudget)) {
                triangles.clear();
                for (size_t i = 1; i + 1 < outer.size(); ++i)
                    triangles.push_back({outer[0], outer[i], outer[i + 1]});
            }
            // A normal from the face set list beats the geometry's own normal.
            const Vec3* faceNormal = face.normal.Has(f) ? &face.normal.values[f] : ownNormal;
            for (const IndexTriangle& t : triangles) {
                Corner k[3];
                for (int j = 0; j < 3; ++j)
                    k[j] = MakeCorner(points[t[j]], own, &vertex, t[j], &face, f);
                EmitTriangle(placement, k, faceNormal);
            }
        }
    }

    // One attribute array of a TriMesh, kept when it is one the mesh shows.
    void ReadAttributeArray(const Node& node, const int64_t counts[3], ElementSets sets[3]) {
        if (!Usable(node))
            return;
        try {
            Cursor c(mList, node);
            const int64_t type = c.Int();
            c.Int(); // reserved
            // Selects the element kind by its place in counts: 0 triangles, 1 edges, 2 points.
            const int64_t where = c.Count();
            c.Count(); // slot: which array of its kind, irrelevant once read
            const int64_t useFlag = c.Count();
            if (where > 2)
                throw Malformed{};
            int width = 0;
            // The number of values per element for each type, needed to step over arrays that are
            // not kept.
            switch (type) {
            case 1:
            case 2:
                width = 2;
                break;
            case 3:
            case 5:
            case 6:
            case 8:
                width = 3;
                break;
            case 4:
            case 7:
            case 10:
                width = 1;
                break;
            case 9:
                width = 6;
                break;
            case 11:
                // Returns before reading the values, so the rest of the body is not checked.
                return; // surface shaders: the objects follow elsewhere
            default:
                mDiagnostics.Warn(node.line, "unknown attribute array type skipped");
                return;
            }
            const auto n = static_cast<uint64_t>(counts[where]);
            // A non-zero use flag puts one integer per element before the values; these are read
            // past.
            if (useFlag != 0) {
                c.Need(n);
                for (uint64_t i = 0; i < n; ++i)
                    c.Int();
            }
            // Each element takes width tokens, checked before allocating.
            c.Need(n * static_cast<uint64_t>(width));
            Layer* layer = nullptr;
            // Only types 3, 5 and 8 on triangles or points are kept, as the normal, diffuse and
            // transparency layers. Edge arrays and other types are read and discarded.
            if (where != 1 && type == 3)
                layer = &sets[where].normal;
            else if (where != 1 && type == 5)
                layer = &sets[where].diffuse;
            else if (where != 1 && type == 8)
                layer = &sets[where].transparency;
            std::vector<Vec3> values;
            if (layer)
                values.resize(static_cast<size_t>(n));
            for (uint64_t i = 0; i < n; ++i) {
                if (layer) {
                    values[i] = c.Point();
                } else if (type == 10) {
                    // Type 10 values are on/off words or 0/1, not plain floats.
                    c.Enum({{"off", 0}, {"on", 1}});
                } else {
                    for (int k = 0; k < width; ++k)
                        c.Float();
                }
            }
            if (!c.AtEnd())
                throw Malformed{};
            if (layer) {
                // The first array of a kind wins.
                if (!layer->values.empty()) {
                    mDiagnostics.Warn(node.line, "second attribute array of one kind ignored");
                    return;
                }
                // Stored without a present mask, so every element counts as given.
                layer->values = std::move(values);
            }
        } catch (const Malformed&) {
            mDiagnostics.Warn(node.line, "malformed AttributeArray dropped");
        }
    }

    void EmitTriMesh(const Node& geometry, const Attached& attached, const State& own,
                     const Placement& placement) {
        Cursor c(mList, geometry);
        int64_t counts[6];
        // Six counts, of which the first, third and fifth are used as the triangle, edge and point
        // counts. Each must fit in uint32 so the indices and sizes stay in range.
        for (int64_t& n : counts) {
            n = c.Count();
            if (n > std::numeric_limits<uint32_t>::max())
                throw Malformed{};
        }
        const int64_t triangleCount = counts[0], edgeCount = counts[2], pointCount = counts[4];
        // A TriMesh without triangles or without points is malformed.
        if (triangleCount < 1 || pointCount < 1)
            throw Malformed{};
        // Minimum tokens: three per triangle, four per edge, three per point and six for the
        // stored box; e.g. 2 triangles, 0 edges and 4 points need 24.
        c.Need(3 * static_cast<uint64_t>(triangleCount) + 4 * static_cast<uint64_t>(edgeCount) +
               3 * static_cast<uint64_t>(pointCount) + 6);
        std::vector<IndexTriangle> triangles(static_cast<size_t>(triangleCount));
        std::vector<bool> valid(triangles.size(), true);
        for (size_t t = 0; t < triangles.size(); ++t) {
            for (uint32_t& index : triangles[t]) {
                const int64_t v = c.Int();
                // A bad index marks the triangle invalid. Its other indices are still read so the
                // cursor stays aligned.
                if (v < 0 || v >= pointCount)
                    valid[t] = false;
                else
                    index = static_cast<uint32_t>(v);
            }
        }
        for (int64_t i = 0; i < 4 * edgeCount; ++i)
            c.Int(); // edges: only for wire frames
        std::vector<Vec3> points(static_cast<size_t>(pointCount));
        for (Vec3& p : points)
            p = c.Point();
        c.Point(); // the written box; recomputed from what is drawn
        c.Point();
        // The trailing flag is optional.
        if (!c.AtEnd())
            c.Bool(); // isEmpty
        if (!c.AtEnd())
            throw Malformed{};

        // Per triangle [0] and per point [2]; edges [1] are not drawn.
        const int64_t elementCounts[3] = {triangleCount, edgeCount, pointCount};
        ElementSets sets[3];
        for (const Node* array : attached.arrays)
            ReadAttributeArray(*array, elementCounts, sets);

        // Growing at least twofold keeps a run of small TriMeshes from reallocating the vertex
        // list each time.
        const size_t needed = mMesh.vertices.size() + 3 * triangles.size();
        if (needed > mMesh.vertices.capacity())
            mMesh.vertices.reserve(std::max(needed, 2 * mMesh.vertices.capacity()));
        size_t dropped = 0;
        for (size_t t = 0; t < triangles.size(); ++t) {
            if (!valid[t]) {
                ++dropped;
                continue;
            }
            Corner k[3];
            for (int j = 0; j < 3; ++j)
                k[j] = MakeCorner(points[triangles[t][j]], own, &sets[2], triangles[t][j], &sets[0],
                                  t);
            // Here face normals come only from a triangle attribute array; attribute-set normals
            // on the geometry are not passed for a TriMesh.
            const Vec3* faceNormal = sets[0].normal.Has(t) ? &sets[0].normal.values[t] : nullptr;
            EmitTriangle(placement, k, faceNormal);
        }
        // One warning per mesh, however many triangles were dropped.
        if (dropped > 0)
            mDiagnostics.Warn(geometry.line,
                              "TriMesh triangles with an index out of range dropped");
    }

    // Transforms one triangle into model space and appends it, wound counter-clockwise from the
    // front. Triangles without area or outside float range are dropped.
    void EmitTriangle(const Placement& placement, Corner (&k)[3], const Vec3* faceNormal) {
        // Checked per triangle, so no triangle is ever cut in half. The warning is given once for
        // the whole run.
        if (mMesh.vertices.size() + 3 > kMaxVertices) {
            if (!mFull)
                mDiagnostics.Warn(0, "model too large, the rest dropped");
            mFull = true;
            return;
        }
        // Swapping two corners reverses the winding, turning a mirrored or clockwise triangle back
        // to counter-clockwise.
        if (placement.flip)
            std::swap(k[1], k[2]);
        Vec3 world[3];
        for (int j = 0; j < 3; ++j) {
            world[j] = placement.m.Apply(k[j].position);
            for (double v : world[j]) {
                // NaN and infinities fail this test too. The triangle is dropped before anything
                // is appended.
                if (!(std::abs(v) <= FLT_MAX))
                    return;
            }
        }
        Vec3 geometric = Cross(world[1] - world[0], world[2] - world[0]);
        // Zero area (collinear or repeated corners) gives a zero cross product, which cannot be
        // normalized.
        if (!Normalize(geometric))
            return;
        Vec3 flat = geometric;
        if (faceNormal && SaneNormal(*faceNormal)) {
            Vec3 given = placement.normals.Apply(*faceNormal);
            // A face normal against the winding is wrong; the winding decides the front.
            if (Normalize(given) && Dot(given, geometric) > 0)
                flat = given;
        }
        for (int j = 0; j < 3; ++j) {
            Vec3 normal = flat;
            // A corner's own normal replaces the flat one without a side check, which allows
            // smooth shading across faces.
            if (k[j].normal && SaneNormal(*k[j].normal)) {
                Vec3 given = placement.normals.Apply(*k[j].normal);
                if (Normalize(given))
                    normal = given;
            }
            MeshVertex v;
            for (int a = 0; a < 3; ++a) {
                v.position[a] = static_cast<float>(world[j][a]);
                v.normal[a] = static_cast<float>(normal[a]);
                v.color[a] = Unit(k[j].diffuse[a]);
                // The box grows from the float-rounded positions, so it encloses exactly the
                // values stored.
                mBoxMin[a] = std::min(mBoxMin[a], static_cast<double>(v.position[a]));
                mBoxMax[a] = std::max(mBoxMax[a], static_cast<double>(v.position[a]));
            }
            const Vec3& t = k[j].transparency;
            // Alpha is the clamped mean of the three transparency channels; e.g. (1, 0.5, 0) gives
            // 0.5.
            v.color[3] = Unit((t[0] + t[1] + t[2]) / 3);
            v.lit = placement.lit;
            mMesh.vertices.push_back(v);
        }
    }

    const TokenList& mList;
    const Tree& mTree;
    Diagnostics& mDiagnostics;
    Mesh& mMesh;
    // Ids from every table of contents, mapped to the labeled nodes they name; filled before the
    // walk.
    std::unordered_map<int64_t, const Node*> mReferences;
    // Targets of the references being expanded on the current path, used to detect cycles.
    std::vector<const Node*> mExpanding;
    // Run-wide counters for the expansion and visit caps, never reset per path or group.
    int mExpansions = 0;
    int mVisits = 0;
    // Passed to TriangulateFace for every Mesh face of the run; not reset per face.
    int64_t mBudget = kTriangulationBudget;
    // Set once the vertex cap is hit, so its warning is given only once.
    bool mFull = false;
    // Start at the extremes so the first vertex sets both bounds; Run replaces them when nothing
    // was drawn.
    std::array<double, 3> mBoxMin{DBL_MAX, DBL_MAX, DBL_MAX};
    std::array<double, 3> mBoxMax{-DBL_MAX, -DBL_MAX, -DBL_MAX};
};

} // namespace

void Flatten(const TokenList& tokens, const Tree& tree, Diagnostics& diagnostics, Mesh& mesh) {
    Flattener(tokens, tree, diagnostics, mesh).Run();
}

} // namespace platform::model3dmf
