/*
 * Builds the object tree from the token list. Each Open parenthesis, with the words just before
 * it, becomes a Node whose kind comes from a case-insensitive name table, and the node keeps only
 * the token range of its body. Containers are parsed into their children, and BeginGroup ...
 * EndGroup runs become one group whose following objects are its members, both limited by
 * kMaxDepth. After parsing, labels defined before objects are gathered into a map from lower-cased
 * name to node, once the node vectors no longer change. Diagnostics caps warnings at 100 per
 * object and sends them to an optional list and a debug logging category.
 */
#include "platform/model3dmf/Tree.h"

#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <utility>

// The default threshold is warnings, so debug output stays off unless the category is enabled;
// Warn skips formatting entirely in that case when no list is given.
Q_LOGGING_CATEGORY(lcModel3dmf, "korvane.model3dmf", QtWarningMsg)

namespace platform::model3dmf {

namespace {

struct NamedKind {
    std::string_view name; // lower case
    Kind kind;
};

// Searched linearly and case-insensitively; several names share one Kind, and every name is
// shorter than kLongestName.
constexpr NamedKind kNames[] = {
    {"3dmetafile", Kind::Header},
    {"container", Kind::Container},
    {"begingroup", Kind::BeginGroup},
    {"endgroup", Kind::EndGroup},
    {"reference", Kind::Reference},
    {"tableofcontents", Kind::TableOfContents},
    {"trimesh", Kind::TriMesh},
    {"triangle", Kind::Triangle},
    {"polygon", Kind::Polygon},
    {"mesh", Kind::PolygonMesh},
    {"generalpolygon", Kind::OtherGeometry},
    {"trigrid", Kind::OtherGeometry},
    {"polyhedron", Kind::OtherGeometry},
    {"line", Kind::OtherGeometry},
    {"polyline", Kind::OtherGeometry},
    {"point", Kind::OtherGeometry},
    {"box", Kind::OtherGeometry},
    {"ellipsoid", Kind::OtherGeometry},
    {"cylinder", Kind::OtherGeometry},
    {"cone", Kind::OtherGeometry},
    {"disk", Kind::OtherGeometry},
    {"torus", Kind::OtherGeometry},
    {"ellipse", Kind::OtherGeometry},
    {"nurbcurve", Kind::OtherGeometry},
    {"nurbpatch", Kind::OtherGeometry},
    {"marker", Kind::OtherGeometry},
    {"pixmapmarker", Kind::OtherGeometry},
    {"attributearray", Kind::AttributeArray},
    {"vertexattributesetlist", Kind::VertexAttributeSetList},
    {"faceattributesetlist", Kind::FaceAttributeSetList},
    {"translate", Kind::Translate},
    {"scale", Kind::Scale},
    {"rotate", Kind::Rotate},
    {"rotateaboutpoint", Kind::RotateAboutPoint},
    {"rotateaboutaxis", Kind::RotateAboutAxis},
    {"quaternion", Kind::Quaternion},
    {"matrix", Kind::Matrix},
    {"reset", Kind::Reset},
    {"attributeset", Kind::AttributeSet},
    {"diffusecolor", Kind::DiffuseColor},
    {"transparencycolor", Kind::TransparencyColor},
    {"normal", Kind::Normal},
    {"specularcolor", Kind::OtherAttribute},
    {"specularcontrol", Kind::OtherAttribute},
    {"ambientcoefficient", Kind::OtherAttribute},
    {"surfaceuv", Kind::OtherAttribute},
    {"shadinguv", Kind::OtherAttribute},
    {"surfacetangent", Kind::OtherAttribute},
    {"highlightstate", Kind::OtherAttribute},
    {"nullillumination", Kind::NullIllumination},
    {"nondirectionalillumination", Kind::NullIllumination},
    {"lambertillumination", Kind::LambertIllumination},
    {"phongillumination", Kind::PhongIllumination},
    {"textureshader", Kind::OtherShader},
    {"orientationstyle", Kind::OrientationStyle},
    {"backfacingstyle", Kind::OtherStyle},
    {"fillstyle", Kind::OtherStyle},
    {"interpolationstyle", Kind::OtherStyle},
    {"subdivisionstyle", Kind::OtherStyle},
    {"castshadowsstyle", Kind::OtherStyle},
    {"receiveshadowsstyle", Kind::OtherStyle},
    {"highlightstyle", Kind::OtherStyle},
    {"pickidstyle", Kind::OtherStyle},
    {"pickpartsstyle", Kind::OtherStyle},
    {"antialiasstyle", Kind::OtherStyle},
    {"fogstyle", Kind::OtherStyle},
    {"displaygroup", Kind::DisplayGroup},
    {"ordereddisplaygroup", Kind::OrderedDisplayGroup},
    {"group", Kind::Group},
    {"infogroup", Kind::InfoGroup},
    {"lightgroup", Kind::LightGroup},
    {"ioproxydisplaygroup", Kind::IOProxyDisplayGroup},
    {"displaygroupstate", Kind::DisplayGroupState},
};

// Longer names match no entry, so KindOfTypeName returns Unknown before filling its fixed-size
// buffer.
constexpr size_t kLongestName = 32;

class Builder {
public:
    Builder(const TokenList& tokens, Diagnostics& diagnostics)
        : mList(tokens), mTokens(tokens.tokens), mDiagnostics(diagnostics) {}

