#include "platform/model3dmf/Reader.h"

#include "platform/model3dmf/Flatten.h"
#include "platform/model3dmf/Tokenizer.h"
#include "platform/model3dmf/Tree.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

#include <new>

namespace platform {

namespace {

// Token offsets are 32-bit; no model comes near this.
constexpr size_t kMaxTextBytes = size_t{1} << 30;

// A function-local static, built on first use; its shared pointers keep every cached mesh alive
// after callers release theirs.
QHash<QString, std::shared_ptr<const Mesh>>& CachedMeshes() {
    static QHash<QString, std::shared_ptr<const Mesh>> meshes;
    return meshes;
}

} // namespace

std::shared_ptr<const Mesh> Read3DMFData(std::string_view bytes, QStringList* warnings) {
    using namespace model3dmf;
    Diagnostics diagnostics(warnings);
    // The comparison is exact and case-sensitive, so a text starting with the word "3DMetafile"
    // has "3DMe" here and is not taken for binary.
    if (bytes.substr(0, 4) == "3DMF") {
        diagnostics.Warn(1, "binary 3DMF is not supported");
        return std::make_shared<const Mesh>();
    }
    if (bytes.size() > kMaxTextBytes) {
        diagnostics.Warn(1, "text too large");
        return std::make_shared<const Mesh>();
    }
    try {
        const TokenList tokens = Tokenize(bytes);
        // Unbalanced parentheses are only reported; the tree is still built from the pairing
        // Tokenize recorded.
        if (tokens.strayCloses > 0 || tokens.unclosedOpens > 0)
            diagnostics.Warn(1, "parentheses do not balance");
        const Tree tree = BuildTree(tokens, diagnostics);
        // Nothing is flattened unless the first top-level object is the header.
        if (tree.top.empty() || tree.top[0].kind != Kind::Header) {
            diagnostics.Warn(1, "no 3DMetafile header");
            return std::make_shared<const Mesh>();
        }
        auto mesh = std::make_shared<Mesh>();
        Flatten(tokens, tree, diagnostics, *mesh);
        return mesh;
    } catch (const std::bad_alloc&) {
        diagnostics.Warn(1, "out of memory");
        return std::make_shared<const Mesh>();
    }
}

std::shared_ptr<const Mesh> Read3DMF(const QString& text, QStringList* warnings) {
    // Only ASCII is meaningful; other characters sit in strings and comments.
    const QByteArray bytes = text.toLatin1();
    return Read3DMFData(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                        warnings);
}

std::shared_ptr<const Mesh> Read3DMF(const QString& text) {
    return Read3DMF(text, nullptr);
}

std::shared_ptr<const Mesh> MeshCache::Get(const QString& text) {
    Q_ASSERT(!QCoreApplication::instance() ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
    auto& meshes = CachedMeshes();
    // Failed reads are cached as well, so a bad text is not parsed again; cached reads produce no
    // warnings.
    const auto found = meshes.constFind(text);
    if (found != meshes.constEnd())
        return found.value();
    auto mesh = Read3DMF(text);
    meshes.insert(text, mesh);
    return mesh;
}

int MeshCache::Size() {
    return static_cast<int>(CachedMeshes().size());
}

void MeshCache::Clear() {
    CachedMeshes().clear();
}

} // namespace platform
