/*
 * Tests the game's media preloading: effect and music volumes, the music loader thread, cutting
 * explosion sheets into square frames with masks, the six-frame impact flash, the twelve model
 * templates, and the order in which start-up runs these steps through Services. A Bundle builds a
 * temporary bundle with Resources and Music folders and points the platform at it. MediaTest
 * resets the Module1 globals and Assets caches around each test, and its failure handler collects
 * every reported failure. The generated files carry their own origin: sheet pixels encode their
 * coordinates, and each model triangle's left edge encodes its file. RecordingSound logs sound
 * actions, so the volume calls can be compared in order.
 */
#include "assets/Assets.h"
#include "assets/MacSoundLoader.h"
#include "assets/Media.h"
#include "core/App.h"
#include "core/Module1.h"
#include "core/Services.h"
#include "platform/app/Desktop.h"
#include "platform/app/Modal.h"
#include "platform/errors/Dispatch.h"
#include "platform/files/FolderItem.h"
#include "platform/graphics/Picture.h"
#include "platform/movie/MoviePlayback.h"
#include "platform/scene/Object3D.h"
#include "platform/sound/Sound.h"
#include "platform/testing/Harness.h"
#include "platform/testing/RecordingSound.h"
#include "platform/testing/TestApplication.h"
#include "platform/threads/Thread.h"

#include "tests/support/TempUserFolders.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using platform::Array;
using platform::New;
using platform::NilObjectException;
using platform::Object3D;
using platform::Picture;
using platform::Ref;
using platform::SoundAction;
namespace pt = platform::testing;

namespace {

// The 17 effect sounds in the order the volumes are put on them.
const QStringList kEffectFiles = {"Shoot1.wav",       "sbluebomb.WAV",          "shoot8.WAV",
                                  "newenemy.wav",     "shipexplode.wav",        "enemyexplode2.wav",
                                  "softexplode.wav",  "raiseshields.wav",       "HitShield.wav",
                                  "heat seeker.wav",  "smothershipexplode.wav", "sshipflyby.wav",
                                  "GotBonus.wav",     "NewBonus.wav",           "MissedBonus.wav",
                                  "WarningAlarm.wav", "LastShieldSurvives.wav"};

// The five sheets that PreLoadFXPictures cuts into frame arrays.
// MissingSheetStopsTheCuttingAfterTheSetsBeforeIt shows the order: the two sets before
// blastBIG.png get filled, and the two after it stay empty.
const QStringList kSheetFiles = {"FX_godrays.png", "FX_metalblast.png", "blastBIG.png",
                                 "FX_woodblast.png", "FX_flamesmoke.png"};

// The template model texts, each a triangle whose left edge lies at its own x.
const QStringList kModelFiles = {"spaceinvade1.3DMF",
                                 "spaceinvade2.3DMF",
                                 "Enemy12.3dmf",
                                 "Enemy7.3dmf",
                                 "FX_debrismetal03.3DMF",
                                 "L2Enemy30.3dmf",
                                 "L2Enemy50.3dmf",
                                 "L2Enemy.3dmf",
                                 "L2Enemy90.3dmf",
                                 "L2Enemy110.3dmf",
                                 "L4Enemy4.3DMF",
                                 "L5Enemy.3dmf",
                                 "RoidMesh.3DMF",
                                 "Ship.3DMF",
                                 "spikes.3DMF",
                                 "Starwars.3DMF",
                                 "Cosmos.3DMF"};

// The triangle's vertices lie at x and x + 1, so the mesh's boxMin x is exactly x. For example,
// Triangle(20) spans 20 to 21, and ShapeSources reads back 20.
QByteArray Triangle(int x) {
    const QByteArray a = QByteArray::number(x);
    const QByteArray b = QByteArray::number(x + 1);
    return "3DMetafile ( 1 6 Stream toc> )\n"
           "Container ( TriMesh ( 1 0 0 0 3 0\n"
           "0 1 2\n" +
           a + " 0 0  " + b + " 0 0  " + a + " 1 0\n" + a + " 0 0 " + b + " 1 0 False ) )\n";
}

// A pixel that tells where on the sheet it was taken from.
QRgb SheetPixel(int x, int y) {
    // Red and green hold the low parts of x and y, and blue packs their multiples of 256. For
    // example, (300, 40) gives red 44, green 40 and blue 1.
    return qRgb(x % 256, y % 256, (y / 256) * 8 + x / 256);
}

// Every pixel is set through SheetPixel, so any copied pixel can be traced back to its sheet
// position.
QImage Sheet(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, SheetPixel(x, y));
    }
    return image;
}