    // Reads the objects in [begin, end) at the given tree depth, pairing BeginGroup with EndGroup.
    void ParseObjects(uint32_t begin, uint32_t end, int depth, std::vector<Node>& out) {
        // Groups opened by BeginGroup and not yet closed; target() sends new objects into the
        // innermost one's members, or to out when none is open.
        std::vector<Node> openGroups;
        // Counts nesting so that objects are discarded until the dropped group's own EndGroup is
        // reached.
        int skippedGroups = 0; // nesting inside a group dropped for depth
        int32_t label = -1;
        uint32_t runStart = 0;
        uint32_t runLength = 0;

        auto target = [&]() -> std::vector<Node>& {
            return openGroups.empty() ? out : openGroups.back().members;
        };

        uint32_t i = begin;
        while (i < end) {
            const Token& t = mTokens[i];
            // A label starts a fresh run, so only the words between the label and the Open name
            // the type.
            if (t.kind == TokenKind::LabelDef) {
                label = static_cast<int32_t>(i);
                runLength = 0;
                ++i;
                continue;
            }
            // Opens jump past their matching Close, so a Close met here has no Open in this range.
            if (t.kind == TokenKind::Close) {
                mDiagnostics.Warn(t.line, "unmatched ')' ignored");
                label = -1;
                runLength = 0;
                ++i;
                continue;
            }
            if (t.kind != TokenKind::Open) {
                // Only the start and length of the run of words before the next Open are kept.
                if (runLength++ == 0)
                    runStart = i;
                ++i;
                continue;
            }

            Node node;
            // A custom type name may be several words ("Org, Inc.:Name"); those are all unknown.
            if (runLength == 1 && mTokens[runStart].kind == TokenKind::Word)
                node.kind = KindOfTypeName(mList.Text(runStart));
            else if (runLength > 1)
                mDiagnostics.Warn(mTokens[runStart].line, "custom object skipped");
            node.label = label;
            node.line = runLength > 0 ? mTokens[runStart].line : t.line;
            node.begin = i + 1;
            // Example: "TriMesh ( 1 2 )" at indices 0 to 4 gives an Open at 1 matched at 4, so
            // begin 2, end 4, and scanning resumes at 5; an unclosed Open has match equal to the
            // token count, so scanning ends.
            node.end = std::min(t.match, static_cast<uint32_t>(mTokens.size()));
            node.closed = t.match < mTokens.size();
            i = node.end + 1;
            label = -1;
            runLength = 0;

            // Example: starting at 1, an inner BeginGroup raises it to 2, its EndGroup lowers it
            // to 1, and the dropped group's EndGroup brings it to 0, so parsing resumes.
            if (skippedGroups > 0) {
                if (node.kind == Kind::BeginGroup)
                    ++skippedGroups;
                else if (node.kind == Kind::EndGroup)
                    --skippedGroups;
                continue;
            }
            // Each open group adds one level: at depth 0 with two groups open, here is 2.
            const int here = depth + static_cast<int>(openGroups.size());
            if (node.kind == Kind::BeginGroup) {
                if (here >= kMaxDepth) {
                    mDiagnostics.Warn(node.line, "group nested too deep, dropped");
                    skippedGroups = 1;
                    continue;
                }
                // The BeginGroup's own parenthesised contents go into children; objects after it,
                // up to EndGroup, go into members.
                ParseObjects(node.begin, node.end, here + 1, node.children);
                openGroups.push_back(std::move(node));
            } else if (node.kind == Kind::EndGroup) {
                if (openGroups.empty()) {
                    mDiagnostics.Warn(node.line, "EndGroup without BeginGroup ignored");
                    continue;
                }
                Node group = std::move(openGroups.back());
                openGroups.pop_back();
                // The finished group goes into the enclosing group's members, or into out.
                target().push_back(std::move(group));
            } else {
                if (node.kind == Kind::Container) {
                    if (here >= kMaxDepth) {
                        mDiagnostics.Warn(node.line, "container nested too deep, dropped");
                        continue;
                    }
                    // Only containers are parsed inside; other objects keep just their token
                    // range, and a container that is too deep is dropped with everything in it.
                    ParseObjects(node.begin, node.end, here + 1, node.children);
                }
                target().push_back(std::move(node));
            }
        }
        // Words left at the end with no Open after them belong to no object.
        if (runLength > 0)
            mDiagnostics.Warn(mTokens[runStart].line, "stray data outside an object ignored");
        if (!openGroups.empty())
            mDiagnostics.Warn(openGroups.back().line, "BeginGroup without EndGroup closed");
        // Groups still open are closed innermost first, each into its parent, so their nesting is
        // kept.
        while (!openGroups.empty()) {
            Node group = std::move(openGroups.back());
            openGroups.pop_back();
            target().push_back(std::move(group));
        }
    }

