/*
 * Entry point of the asset generator. It takes one bundle directory, creates its Resources and
 * Music folders, and then runs each generator in a fixed order. The movie and music generators
 * also get a temporary scratch folder. Exit code 2 means wrong usage; 1 means a folder failure or
 * an exception, and the first exception skips the remaining generators.
 */
#include "tools/assetgen/Generators.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

// assetgen BUNDLE_DIR: writes BUNDLE_DIR/Resources and BUNDLE_DIR/Music.
int main(int argc, char** argv) {
    // Set before the application is created, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the pictures and the movies' titles
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: assetgen BUNDLE_DIR\n");
        return 2;
    }
    QDir bundle(args[1]);
    if (!bundle.mkpath(QStringLiteral("Resources")) || !bundle.mkpath(QStringLiteral("Music"))) {
        std::fprintf(stderr, "assetgen: cannot create the bundle folders in %s\n",
                     qPrintable(args[1]));
        return 1;
    }
    const QDir resources(bundle.filePath(QStringLiteral("Resources")));
    const QDir music(bundle.filePath(QStringLiteral("Music")));
    // QTemporaryDir deletes the folder when it goes out of scope at the end of main.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "assetgen: no scratch folder\n");
        return 1;
    }
    try {
        assetgen::WriteModels(resources);
        assetgen::WriteEffects(resources);
        assetgen::WritePictures(resources);
        assetgen::WriteSounds(resources);
        assetgen::WriteMovies(resources, QDir(scratch.path()));
        assetgen::WriteMusic(music, QDir(scratch.path()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