// A bundle folder of our own with Resources and Music folders.
class Bundle {
public:
    // Both folders must exist before the override, so that asset lookups and the loader find them
    // under the temporary root.
    Bundle() {
        QDir(mRoot.path()).mkpath(QStringLiteral("Resources"));
        QDir(mRoot.path()).mkpath(QStringLiteral("Music"));
        platform::OverrideBundleFolder(mRoot.path());
    }
    // The override is cleared in the destructor body, which runs before mRoot is destroyed and its
    // folder deleted.
    ~Bundle() { platform::OverrideBundleFolder(QString()); }
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    QString Path(const QString& relative) const { return mRoot.path() + u'/' + relative; }
    QString Resource(const QString& name) const { return Path("Resources/" + name); }

    // ASSERT_TRUE in a void helper ends only this helper, but gtest still marks the test as
    // failed.
    void Write(const QString& relative, const QByteArray& bytes) const {
        QFile file(Path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A name ending in ".png" is saved as PNG and any other as BMP, so ShipBulletExplode.BMP gets
    // BMP content.
    void WriteSheet(const QString& name, int width, int height) const {
        ASSERT_TRUE(
            Sheet(width, height).save(Resource(name), name.endsWith(".png") ? "PNG" : "BMP"));
    }
    // One WAV is written for each name in kEffectFiles, so every lookup made by SetSoundFXVol
    // finds a file.
    void WriteEffectSounds() const {
        for (const QString& name : kEffectFiles)
            ASSERT_TRUE(pt::RecordingSound::WriteWav(Resource(name)));
    }
    // The header of an MP3 frame is all the sound module needs to take a file for music.
    void WriteSong(const QString& name) const {
        // Only the first four bytes are set; the other bytes of the 417 stay zero.
        QByteArray frame(417, '\0');
        frame[0] = char(0xFF);
        frame[1] = char(0xFB);
        frame[2] = char(0x90);
        frame[3] = char(0x64);
        Write("Music/" + name, frame);
    }
    // File i holds Triangle(10 * i), which lets Model(name) work out each file's expected left
    // edge as 10 times its index.
    void WriteModels() const {
        for (int i = 0; i < kModelFiles.size(); ++i)
            Write("Resources/" + kModelFiles[i], Triangle(10 * i));
    }
    // The assert requires the file to exist, so removing a file twice fails the test.
    void Remove(const QString& relative) const { ASSERT_TRUE(QFile::remove(Path(relative))); }
    void RemoveFolder(const QString& relative) const {
        ASSERT_TRUE(QDir(Path(relative)).removeRecursively());
    }

private:
    QTemporaryDir mRoot;
};

// Base fixture that gives each test fresh globals, a bundle and a failure log.
struct MediaTest : ::testing::Test {
    pt::RecordingSound sounds;
    Bundle bundle;
    // Filled by the handler installed in the constructor, so a test can count failures that were
    // reported but not thrown.
    std::vector<platform::Failure> failures;

    // Resetting here keeps globals and cached assets left by an earlier test out of this one's
    // counts.
    MediaTest() {
        Module1::ResetAll();
        Assets::ResetCaches();
        // Each failure is stored and the handler answers true.
        platform::SetFailureHandler([this](const platform::Failure& f) {
            failures.push_back(f);
            return true;
        });
    }
    ~MediaTest() override {
        // The handler is removed before the reset, so nothing after this point writes into the
        // dying vector.
        platform::SetFailureHandler({});
        Assets::ResetCaches();
        Module1::ResetAll();
    }

    // The volume calls in the order they were made, as "file=volume".
    QStringList VolumeCalls() const {
        // Only Volume events are kept, as "name=volume" in recording order. For example, 17 effect
        // calls at 30 followed by "Song1.mp3=55".
        QStringList calls;
        for (const platform::SoundEvent& e : sounds.Events()) {
            if (e.action == SoundAction::Volume)
                calls << e.name + u'=' + QString::number(e.volume);
        }
        return calls;
    }
};

// Builds the expected list for files that all share one volume. For example, Calls({"a.wav"}, 30)
// gives {"a.wav=30"}.
QStringList Calls(const QStringList& files, int volume) {
    QStringList calls;
    for (const QString& f : files)
        calls << f + u'=' + QString::number(volume);
    return calls;
}

// The left edge of each shape's mesh, which names the model text it came from.
std::vector<int> ShapeSources(Object3D& object) {
    // Each shape is selected in turn because ShownShape reports only the selected one. A missing
    // shape or mesh is recorded as -1.
    std::vector<int> sources;
    for (int i = 0; i < object.ShapeCount(); ++i) {
        object.Shape(i);
        const platform::Shape3D* shape = object.ShownShape();
        if (!shape || !shape->MeshData())
            sources.push_back(-1);
        else
            sources.push_back(static_cast<int>(shape->MeshData()->boxMin[0]));
    }
    // Shape 0 is restored, so the selection is left as the templates test found it.
    object.Shape(0);
    return sources;
}

// indexOf returns -1 for an unknown name, giving -10, which matches no written model.
int Model(const char* file) {
    return 10 * static_cast<int>(kModelFiles.indexOf(file));
}

// Checks the four corners and one inside point. The frame's pixel (x, y) must come from sheet (x,
// top + y), and the mask's from (side + x, top + y) in the same row. For example, with side 64 and
// top 128, mask (0, 0) must equal SheetPixel(64, 128).
void ExpectFrameFrom(Picture& frame, int side, int top, const char* what) {
    ASSERT_EQ(frame.Width(), side) << what;
    ASSERT_EQ(frame.Height(), side) << what;
    ASSERT_TRUE(frame.HasMask()) << what;
    const Picture& mask = *frame.Mask();
    for (const auto& [x, y] : {std::pair{0, 0},
                               {side - 1, 0},
                               {0, side - 1},
                               {side - 1, side - 1},
                               {side / 2, side / 3}}) {
        EXPECT_EQ(frame.Pixel(x, y), SheetPixel(x, top + y)) << what << " at " << x << "," << y;
        EXPECT_EQ(mask.Pixel(x, y), SheetPixel(side + x, top + y))
            << what << " mask at " << x << "," << y;
    }
}

} // namespace

// The expected order is the 17 effects at 30, then the game song, then the opening theme, both at
// 55. A song that is not loaded gets no call.
TEST_F(MediaTest, VolumesReachEveryEffectSoundAndTheLoadedMusic) {
    bundle.WriteEffectSounds();
    const struct {
        const char* what;
        bool opening, game;
    } cases[] = {
        {"no music loaded", false, false},
        {"opening theme only", true, false},
        {"both songs", true, true},
    };
    for (const auto& c : cases) {
        Module1::mOpening = c.opening ? pt::RecordingSound::StandIn("Opening.mp3") : nullptr;
        Module1::mMusic = c.game ? pt::RecordingSound::StandIn("Song1.mp3") : nullptr;
        Module1::SoundFXVolume = 30;
        Module1::BackGroundVolume = 55;
        // Clearing the log per case makes each expectation cover only its own SetSoundFXVol call.
        sounds.Clear();
        Module1::SetSoundFXVol();

        QStringList expected = Calls(kEffectFiles, 30);
        if (c.game)
            expected << "Song1.mp3=55";
        if (c.opening)
            expected << "Opening.mp3=55";
        EXPECT_EQ(VolumeCalls(), expected) << c.what;
    }
    // The one cached object of each sound keeps the volume for every later user.
    EXPECT_EQ(heatseeker()->Volume(), 30);
    EXPECT_EQ(sshipflyby()->Volume(), 30);
}

// "heat seeker.wav" is tenth in kEffectFiles. SetSoundFXVol throws when it reaches it, after nine
// calls.
TEST_F(MediaTest, MissingEffectSoundStopsTheVolumesThere) {
    bundle.WriteEffectSounds();
    bundle.Remove("Resources/heat seeker.wav");
    Module1::mOpening = pt::RecordingSound::StandIn("Opening.mp3");
    Module1::SoundFXVolume = 30;
    Module1::BackGroundVolume = 55;

    EXPECT_THROW(Module1::SetSoundFXVol(), NilObjectException);
    EXPECT_EQ(VolumeCalls(), Calls(kEffectFiles.mid(0, 9), 30));
    EXPECT_EQ(Module1::mOpening->Volume(), 100) << "the music is not reached";
}

// Song 1 loads Opening.mp3 and song 2 loads Song1.mp3. Songs 0 and 3 load nothing and set no
// volumes. With the Music folder gone, songs 1 and 2 load nothing but still set the 17 effect
// volumes.
TEST_F(MediaTest, MusicLoaderStoresItsSongAndAppliesTheVolumes) {
    bundle.WriteEffectSounds();
    bundle.WriteSong("Opening.mp3");
    bundle.WriteSong("Song1.mp3");
    const struct {
        int songNum;
        bool removeMusicFolder;
        bool opening, game, volumes;
    } cases[] = {
        {1, false, true, false, true},   {2, false, false, true, true},
        {0, false, false, false, false}, {3, false, false, false, false},
        {1, true, false, false, true}, // no Music folder: silent, no message
        {2, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "song " << c.songNum << (c.removeMusicFolder ? ", no folder" : ""));
        Module1::mOpening = nullptr;
        Module1::mMusic = nullptr;
        Module1::SoundFXVolume = 20;
        Module1::BackGroundVolume = 70;
        if (c.removeMusicFolder)
            bundle.RemoveFolder("Music");
        sounds.Clear();

        pt::Harness harness;
        auto loader = New<MacSoundLoader>();
        loader->SongNum = c.songNum;
        // Run only starts the thread; its body runs when the harness lets the main thread yield.
        loader->Run();
        EXPECT_FALSE(Module1::mOpening || Module1::mMusic)
            << "runs only when the main thread yields";
        // A run of 1000 gives the loader enough slices to reach the Finished state checked below.
        harness.RunFor(1000);

        EXPECT_EQ(loader->State(), platform::Thread::ThreadState::Finished);
        EXPECT_EQ(bool(Module1::mOpening), c.opening);
        EXPECT_EQ(bool(Module1::mMusic), c.game);
        if (Module1::mOpening) {
            EXPECT_EQ(Module1::mOpening->Name(), "Opening.mp3");
            EXPECT_EQ(Module1::mOpening->Kind(), platform::SoundKind::Music);
            EXPECT_EQ(Module1::mOpening->Volume(), 70);
        }
        if (Module1::mMusic) {
            EXPECT_EQ(Module1::mMusic->Name(), "Song1.mp3");
            EXPECT_EQ(Module1::mMusic->Volume(), 70);
        }
        // Seventeen effect volumes plus one more when either song was loaded. For example, song 1
        // gives 18, and song 0 gives 0.
        EXPECT_EQ(VolumeCalls().size(), c.volumes ? 17 + (c.opening || c.game) : 0);
        EXPECT_TRUE(failures.empty());
    }
}

// With no effect sounds, SetSoundFXVol fails inside the loader. The song is still stored, and the
// failure reaches the handler as one NilObject entry.
TEST_F(MediaTest, MusicLoaderKeepsItsSongWhenTheVolumesFail) {
    bundle.WriteSong("Opening.mp3"); // and no effect sounds at all
    pt::Harness harness;
    auto loader = New<MacSoundLoader>();
    loader->SongNum = 1;
    loader->Run();
    harness.RunFor(1000);

    EXPECT_TRUE(Module1::mOpening);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].kind, platform::FailureKind::NilObject);
}

