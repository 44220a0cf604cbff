// Effect descriptions come from the bundle, but a damaged or hand-edited file must never take the
// game down: any text has to give recipes and clouds an explosion can play out.
//
// The particle templates come from a real bundle: $KORVANE_BUNDLE_DIR, or the build's own.
#include "assets/Media.h"
#include "platform/app/Application.h"
#include "platform/files/FolderItem.h"
#include "tests/fuzz/EffectInvariants.h"

#include <QByteArray>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication qtApp(*argc, *argv);
    static platform::Application app;
    const QString bundle = qEnvironmentVariableIsEmpty("KORVANE_BUNDLE_DIR")
                               ? QStringLiteral(KORVANE_FUZZ_BUNDLE_DIR)
                               : qEnvironmentVariable("KORVANE_BUNDLE_DIR");
    if (!QFileInfo::exists(bundle + QStringLiteral("/Resources/blastBIG.png"))) {
        std::fprintf(stderr, "no generated bundle at %s\n", qPrintable(bundle));
        std::abort();
    }
    platform::OverrideBundleFolder(bundle);
    // The sprite sets, cut as at start-up.
    Module1::PreLoadFXPictures();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const std::string problem = korvane_fuzz::DescriptionProblem(text);
    if (!problem.empty()) {
        std::fprintf(stderr, "unsound description: %s\n", problem.c_str());
        __builtin_trap();
    }
    return 0;
}
