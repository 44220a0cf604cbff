// Missing, unreadable and damaged files in a copy of the real bundle: the program starts, or stops
// its start-up with the one message the failure calls for, and never crashes.
#include "assets/Assets.h"
#include "assets/Media.h"
#include "core/App.h"
#include "core/HighScores.h"
#include "core/Module1.h"
#include "core/Services.h"
#include "effects/fxClass.h"
#include "frontend/frmMain.h"
#include "platform/app/Desktop.h"
#include "platform/app/Modal.h"
#include "platform/app/Windows.h"
#include "platform/errors/Dispatch.h"
#include "platform/files/FolderItem.h"
#include "platform/files/TextStreams.h"
#include "platform/graphics/Picture.h"
#include "platform/movie/Movie.h"
#include "platform/movie/MoviePlayback.h"
#include "platform/scene/Group3D.h"
#include "platform/scene/Object3D.h"
#include "platform/sound/Sound.h"
#include "platform/testing/Harness.h"
#include "platform/testing/RecordingSound.h"
#include "platform/testing/TestApplication.h"
#include "platform/xml/XmlDocument.h"

#include "tests/support/TempUserFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using Assets::AssetEntry;
using Assets::AssetKind;
using platform::New;
using platform::Ref;
namespace pt = platform::testing;

namespace {

const AssetEntry& Entry(const char* name) {
    for (const AssetEntry& entry : Assets::Catalogue()) {
        if (QByteArray(entry.name) == name)
            return entry;
    }
    throw std::runtime_error(std::string("no asset ") + name);
}

// True when the accessor holds something: a text that is not empty, or an object.
bool Holds(const AssetEntry& entry) {
    switch (entry.kind) {
    case AssetKind::Model:
    case AssetKind::Effect:
        return !entry.text().isEmpty();
    case AssetKind::Picture:
        return static_cast<bool>(entry.picture());
    case AssetKind::Sound:
        return static_cast<bool>(entry.sound());
    case AssetKind::Movie:
        return static_cast<bool>(entry.movie());
    }
    return false;
}

// One copy of the generated bundle for the whole suite; each test damages files in it and puts
// them back.
class BundleCopy {
public:
    static BundleCopy& Get() {
        static BundleCopy copy;
        return copy;
    }
    const QString& Error() const { return mError; }
    QString Path(const QString& relative) const { return mDir.path() + u'/' + relative; }
    QString Resource(const QString& file) const { return Path("Resources/" + QString(file)); }

    // Puts a file or folder aside until Restore.
    void Remove(const QString& relative) {
        ASSERT_TRUE(QFile::rename(Path(relative), Path(relative) + ".aside"))
            << relative.toStdString();
        mAside << relative;
    }
    // Replaces a file with these bytes, or with a folder when folder is set, until Restore.
    void Replace(const QString& relative, const QByteArray& bytes, bool folder = false) {
        Remove(relative);
        if (folder) {
            ASSERT_TRUE(QDir().mkpath(Path(relative)));
        } else {
            QFile f(Path(relative));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
    }
    void Restore() {
        for (const QString& relative : mAside) {
            const QString path = Path(relative);
            if (QFileInfo(path).isDir())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
            QFile::rename(path + ".aside", path);
        }
        mAside.clear();
    }

private:
    BundleCopy() {
        const QString source = qEnvironmentVariable("KORVANE_BUNDLE_DIR");
        if (!QFileInfo::exists(source + "/Resources/blastBIG.png")) {
            mError = "no generated bundle at " + source;
            return;
        }
        try {
            for (const char* folder : {"Resources", "Music"})
                New<platform::FolderItem>(source + '/' + folder)
                    ->CopyTo(New<platform::FolderItem>(Path(folder)));
        } catch (const std::exception& e) {
            mError = e.what();
        }
    }

    QTemporaryDir mDir;
    QString mError;
    QStringList mAside;
};

struct BadAssets : ::testing::Test {
    pt::RecordingSound sounds; // silent, without a sound device
    TempUserFolders folders;
    BundleCopy& bundle = BundleCopy::Get();
    std::vector<QString> boxes;

