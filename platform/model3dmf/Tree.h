#pragma once

#include "platform/model3dmf/Tokenizer.h"

#include <QStringList>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::model3dmf {

// The object types the reader acts on or has to tell apart; everything else is Unknown.
enum class Kind : uint8_t {
    Unknown,
    Header,
    Container,
    BeginGroup,
    EndGroup,
    Reference,
    TableOfContents,
    // geometry
    TriMesh,
    Triangle,
    Polygon,
    PolygonMesh, // "Mesh"
    OtherGeometry,
    // geometry children
    AttributeArray,
    VertexAttributeSetList,
    FaceAttributeSetList,
    // transforms
    Translate,
    Scale,
    Rotate,
    RotateAboutPoint,
    RotateAboutAxis,
    Quaternion,
    Matrix,
    Reset,
    // attributes
    AttributeSet,
    DiffuseColor,
    TransparencyColor,
    Normal,
    OtherAttribute,
    // shaders
    NullIllumination,
    LambertIllumination,
    PhongIllumination,
    OtherShader,
    // styles
    OrientationStyle,
    OtherStyle,
    // group kinds and group body objects
    DisplayGroup,
    OrderedDisplayGroup,
    Group,
    InfoGroup,
    LightGroup,
    IOProxyDisplayGroup,
    DisplayGroupState,
};

Kind KindOfTypeName(std::string_view name);

// One object. Group members are gathered under their BeginGroup, so that a label or a reference
// can name a whole group.
struct Node {
    Kind kind = Kind::Unknown;
    bool closed = true; // its ")" was there before the end of the text
    int32_t label = -1; // token index of the label definition in front of it
    uint32_t line = 0;
    uint32_t begin = 0; // body tokens, between the parentheses
    uint32_t end = 0;
    std::vector<Node> children; // Container and BeginGroup bodies
    std::vector<Node> members;  // BeginGroup: the objects up to its EndGroup
};

// Containers and groups nest no deeper than this; deeper objects are dropped.
inline constexpr int kMaxDepth = 256;

class Diagnostics {
public:
    explicit Diagnostics(QStringList* sink) : mSink(sink) {}
    void Warn(uint32_t line, const char* what);
    void Warn(uint32_t line, const char* what, std::string_view detail);

private:
    QStringList* mSink;
    int mCount = 0;
};

struct Tree {
    std::vector<Node> top; // after the header's siblings are paired into groups
    std::unordered_map<std::string, const Node*> labels; // lower-case name -> object
};

// Builds the object tree of a tokenized text. Stray parentheses, unclosed groups and too deep
// nesting are reported and survived.
Tree BuildTree(const TokenList& tokens, Diagnostics& diagnostics);

// Lower-case label name of a label definition or reference token.
std::string LabelName(std::string_view token);

} // namespace platform::model3dmf