// The frame side is half the sheet width in integer division, and the count is height / side. For
// example, 129 x 200 gives side 64 and 3 frames, 20 x 55 gives side 10 and 5 frames, and a width
// of 1 gives side 0 and no frames without a throw.
TEST_F(MediaTest, ExplosionSheetsAreCutIntoSquareFrames) {
    // The impact sheet is needed too because PreLoadFXPictures also cuts it: 384 high means 6
    // frames of 64.
    bundle.WriteSheet("ShipBulletExplode.BMP", 128, 384);
    const struct {
        const char* what;
        int width, height;
        int frames, side;
    } cases[] = {
        {"a full sheet", 128, 1024, 16, 64},
        {"one frame high", 128, 64, 1, 64},
        {"less than a frame high", 128, 63, 0, 64},
        {"odd width and a partial frame", 129, 200, 3, 64},
        {"small frames", 20, 55, 5, 10},
        {"narrower than two pixels", 1, 40, 0, 0},
    };
    for (const auto& c : cases) {
        // Each case starts from empty arrays, so the counts reflect only that case's blastBIG
        // sheet.
        Module1::ResetAll();
        Assets::ResetCaches();
        // The case's sheet goes in the middle of the five, so the cutting must go on past it.
        for (const QString& name : kSheetFiles) {
            if (name == "blastBIG.png")
                bundle.WriteSheet(name, c.width, c.height);
            else
                bundle.WriteSheet(name, 64, 96);
        }
        ASSERT_NO_THROW(Module1::PreLoadFXPictures()) << c.what;

        const Array<Ref<Picture>>& frames = Module1::fx_blastbigexplosion;
        ASSERT_EQ(frames.Count(), c.frames) << c.what;
        for (int k = 0; k < frames.Count(); ++k)
            ExpectFrameFrom(*frames[k], c.side, k * c.side, c.what);
        for (const auto* other :
             {&Module1::fx_godraysexplosion, &Module1::fx_metalblastexplosion,
              &Module1::fx_woodblastexplosion, &Module1::fx_flamesmokeexplosion})
            EXPECT_EQ(other->Count(), 3) << c.what << ": 32-pixel frames of a 64 x 96 sheet";
    }
}