    // Depth-first, a node before its children and members; emplace keeps the first node for a
    // repeated name and ignores the rest. The stored pointers point into the tree's vectors.
    void CollectLabels(const std::vector<Node>& nodes,
                       std::unordered_map<std::string, const Node*>& labels) {
        for (const Node& node : nodes) {
            if (node.label >= 0)
                labels.emplace(LabelName(mList.Text(static_cast<uint32_t>(node.label))), &node);
            CollectLabels(node.children, labels);
            CollectLabels(node.members, labels);
        }
    }

private:
    const TokenList& mList;
    const std::vector<Token>& mTokens;
    Diagnostics& mDiagnostics;
};

} // namespace

// Example: "TriMesh" is lowered to "trimesh" and found as Kind::TriMesh; names not in the table
// give Unknown.
Kind KindOfTypeName(std::string_view name) {
    if (name.size() > kLongestName)
        return Kind::Unknown;
    std::array<char, kLongestName> lower{};
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::string_view key(lower.data(), name.size());
    for (const NamedKind& entry : kNames) {
        if (entry.name == key)
            return entry.kind;
    }
    return Kind::Unknown;
}

// One trailing ':' or '>' is removed before lower-casing, so the definition "Mat1:" and the
// reference "mat1>" both give "mat1".
std::string LabelName(std::string_view token) {
    if (!token.empty() && (token.back() == ':' || token.back() == '>'))
        token.remove_suffix(1);
    std::string name(token);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

void Diagnostics::Warn(uint32_t line, const char* what) {
    Warn(line, what, {});
}

void Diagnostics::Warn(uint32_t line, const char* what, std::string_view detail) {
    // Broken files can repeat one fault thousands of times; the first ones say enough.
    constexpr int kMaxWarnings = 100;
    // The count rises for every warning, even unreported ones, so from the 101st on nothing more
    // is reported.
    if (++mCount > kMaxWarnings || (!mSink && !lcModel3dmf().isDebugEnabled()))
        return;
    QString message = QStringLiteral("line %1: %2").arg(line).arg(QLatin1String(what));
    if (!detail.empty())
        message += QStringLiteral(" (%1)").arg(QLatin1String(
            detail.data(), static_cast<qsizetype>(std::min<size_t>(detail.size(), 64))));
    qCDebug(lcModel3dmf).noquote() << message;
    if (mSink)
        mSink->append(message);
}

Tree BuildTree(const TokenList& tokens, Diagnostics& diagnostics) {
    Tree tree;
    Builder builder(tokens, diagnostics);
    // The whole token list is parsed at depth 0 into the top level.
    builder.ParseObjects(0, static_cast<uint32_t>(tokens.tokens.size()), 0, tree.top);
    builder.CollectLabels(tree.top, tree.labels);
    return tree;
}

} // namespace platform::model3dmf
