#pragma once

#include "platform/model3dmf/Mesh.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string_view>

namespace platform {

// Reads 3DMF text into one mesh. Never raises: unreadable parts are dropped, and text without a
// triangle gives an empty mesh.
std::shared_ptr<const Mesh> Read3DMF(const QString& text);
// The same, adding a line to warnings for every part dropped or not understood.
std::shared_ptr<const Mesh> Read3DMF(const QString& text, QStringList* warnings);
// The same from the bytes of a file.
std::shared_ptr<const Mesh> Read3DMFData(std::string_view bytes, QStringList* warnings = nullptr);

// Each distinct model text is parsed once per run; equal texts give the same mesh object.
class MeshCache {
public:
    static std::shared_ptr<const Mesh> Get(const QString& text);
    static int Size();
    static void Clear(); // at shutdown and in tests
};

} // namespace platform