// The 128 x 448 sheet holds 7 frames of 64, yet the flash takes only 6. Without a sheet it still
// gets six sprites, each drawn white. The 64 x 32 sheets give one 32-pixel frame each.
TEST_F(MediaTest, ImpactFlashHasSixFramesOfTheSheet) {
    for (const QString& name : kSheetFiles)
        bundle.WriteSheet(name, 64, 32);
    for (bool sheet : {true, false}) {
        Module1::ResetAll();
        Assets::ResetCaches();
        if (sheet)
            bundle.WriteSheet("ShipBulletExplode.BMP", 128, 448); // one frame to spare
        else
            QFile::remove(bundle.Resource("ShipBulletExplode.BMP"));
        Module1::PreLoadFXPictures();

        ASSERT_TRUE(Module1::fx_shipbulletexplosion);
        Object3D& flash = *Module1::fx_shipbulletexplosion;
        ASSERT_EQ(flash.ShapeCount(), 6) << "sheet " << sheet;
        for (int k = 0; k < 6; ++k) {
            flash.Shape(k);
            const platform::Shape3D* shape = flash.ShownShape();
            ASSERT_TRUE(shape && shape->IsSprite());
            // Each sprite's size is the 64-pixel frame side scaled by 0.3.
            EXPECT_DOUBLE_EQ(shape->SpriteWidth(), 64 * 0.3);
            EXPECT_DOUBLE_EQ(shape->SpriteHeight(), 64 * 0.3);
            Picture& frame = *shape->SpritePicture();
            if (sheet)
                ExpectFrameFrom(frame, 64, 64 * k, "impact frame");
            else
                EXPECT_EQ(frame.Pixel(32, 32), qRgb(255, 255, 255)) << "drawn from no picture";
        }
        EXPECT_EQ(Module1::fx_godraysexplosion.Count(), 1);
    }
}