    void SetUp() override {
        ASSERT_TRUE(bundle.Error().isEmpty()) << bundle.Error().toStdString();
        platform::OverrideBundleFolder(bundle.Path(""));
        Module1::ResetAll();
        Assets::ResetCaches();
        platform::SetModalResponder([this](const platform::ModalRequest& r) {
            boxes.push_back(r.message);
            return 0;
        });
        platform::SetShowUrlHook([](const QString&) {});
        platform::SetMoviePlaybackAvailableHook([] { return true; });
    }
    void TearDown() override {
        bundle.Restore();
        platform::SetFailureHandler({});
        platform::SetModalResponder({});
        platform::SetShowUrlHook({});
        platform::SetMoviePlaybackAvailableHook({});
        Services::RunMusicLoader = nullptr;
        Services::PreLoadFXPictures = nullptr;
        Services::SetSoundFXVol = nullptr;
        Services::PreloadModels = nullptr;
        Services::ShowOpeningSplash = nullptr;
        Module1::ResetAll();
        Assets::ResetCaches();
        platform::OverrideBundleFolder(QString());
    }
};

// The program's start-up as the event loop runs it: through Dispatch, with the failure box of the
// application object, the media connected and the splash standing for the first window.
struct StartUpResult {
    bool reachedFirstWindow = false;
    bool autoQuit = false;
};

// then, when given, is a later event of the running program: it meets what the start-up left.
StartUpResult StartUp(App& app, const std::function<void()>& then = {}) {
    StartUpResult result;
    Assets::ConnectStartUp();
    Services::ShowOpeningSplash = [&result] { result.reachedFirstWindow = true; };
    platform::SetFailureHandler(
        [&app](const platform::Failure& f) { return app.Event_UnhandledException(f); });
    pt::Harness harness;
    platform::Dispatch([&app] { app.Event_Open(); });
    harness.RunFor(100000); // the music loader, when the start-up gave it no turn
    result.autoQuit = app.AutoQuit;
    if (then) {
        platform::Dispatch(then);
        harness.RunFor(100000);
    }
    return result;
}

const char* const kNilObjectBox = "Error: Nil Object Exception\n";

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(BadAssets, EachMissingFileHasItsOutcomeAtStartUp) {
    struct Case {
        const char* name;
        QString removed; // below the bundle folder; empty: nothing
        bool starts;     // reaches its first window without a message
        size_t messages; // nil-object boxes otherwise
        std::function<void()> check;
    };
    const auto file = [](const char* accessor) {
        return "Resources/" + QString(Entry(accessor).file);
    };
    const Case cases[] = {
        {"nothing missing", "", true, 0,
         [] {
             EXPECT_TRUE(Module1::mOpening);
             EXPECT_EQ(Module1::plUFO->ShapeCount(), 1);
             EXPECT_GT(Module1::fx_flamesmokeexplosion.Count(), 0);
         }},
        {"a template's model text", file("Cosmos"), true, 0,
         [] {
             EXPECT_EQ(Cosmos(), "");
             EXPECT_EQ(Module1::plUFO->ShapeCount(), 0);
             EXPECT_EQ(Module1::plShip->ShapeCount(), 1) << "the other templates are whole";
         }},
        {"a model read at first use", file("fighter"), true, 0, [] { EXPECT_EQ(fighter(), ""); }},
        {"an effect description", file("ExpPurple"), true, 0,
         [] {
             // An explosion without particles.
             auto fx = New<fxClass>();
             fx->Constructor(0, 0, 6);
             EXPECT_EQ(fx->mEffects.Count(), 0);
             EXPECT_FALSE(fx->DoOneStep(0.1));
             fx->Destructor();
         }},
        {"a picture read at first use", file("starsky"), true, 0,
         [] {
             EXPECT_FALSE(starsky());
             EXPECT_FALSE(starsky()) << "and again, without raising";
         }},
        {"a movie", file("AttackersArrive"), true, 0, [] { EXPECT_FALSE(AttackersArrive()); }},
        {"the opening theme", "Music/Opening.mp3", true, 0,
         [] { EXPECT_FALSE(Module1::mOpening); }},
        {"the music folder", "Music", true, 0, [] { EXPECT_FALSE(Module1::mOpening); }},
        // The frames are cut before the preferences are read: those stay at their start values.
        {"an explosion sheet", file("blastBIG"), false, 1,
         [] {
             EXPECT_GT(Module1::fx_metalblastexplosion.Count(), 0) << "the sets before it";
             EXPECT_EQ(Module1::fx_blastbigexplosion.Count(), 0);
             EXPECT_EQ(Module1::StarCount, 0);
         }},
        // Drawing from no picture draws nothing: six blank flash frames, and the start-up goes on.
        {"the impact sheet", file("ShipBulletExplode"), true, 0,
         [] {
             EXPECT_EQ(Module1::fx_shipbulletexplosion->ShapeCount(), 6);
             EXPECT_GT(Module1::fx_godraysexplosion.Count(), 0);
         }},
        // The volumes fail on the missing sound, in the music loader (its own box) and in the
        // start-up, whose templates are then never built.
        {"an effect sound", file("Shoot1"), false, 2, [] { EXPECT_FALSE(Module1::plUFO); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.removed.isEmpty())
            bundle.Remove(c.removed);
        boxes.clear();
        Module1::ResetAll();
        Assets::ResetCaches();
        QDir(folders.GamePath()).removeRecursively();
        {
            App app;
            const StartUpResult result = StartUp(app);
            EXPECT_EQ(result.reachedFirstWindow, c.starts);
            EXPECT_EQ(result.autoQuit, c.starts);
            if (c.starts) {
                EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
            } else {
                EXPECT_EQ(boxes.size(), c.messages);
                for (const QString& box : boxes)
                    EXPECT_TRUE(box.startsWith(kNilObjectBox)) << box.toStdString();
            }
            c.check();
        }
        bundle.Restore();
    }
}

TEST_F(BadAssets, TheErrorBoxNamesTheFileThatWouldNotOpen) {
    enum class Damage { Missing, Cut, Folder };
    struct Case {
        const char* name;
        QString file; // below the bundle folder, or an absolute path for the player's data files
        Damage damage;
        qsizetype keep;            // the bytes a cut file keeps
        std::function<void()> use; // a later event that meets the file; none: the start-up alone
        QStringList messages;      // each box's message, after the error number
    };
    const QString ini = folders.GamePath() + "/Korvane.ini";
    const QString scores = folders.GamePath() + "/HighScores.xml";
    const auto openMenu = [] { platform::Windows::Get<frmMain>(); };
    const auto explode = [](int32_t type) {
        return [type] {
            auto fx = New<fxClass>();
            fx->Constructor(0, 0, type);
            for (int step = 0; step < 1000 && fx->DoOneStep(0.1); ++step) {
            }
            fx->Destructor();
        };
    };
    // clang-format off
    const Case cases[] = {
        // The volumes meet the sound first, in the music loader and in the start-up.
        {"a missing effect sound", "Resources/Shoot1.wav", Damage::Missing, 0, {},
         {"Cannot find Resources/Shoot1.wav", "Cannot find Resources/Shoot1.wav"}},
        {"an effect sound cut off in its header", "Resources/shoot8.WAV", Damage::Cut, 20, {},
         {"Cannot read Resources/shoot8.WAV", "Cannot read Resources/shoot8.WAV"}},
        {"a folder named as a sound", "Resources/heat seeker.wav", Damage::Folder, 0, {},
         {"Cannot read Resources/heat seeker.wav", "Cannot read Resources/heat seeker.wav"}},
        {"a missing explosion sheet", "Resources/blastBIG.png", Damage::Missing, 0, {},
         {"Cannot find Resources/blastBIG.png"}},
        {"an explosion sheet cut off", "Resources/FX_godrays.png", Damage::Cut, 100, {},
         {"Cannot read Resources/FX_godrays.png"}},
        // A picture whose rows break off still loads; one cut off in its header does not.
        {"the menu's backdrop cut off", "Resources/OpeningScreen2ps.bmp", Damage::Cut, 40,
         openMenu, {"Cannot read Resources/OpeningScreen2ps.bmp"}},
        {"the menu's backdrop missing", "Resources/OpeningScreen2ps.bmp", Damage::Missing, 0,
         openMenu, {"Cannot find Resources/OpeningScreen2ps.bmp"}},
        // As the game windows make it transparent when they open.
        {"the bonus strip cut off", "Resources/BonusesRow.bmp", Damage::Cut, 40,
         [] { BonusesRow()->SetTransparent(1); },
         {"Cannot read Resources/BonusesRow.bmp"}},
        // The cut scenes hand a movie to their player unchecked (none shows nothing); whatever
        // else uses it meets the file's name.
        {"a movie cut off", "Resources/AttackersArrive.mov", Damage::Cut, 64,
         [] { (void)AttackersArrive()->Width(); },
         {"Cannot read Resources/AttackersArrive.mov"}},
        {"a missing movie", "Resources/Victory.mov", Damage::Missing, 0,
         [] { (void)Victory()->Width(); },
         {"Cannot find Resources/Victory.mov"}},
        // The music is used only when it loaded; what a failed load left names the song.
        {"a song cut off", "Music/Opening.mp3", Damage::Cut, 8,
         [] { Module1::mOpening->PlayLooping(); },
         {"Cannot read Music/Opening.mp3"}},
        {"a missing song", "Music/Opening.mp3", Damage::Missing, 0,
         [] { Module1::mOpening->PlayLooping(); },
         {"Cannot find Music/Opening.mp3"}},
        // Texts are taken as they are, the empty text when missing: no box.
        {"a missing model", "Resources/Cosmos.3DMF", Damage::Missing, 0, openMenu, {}},
        {"a model cut off", "Resources/fighter.3DMF", Damage::Cut, 200, openMenu, {}},
        {"a missing effect description", "Resources/Explosion1.txt", Damage::Missing, 0,
         explode(1), {}},
        {"an effect description cut off", "Resources/Exp_Purple.txt", Damage::Cut, 30,
         explode(6), {}},
        // The player's files: a missing one is no failure; preferences that cannot be read stop
        // the start-up; a high-score list that cannot be read gives the default list.
        {"missing preferences", ini, Damage::Missing, 0, {}, {}},
        {"preferences cut off", ini, Damage::Cut, 12, {}, {}},
        {"preferences that are a folder", ini, Damage::Folder, 0, {}, {"Cannot read " + ini}},
        {"a missing high-score list", scores, Damage::Missing, 0, {}, {}},
        {"a high-score list cut off", scores, Damage::Cut, 100, {}, {}},
        {"a high-score list that is a folder", scores, Damage::Folder, 0, {}, {}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folders.GamePath()).removeRecursively();
        // The player's files start whole: preferences as the program writes them, a full list.
        folders.WriteData("Korvane/Korvane.ini", "[Options]\rUseSounds=1\rUseMusic=1\r");
        folders.WriteData("Korvane/HighScores.xml", HighScores::DefaultList()->ToString().toUtf8());
        if (QDir::isAbsolutePath(c.file)) {
            const QByteArray bytes = ReadFile(c.file);
            ASSERT_GT(bytes.size(), c.keep);
            ASSERT_TRUE(QFile::remove(c.file));
            if (c.damage == Damage::Folder)
                ASSERT_TRUE(QDir().mkpath(c.file));
            else if (c.damage == Damage::Cut)
                TempUserFolders::Write(c.file, bytes.left(c.keep));
        } else if (c.damage == Damage::Missing) {
            bundle.Remove(c.file);
        } else {
            const QByteArray bytes = ReadFile(bundle.Path(c.file));
            ASSERT_GT(bytes.size(), c.keep);
            bundle.Replace(c.file, bytes.left(c.keep), c.damage == Damage::Folder);
        }
        boxes.clear();
        Module1::ResetAll();
        Assets::ResetCaches();
        {
            App app;
            StartUp(app, c.use);
            std::vector<std::string> shown, expected;
            for (const QString& box : boxes)
                shown.push_back(box.toStdString());
            for (const QString& message : c.messages)
                expected.push_back(kNilObjectBox + ("1 = " + message).toStdString());
            EXPECT_EQ(shown, expected);
            platform::Windows::DisposeAll();
            pt::WindowScope::ReturnToLoop();
        }
        bundle.Restore();
    }
}

TEST_F(BadAssets, VolumesOutOfRangeInThePreferencesReachTheSoundsAsTheNearestLevel) {
    const struct {
        const char* ini;
        int effects, music;
    } cases[] = {
        {"[Options]\rSoundVolume=-20\rMusicVolume=99999999999\r", 0, 100},
        {"[Options]\rSoundVolume=1e308\rMusicVolume=-1e308\r", 100, 0},
        {"[Options]\rSoundVolume=NaN\rMusicVolume=\r", 0, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        folders.WriteData("Korvane/Korvane.ini", c.ini);
        Module1::ResetAll();
        Assets::ResetCaches();
        sounds.Clear();
        App app;
        EXPECT_TRUE(StartUp(app).reachedFirstWindow);
        EXPECT_TRUE(boxes.empty());
        for (const AssetEntry& entry : Assets::Catalogue()) {
            if (entry.kind == AssetKind::Sound) {
                EXPECT_EQ(sounds.LastVolume(entry.file), c.effects) << entry.file;
            }
        }
        EXPECT_EQ(sounds.LastVolume("Opening.mp3"), c.music);
    }
}

TEST_F(BadAssets, UnreadableFilesOfEveryAssetGiveNothingAndNeverRaise) {
    // A folder in the file's place cannot be opened as anything; a file of the wrong content
    // opens only as text.
    const QByteArray junk = "this is not what the name says\r";
    App app;
    for (const bool folder : {true, false}) {
        for (const AssetEntry& entry : Assets::Catalogue()) {
            SCOPED_TRACE(std::string(entry.name) + (folder ? " as a folder" : " as junk"));
            bundle.Replace("Resources/" + QString(entry.file), junk, folder);
            Assets::ResetCaches();
            const bool text = entry.kind == AssetKind::Model || entry.kind == AssetKind::Effect;
            bool held = false;
            EXPECT_NO_THROW(held = Holds(entry));
            EXPECT_EQ(held, text && !folder);
            if (text && !folder) {
                EXPECT_EQ(entry.text(), QString::fromUtf8(junk));
            }
            EXPECT_NO_THROW(held = Holds(entry)) << "a second call";
            bundle.Restore();
        }
    }
}

namespace {

QByteArray RandomBytes(QRandomGenerator& random, int size) {
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random.bounded(256));
    return bytes;
}

// The file with some of its bytes overwritten at random places.
QByteArray Mutated(QByteArray bytes, QRandomGenerator& random, int changes) {
    for (int i = 0; i < changes && !bytes.isEmpty(); ++i)
        bytes[random.bounded(static_cast<int>(bytes.size()))] =
            static_cast<char>(random.bounded(256));
    return bytes;
}

QList<QByteArray> Corpus(const char* folder, int limit) {
    QList<QByteArray> files;
    QDirIterator it(qEnvironmentVariable("KORVANE_SOURCE_DIR") + "/tests/fuzz/corpus/" + folder,
                    QDir::Files);
    while (it.hasNext() && files.size() < limit)
        files << ReadFile(it.next());
    return files;
}

} // namespace

TEST_F(BadAssets, RandomBytesInModelsAndEffectDescriptionsAreTakenWithoutHarm) {
    App app;
    Module1::PreLoadFXPictures(); // the sprite sets that descriptions may ask for
    const AssetEntry& model = Entry("Cosmos");
    const AssetEntry& effect = Entry("ExpPurple");
    const QByteArray realModel = ReadFile(bundle.Resource(model.file));
    const QByteArray realEffect = ReadFile(bundle.Resource(effect.file));
    ASSERT_FALSE(realModel.isEmpty());
    ASSERT_FALSE(realEffect.isEmpty());

    QRandomGenerator random(2026);
    struct Case {
        QString name;
        QByteArray bytes;
    };
    std::vector<Case> models, effects;
    for (int i = 0; i < 8; ++i) {
        models.push_back({QStringLiteral("random %1").arg(i), RandomBytes(random, 16 << i)});
        effects.push_back({QStringLiteral("random %1").arg(i), RandomBytes(random, 16 << i)});
        models.push_back({QStringLiteral("mutated %1").arg(i), Mutated(realModel, random, 1 << i)});
        effects.push_back(
            {QStringLiteral("mutated %1").arg(i), Mutated(realEffect, random, 1 << i)});
    }
    int n = 0;
    for (const QByteArray& bytes : Corpus("model3dmf", 40))
        models.push_back({QStringLiteral("model corpus %1").arg(n++), bytes});
    n = 0;
    for (const QByteArray& bytes : Corpus("effect", 40))
        effects.push_back({QStringLiteral("effect corpus %1").arg(n++), bytes});

    for (const Case& c : models) {
        SCOPED_TRACE(c.name.toStdString());
        bundle.Replace("Resources/" + QString(model.file), c.bytes);
        Assets::ResetCaches();
        const QString text = Cosmos();
        EXPECT_EQ(text, platform::TextInputStream::Decode(c.bytes));
        auto object = New<platform::Object3D>();
        EXPECT_NO_THROW(object->AddShapeFromString(text, -1));
        EXPECT_LE(object->ShapeCount(), 1);
        bundle.Restore();
    }
    for (const Case& c : effects) {
        SCOPED_TRACE(c.name.toStdString());
        bundle.Replace("Resources/" + QString(effect.file), c.bytes);
        Assets::ResetCaches();
        const QString text = ExpPurple();
        EXPECT_EQ(text, platform::TextInputStream::Decode(c.bytes));
        auto fx = New<fxClass>();
        fx->Constructor(0, 0, 6);
        EXPECT_EQ(fx->mEffects.Count(), Effects::DescriptionLines(text).size());
        // Every cloud it describes bursts and plays out.
        for (const auto& e : fx->mEffects) {
            const auto cloud = e->GenerateCloud(0, 0);
            for (int step = 0; cloud && step < 40 && cloud->Count() > 0; ++step)
                e->UpdateCloud(cloud, 0.25);
        }
        fx->Destructor();
        bundle.Restore();
    }
}
