#pragma once

#include "platform/model3dmf/Mesh.h"
#include "platform/model3dmf/Tree.h"

namespace platform::model3dmf {

// Walks the object tree as it would be drawn and appends every supported geometry to the mesh as
// model-space triangles, counter-clockwise from the front.
void Flatten(const TokenList& tokens, const Tree& tree, Diagnostics& diagnostics, Mesh& mesh);

} // namespace platform::model3dmf