// Without blastBIG.png, the cutting throws after filling godrays and metalblast with 3 frames
// each, and every set from blastBIG onwards stays empty.
TEST_F(MediaTest, MissingSheetStopsTheCuttingAfterTheSetsBeforeIt) {
    bundle.WriteSheet("ShipBulletExplode.BMP", 128, 384);
    for (const QString& name : kSheetFiles) {
        if (name != "blastBIG.png")
            bundle.WriteSheet(name, 64, 96);
    }
    EXPECT_THROW(Module1::PreLoadFXPictures(), NilObjectException);
    EXPECT_EQ(Module1::fx_godraysexplosion.Count(), 3);
    EXPECT_EQ(Module1::fx_metalblastexplosion.Count(), 3);
    EXPECT_EQ(Module1::fx_blastbigexplosion.Count(), 0);
    EXPECT_EQ(Module1::fx_woodblastexplosion.Count(), 0);
    EXPECT_EQ(Module1::fx_flamesmokeexplosion.Count(), 0);
}

// The other thread counts one slice for each Yield it gets back. Seventeen slices therefore mean
// that PreLoadFXPictures yields once per frame: 6 impact frames plus 3, 1, 5 and 2 sheet frames.
TEST_F(MediaTest, FrameCuttingYieldsOncePerFrame) {
    bundle.WriteSheet("ShipBulletExplode.BMP", 128, 384);
    // The sheets are 64 wide, so their frames are 32 px. The last sheet is 1 x 10, whose zero side
    // gives no frames.
    const int heights[] = {96, 32, 160, 64, 0}; // 3, 1, 5, 2 frames of 32 px; the last one none
    for (int i = 0; i < kSheetFiles.size(); ++i)
        bundle.WriteSheet(kSheetFiles[i], heights[i] ? 64 : 1, heights[i] ? heights[i] : 10);

    pt::Harness harness;
    int slices = 0;
    std::optional<int> framesWhenFirstRun;
    // The loop never returns by itself; it only runs while PreLoadFXPictures yields.
    pt::StartThread([&] {
        for (;;) {
            if (!framesWhenFirstRun)
                framesWhenFirstRun = Module1::fx_shipbulletexplosion->ShapeCount();
            ++slices;
            platform::Thread::Yield();
        }
    });
    Module1::PreLoadFXPictures();
    EXPECT_EQ(slices, 6 + 3 + 1 + 5 + 2);
    // The first yield comes after the first impact shape is added, so the other thread first sees
    // ShapeCount 1.
    EXPECT_EQ(framesWhenFirstRun, 1) << "the other thread first runs after the first frame";
}

// Twelve templates are built from 17 model texts. pll2Enemy reuses three of its five files, and
// walks counts the lookups.
TEST_F(MediaTest, TwelveTemplatesFromTheirModelTexts) {
    pt::TestApplication app;
    bundle.WriteModels();
    int walks = 0;
    // Every model read calls this lookup once, which the final walks check counts.
    Assets::SetExecutableLookup([&] {
        ++walks;
        // The returned item lies under the bundle root.
        return New<platform::FolderItem>(bundle.Path("bin/korvane"));
    });
    Module1::PreloadModels();
    // The lookup is cleared so no later test calls a lambda that holds this test's locals.
    Assets::SetExecutableLookup({});

    const struct {
        const char* name;
        Ref<Object3D>& object;
        std::vector<int> shapes;
    } templates[] = {
        {"plenemy", Module1::plenemy, {Model("spaceinvade1.3DMF"), Model("spaceinvade2.3DMF")}},
        {"plenemy12", Module1::plenemy12, {Model("Enemy12.3dmf")}},
        {"plEnemy7", Module1::plEnemy7, {Model("Enemy7.3dmf")}},
        {"plfxdebrismetal03", Module1::plfxdebrismetal03, {Model("FX_debrismetal03.3DMF")}},
        {"pll2Enemy",
         Module1::pll2Enemy,
         {Model("L2Enemy30.3dmf"), Model("L2Enemy50.3dmf"), Model("L2Enemy.3dmf"),
          Model("L2Enemy90.3dmf"), Model("L2Enemy110.3dmf"), Model("L2Enemy90.3dmf"),
          Model("L2Enemy.3dmf"), Model("L2Enemy50.3dmf")}},
        {"pll4Enemy", Module1::pll4Enemy, {Model("L4Enemy4.3DMF")}},
        {"pll5Enemy", Module1::pll5Enemy, {Model("L5Enemy.3dmf")}},
        {"plroidMesh", Module1::plroidMesh, {Model("RoidMesh.3DMF")}},
        {"plShip", Module1::plShip, {Model("Ship.3DMF")}},
        {"plSpikes", Module1::plSpikes, {Model("spikes.3DMF")}},
        {"plStarWars", Module1::plStarWars, {Model("Starwars.3DMF")}},
        {"plUFO", Module1::plUFO, {Model("Cosmos.3DMF")}},
    };
    // Each template must exist and keep its default selection, visibility, scale and position.
    // Only its shape list may differ.
    for (const auto& t : templates) {
        ASSERT_TRUE(t.object) << t.name;
        Object3D& object = *t.object;
        // Nothing but the shapes is set: every clone starts from the object's defaults.
        EXPECT_EQ(object.Shape(), 0) << t.name;
        EXPECT_TRUE(object.Visible()) << t.name;
        EXPECT_EQ(object.Scale(), 1.0) << t.name;
        EXPECT_EQ(object.Position().X, 0.0) << t.name;
        EXPECT_EQ(object.Position().Y, 0.0) << t.name;
        EXPECT_EQ(ShapeSources(object), t.shapes) << t.name;
    }
    // Seventeen walks for 20 shape slots shows that repeated files are read once and then reused.
    EXPECT_EQ(walks, 17) << "each of the 17 texts is read once, also those used twice";
}

// The start-up runs the media steps in its own order, through the services the program connects.
struct StartUpTest : MediaTest {
    TempUserFolders folders;
    std::vector<QString> boxes;

    StartUpTest() {
        platform::SetModalResponder([this](const platform::ModalRequest& r) {
            boxes.push_back(r.message);
            return 0;
        });
        platform::SetShowUrlHook([](const QString&) {});
        platform::SetMoviePlaybackAvailableHook([] { return true; });
    }
    // The Services hooks are cleared because their lambdas capture locals of a finished test.
    ~StartUpTest() override {
        Services::RunMusicLoader = nullptr;
        Services::PreLoadFXPictures = nullptr;
        Services::SetSoundFXVol = nullptr;
        Services::PreloadModels = nullptr;
        platform::SetModalResponder({});
        platform::SetShowUrlHook({});
        platform::SetMoviePlaybackAvailableHook({});
    }
};

// The step lambdas log what start-up had already done when each step ran. The music starts before
// Module1::r exists, the frames come after r but before the preferences, the volumes use the INI
// values, and the models come before the game keys are read.
TEST_F(StartUpTest, MediaStepsComeInTheirPlaces) {
    folders.WriteData("Korvane/Korvane.ini",
                      "[Options]\rSoundVolume=35\rMusicVolume=45\r[Game]\rPlayedBefore=1\r");
    App app;
    std::vector<QString> steps;
    Services::RunMusicLoader = [&](int32_t song) {
        steps.push_back("music " + QString::number(song) + (Module1::r ? " after" : " before") +
                        " the random generator");
    };
    Services::PreLoadFXPictures = [&] {
        steps.push_back(QStringLiteral("frames, ") + (Module1::r ? "random made" : "no random") +
                        (app.myINI ? ", preferences open" : ", no preferences"));
    };
    Services::SetSoundFXVol = [&] {
        steps.push_back("volumes " + QString::number(Module1::SoundFXVolume) + " " +
                        QString::number(Module1::BackGroundVolume));
    };
    Services::PreloadModels = [&] {
        steps.push_back(QStringLiteral("models, ") +
                        (app.PlayedBefore ? "game keys read" : "game keys not read"));
    };
    app.Event_Open();
    EXPECT_EQ(steps, (std::vector<QString>{"music 1 before the random generator",
                                           "frames, random made, no preferences", "volumes 35 45",
                                           "models, game keys not read"}));
    EXPECT_TRUE(app.PlayedBefore);
    EXPECT_TRUE(app.AutoQuit);

    // A failing media step abandons the rest of the start-up.
    Module1::ResetAll();
    app.AutoQuit = false;
    // A throwing frame step ends Event_Open there. The volumes keep their reset value of 0, and
    // AutoQuit stays false.
    Services::PreLoadFXPictures = [] { throw NilObjectException(); };
    EXPECT_THROW(app.Event_Open(), NilObjectException);
    EXPECT_EQ(Module1::SoundFXVolume, 0);
    EXPECT_FALSE(app.AutoQuit);
}

// Every 64 x 64 sheet gives 2 frames of 32, and the impact sheet gives 6 of 64.
TEST_F(StartUpTest, ConnectedStartUpPreparesEveryMedium) {
    bundle.WriteEffectSounds();
    bundle.WriteSong("Opening.mp3");
    bundle.WriteModels();
    bundle.WriteSheet("ShipBulletExplode.BMP", 128, 384);
    for (const QString& name : kSheetFiles)
        bundle.WriteSheet(name, 64, 64);
    folders.WriteData("Korvane/Korvane.ini", "[Options]\rSoundVolume=35\rMusicVolume=45\r");

    // ConnectStartUp fills the Services hooks with the real media steps, and StartUpTest's
    // destructor clears them again.
    Assets::ConnectStartUp();
    pt::Harness harness;
    App app;
    app.Event_Open();

    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(Module1::fx_shipbulletexplosion->ShapeCount(), 6);
    for (const auto* frames : {&Module1::fx_godraysexplosion, &Module1::fx_metalblastexplosion,
                               &Module1::fx_blastbigexplosion, &Module1::fx_woodblastexplosion,
                               &Module1::fx_flamesmokeexplosion})
        EXPECT_EQ(frames->Count(), 2);
    EXPECT_EQ(Module1::pll2Enemy->ShapeCount(), 8);
    EXPECT_EQ(Module1::plUFO->ShapeCount(), 1);

    // The loader ran while the frames were cut, before the preferences were read: it put the
    // start values on first, and the start-up's own call then set the stored ones.
    ASSERT_TRUE(Module1::mOpening);
    EXPECT_EQ(sounds.LastVolume("Opening.mp3"), 45);
    EXPECT_EQ(sounds.Count("Opening.mp3", SoundAction::Volume), 2);
    for (const QString& name : kEffectFiles)
        EXPECT_EQ(sounds.LastVolume(name), 35) << name.toStdString();
    // The first volume is 0 because the loader ran before SoundFXVolume was read from the
    // preferences, and ResetAll had left it at 0.
    EXPECT_EQ(VolumeCalls().first(), "Shoot1.wav=0");
}
