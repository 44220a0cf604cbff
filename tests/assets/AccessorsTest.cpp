/*
 * Tests for the catalogue of asset accessors, run against a throwaway bundle folder. Bundle makes
 * a temporary folder with a Resources subfolder, points the platform's bundle folder at it, and
 * writes into it files that open as each asset kind. MovieFixture makes one movie file per test
 * program for the movie assets to copy. AccessorTest clears the asset caches before and after each
 * test and can swap the executable lookup for one that counts load attempts in walks. The tests
 * check the catalogue's shape, exact file names, caching once a load succeeds, missing and
 * unreachable files per kind, and what ReleaseCaches gives up.
 */
#include "assets/Assets.h"
#include "platform/files/FolderItem.h"
#include "platform/graphics/Picture.h"
#include "platform/movie/Movie.h"
#include "platform/sound/Sound.h"
#include "platform/testing/RecordingSound.h"
#include "platform/testing/TestApplication.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

using Assets::AssetEntry;
using Assets::AssetKind;
using platform::FolderItem;
using platform::New;
using platform::NilObjectException;
using platform::Ref;

namespace {

// One small movie for the program, made by the ffmpeg command as the generator makes ours.
class MovieFixture {
public:
    // The function-local static builds the fixture on the first WriteMovie call, so ffmpeg runs at
    // most once per test program and every later movie copies the same file or sees the same
    // error.
    static const MovieFixture& Get() {
        static const MovieFixture fixture;
        return fixture;
    }
    QString Path() const { return mDir.filePath(QStringLiteral("clip.mov")); }
    const QString& Error() const { return mError; }

private:
    // A missing or failing ffmpeg is stored in mError rather than asserted, so only tests that
    // write a movie fail, through the assertion in WriteMovie.
    MovieFixture() {
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty()) {
            mError = QStringLiteral("the ffmpeg command is not installed");
            return;
        }
        QProcess process;
        // The lavfi input is 0.3 s of 32x24 gray at 10 frames per second, so three frames, encoded
        // as motion JPEG into clip.mov.
        process.start(ffmpeg,
                      {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=gray:s=32x24:r=10:d=0.3",
                       "-c:v", "mjpeg", "-pix_fmt", "yuvj420p", Path()});
        // A run past 60 s or a nonzero exit keeps ffmpeg's error output as the message.
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            mError = QStringLiteral("ffmpeg failed: ") +
                     QString::fromLocal8Bit(process.readAllStandardError());
    }

    QTemporaryDir mDir;
    QString mError;
};

// A bundle folder of our own, with a Resources folder that the test fills file by file.
class Bundle {
public:
    // The temporary root is made before the body runs, so the override names an existing folder;
    // in the destructor the override is cleared before mRoot deletes the folder.
    Bundle() {
        QDir(mRoot.path()).mkpath(QStringLiteral("Resources"));
        platform::OverrideBundleFolder(mRoot.path());
    }
    ~Bundle() { platform::OverrideBundleFolder(QString()); }
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    QString Root() const { return mRoot.path(); }
    QString Resource(const QString& name) const {
        return mRoot.path() + QStringLiteral("/Resources/") + name;
    }

    // A failed ASSERT here returns only from this helper: the test is marked failed but the caller
    // goes on.
    void WriteText(const QString& name, const QByteArray& bytes) const {
        QFile file(Resource(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // The format follows the extension: only a lowercase ".png" is saved as PNG, so ".BMP" and
    // ".bmp" both become BMP files.
    void WritePicture(const QString& name, int width, int height = 4) const {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(40, 80, 120));
        const bool png = name.endsWith(QStringLiteral(".png"));
        ASSERT_TRUE(image.save(Resource(name), png ? "PNG" : "BMP"));
    }
    void WriteSound(const QString& name) const {
        ASSERT_TRUE(platform::testing::RecordingSound::WriteWav(Resource(name)));
    }
    void WriteMovie(const QString& name) const {
        const MovieFixture& movie = MovieFixture::Get();
        ASSERT_TRUE(movie.Error().isEmpty()) << movie.Error().toStdString();
        ASSERT_TRUE(QFile::copy(movie.Path(), Resource(name)));
    }
    // A file that opens as the asset's kind.
    void Write(const AssetEntry& entry, const QString& name) const {
        // Text kinds get "text of " plus the asset name, so a test can tell which file a text came
        // from; pictures are 8 pixels wide.
        switch (entry.kind) {
        case AssetKind::Model:
        case AssetKind::Effect:
            WriteText(name, "text of " + QByteArray(entry.name));
            break;
        case AssetKind::Picture:
            WritePicture(name, 8);
            break;
        case AssetKind::Sound:
            WriteSound(name);
            break;
        case AssetKind::Movie:
            WriteMovie(name);
            break;
        }
    }
    // Fails the test when the file was not there, which catches a Write under another name.
    void Remove(const QString& name) const { ASSERT_TRUE(QFile::remove(Resource(name))); }

private:
    QTemporaryDir mRoot;
};

// Linear search by asset name; an unknown name throws, which the test framework reports as a
// failure of the test that asked.
const AssetEntry& Entry(const char* name) {
    for (const AssetEntry& entry : Assets::Catalogue()) {
        if (QByteArray(entry.name) == name)
            return entry;
    }
    throw std::runtime_error(std::string("no asset ") + name);
}

// What an accessor holds, as something to compare: the text, or the object's address (0 for
// none).
QString Held(const AssetEntry& entry) {
    // A pointer becomes its hex digits, e.g. 0x1f40 gives "1f40", and null gives an empty string,
    // so an empty result means "nothing loaded" for every kind.
    const auto address = [](const void* p) {
        return p ? QString::number(reinterpret_cast<quintptr>(p), 16) : QString();
    };
    switch (entry.kind) {
    case AssetKind::Model:
    case AssetKind::Effect:
        return entry.text();
    case AssetKind::Picture:
        return address(entry.picture().Get());
    case AssetKind::Sound:
        return address(entry.sound().Get());
    case AssetKind::Movie:
        return address(entry.movie().Get());
    }
    // Reached only for a kind not listed in the switch.
    return {};
}

// The destructor body resets the lookup and the caches before the members go, then bundle clears
// the bundle override and sounds is destroyed last.
struct AccessorTest : ::testing::Test {
    platform::testing::RecordingSound sounds; // sounds opened silent, without Qt Multimedia
    Bundle bundle;
    int walks = 0; // load attempts: each walks from the executable to the Resources folder

    AccessorTest() { Assets::ResetCaches(); }
    ~AccessorTest() override {
        Assets::SetExecutableLookup({});
        Assets::ResetCaches();
    }

    // The executable as it lies in a bundle: <root>/bin/korvane.
    void CountWalks() {
        // The path need not exist on disk; each call of the lookup is one load attempt.
        Assets::SetExecutableLookup([this] {
            ++walks;
            return New<FolderItem>(bundle.Root() + QStringLiteral("/bin/korvane"));
        });
    }
};

// Text accessors need the application object.
struct WithApplication : AccessorTest {
    // Constructed after the base's members, so the bundle folder is already in place when the
    // application object exists.
    platform::testing::TestApplication app;
};

} // namespace

// 48 + 11 + 17 + 17 + 9 = 102, matching the total, and the name and file sets of size 102 prove no
// name or file repeats.
TEST(AssetCatalogue, HoldsEveryAssetOnceWithItsAccessor) {
    std::map<AssetKind, int> counts;
    QSet<QString> names;
    QSet<QString> files;
    for (const AssetEntry& entry : Assets::Catalogue()) {
        ++counts[entry.kind];
        names.insert(entry.name);
        files.insert(entry.file);
        // Each entry has exactly the accessor of its own kind and null for the other three.
        const bool text = entry.kind == AssetKind::Model || entry.kind == AssetKind::Effect;
        EXPECT_EQ(entry.text != nullptr, text) << entry.name;
        EXPECT_EQ(entry.picture != nullptr, entry.kind == AssetKind::Picture) << entry.name;
        EXPECT_EQ(entry.sound != nullptr, entry.kind == AssetKind::Sound) << entry.name;
        EXPECT_EQ(entry.movie != nullptr, entry.kind == AssetKind::Movie) << entry.name;
    }
    EXPECT_EQ(Assets::Catalogue().size(), 102u);
    EXPECT_EQ(names.size(), 102);
    EXPECT_EQ(files.size(), 102);
    EXPECT_EQ(counts[AssetKind::Model], 48);
    EXPECT_EQ(counts[AssetKind::Effect], 11);
    EXPECT_EQ(counts[AssetKind::Picture], 17);
    EXPECT_EQ(counts[AssetKind::Sound], 17);
    EXPECT_EQ(counts[AssetKind::Movie], 9);

    int upper = 0;
    int lower = 0;
    for (const AssetEntry& entry : Assets::Catalogue()) {
        // The two suffix counts add up to 48, the number of models.
        upper += QString(entry.file).endsWith(QStringLiteral(".3DMF"));
        lower += QString(entry.file).endsWith(QStringLiteral(".3dmf"));
    }
    EXPECT_EQ(upper, 34);
    EXPECT_EQ(lower, 14);
}

TEST_F(WithApplication, EveryAccessorLoadsItsOwnFile) {
    // Every file present at once, each telling which asset it is: a text names its asset, a
    // picture's width gives its place in the catalogue.
    int place = 0;
    // place counts every entry, not only pictures, so picture widths are all distinct: the entry
    // at position 5 gets width 15.
    for (const AssetEntry& entry : Assets::Catalogue()) {
        if (entry.kind == AssetKind::Picture)
            bundle.WritePicture(entry.file, 10 + place);
        else
            bundle.Write(entry, entry.file);
        ++place;
    }
    place = 0;
    for (const AssetEntry& entry : Assets::Catalogue()) {
        const QString file = QString::fromUtf8(entry.file);
        switch (entry.kind) {
        case AssetKind::Model:
        case AssetKind::Effect:
            EXPECT_EQ(entry.text(), "text of " + QString(entry.name));
            break;
        case AssetKind::Picture:
            ASSERT_TRUE(entry.picture()) << entry.name;
            EXPECT_EQ(entry.picture()->Width(), 10 + place) << entry.name;
            break;
        case AssetKind::Sound:
            ASSERT_TRUE(entry.sound()) << entry.name;
            EXPECT_EQ(entry.sound()->Name(), file);
            break;
        case AssetKind::Movie:
            ASSERT_TRUE(entry.movie()) << entry.name;
            // Matching "/" plus the file keeps a shorter name that is a suffix of another from
            // passing.
            EXPECT_TRUE(entry.movie()->Path().endsWith(u'/' + file)) << entry.name;
            break;
        }
        ++place;
    }
}

// Each case first writes a near miss (other case, a missing space or underscore) and expects
// nothing, then writes the exact name and expects a load.
TEST_F(WithApplication, FilesAreAskedForUnderExactlyTheirNames) {
    const struct {
        const char* file;    // the name the accessor must use
        const char* variant; // a near miss that must not be found
        std::function<bool()> found;
    } cases[] = {
        {"L2Enemy30.3dmf", "L2Enemy30.3DMF", [] { return !L2Enemy30().isEmpty(); }},
        {"Ship.3DMF", "Ship.3dmf", [] { return !Ship().isEmpty(); }},
        {"FX_debrismetal01.3DMF", "FXdebrismetal01.3DMF",
         [] { return !FXdebrismetal01().isEmpty(); }},
        {"Exp_Purple.txt", "ExpPurple.txt", [] { return !ExpPurple().isEmpty(); }},
        {"star sky.bmp", "starsky.bmp", [] { return bool(starsky()); }},
        {"flame cone2.bmp", "flamecone2.bmp", [] { return bool(flamecone2()); }},
        {"ShipBulletExplode.BMP", "ShipBulletExplode.bmp",
         [] { return bool(ShipBulletExplode()); }},
        {"FX_godrays.png", "FXgodrays.png", [] { return bool(FXgodrays()); }},
        {"heat seeker.wav", "heatseeker.wav", [] { return bool(heatseeker()); }},
        {"shoot8.WAV", "shoot8.wav", [] { return bool(shoot8()); }},
        {"HitShield.wav", "hitshield.wav", [] { return bool(hitshield()); }},
        {"GotBonus.wav", "gotbonus.wav", [] { return bool(gotbonus()); }},
        {"splash.mov", "Splash.mov", [] { return bool(splash()); }},
    };
    for (const auto& c : cases) {
        const AssetEntry* entry = nullptr;
        for (const AssetEntry& e : Assets::Catalogue()) {
            if (QByteArray(e.file) == c.file)
                entry = &e;
        }
        ASSERT_NE(entry, nullptr) << c.file;

        // A text keeps whatever its first read gave, so without this reset the empty result from
        // the near miss would stay.
        Assets::ResetCaches();
        bundle.Write(*entry, c.variant);
        EXPECT_FALSE(c.found()) << c.file << " found as " << c.variant;
        bundle.Remove(c.variant);

        Assets::ResetCaches();
        bundle.Write(*entry, c.file);
        EXPECT_TRUE(c.found()) << c.file;
        bundle.Remove(c.file);
    }
}

// walks is zeroed after writing, so the one expected walk is the first Held; removing the file, or
// rewriting a text as "changed", must not change the next three results.
TEST_F(WithApplication, LoadedAssetIsKeptWhateverHappensToItsFile) {
    CountWalks();
    for (const char* name : {"fighter", "Explosion1", "Bar1", "shoot8", "roids"}) {
        const AssetEntry& entry = Entry(name);
        bundle.Write(entry, entry.file);
        walks = 0;
        const QString first = Held(entry);
        ASSERT_FALSE(first.isEmpty()) << name;

        bundle.Remove(entry.file);
        if (entry.text)
            bundle.WriteText(entry.file, "changed");
        for (int call = 0; call < 3; ++call)
            EXPECT_EQ(Held(entry), first) << name << ": same text or the very same object";
        EXPECT_EQ(walks, 1) << name << ": no disk access after the first load";
    }

    // One object for every caller: a volume set through one call holds for the next.
    shoot8()->SetVolume(30);
    EXPECT_EQ(shoot8()->Volume(), 30);
}

// Four Held calls per case: one before the file exists and three after; only a picture looks again
// after an empty first load, hence its two walks.
TEST_F(WithApplication, MissingFileByKind) {
    CountWalks();
    const struct {
        const char* name;
        bool laterFileSeen; // a file added after the first call is loaded by a later call
        int walksForFourCalls;
    } cases[] = {
        {"WhiteStar", false, 1}, // a text is read once, whatever the first read gave
        {"MiniBossExplosion", false, 1},
        {"BonusesRow", true, 2}, // a picture is tried until it loads, then kept
        {"missedbonus", false, 1},
        {"GameOver2", false, 1},
    };
    for (const auto& c : cases) {
        const AssetEntry& entry = Entry(c.name);
        walks = 0;
        EXPECT_TRUE(Held(entry).isEmpty()) << c.name;
        bundle.Write(entry, entry.file);
        const QString second = Held(entry);
        EXPECT_EQ(!second.isEmpty(), c.laterFileSeen) << c.name;
        EXPECT_EQ(Held(entry), second) << c.name;
        EXPECT_EQ(Held(entry), second) << c.name;
        EXPECT_EQ(walks, c.walksForFourCalls) << c.name;
    }

    // An empty file reads as the same empty text as a missing one.
    bundle.WriteText("spikes.3DMF", "");
    // spikes has not been asked for in this test, and the fixture reset its cache, so this is its
    // first read.
    EXPECT_EQ(spikes(), QString());
}

// Before the application object a text accessor raises; the failed attempt is still kept as empty,
// so fighter stays empty after the application exists, while fightersheild reads its file once the
// caches are reset.
TEST_F(AccessorTest, TextAskedForBeforeTheApplicationObjectStaysEmpty) {
    ASSERT_EQ(platform::Application::Instance(), nullptr);
    bundle.WriteText("fighter.3DMF", "model");
    EXPECT_THROW(fighter(), NilObjectException);

    platform::testing::TestApplication app;
    EXPECT_NO_THROW(EXPECT_EQ(fighter(), QString()));
    EXPECT_EQ(fightersheild(), QString()) << "another text is unaffected and simply missing";
    bundle.WriteText("fightersheild.3DMF", "shield");
    Assets::ResetCaches();
    EXPECT_EQ(fightersheild(), "shield");
}

// Two broken lookups: none at all, and an executable at the filesystem root; in both the first
// call raises NilObjectException.
TEST_F(WithApplication, BrokenWalkToTheBundle) {
    const struct {
        const char* what;
        QString executable; // empty: no executable at all
    } walks[] = {
        {"no executable", QString()},
        {"no parent folder", QStringLiteral("/korvane")},
    };
    for (const auto& w : walks) {
        for (const char* name : {"Cosmos", "Expblue", "aboutpic", "WarningAlarm", "Victory"}) {
            const AssetEntry& entry = Entry(name);
            Assets::ResetCaches();
            bundle.Write(entry, entry.file);
            // w is captured by reference; the lookup is replaced below before the loop moves on,
            // so it never outlives w.
            Assets::SetExecutableLookup([&w]() -> Ref<FolderItem> {
                if (w.executable.isEmpty())
                    return nullptr;
                return New<FolderItem>(w.executable);
            });
            EXPECT_THROW(Held(entry), NilObjectException) << w.what << ", " << name;
            if (entry.picture) {
                EXPECT_THROW(Held(entry), NilObjectException)
                    << w.what << ", " << name << ": a picture raises at every call";
            }

            // Once the bundle can be found, only a picture is tried again.
            Assets::SetExecutableLookup({});
            // With the default lookup back, texts, sounds and movies keep their empty result and
            // only the picture loads its file.
            EXPECT_NO_THROW(EXPECT_EQ(Held(entry).isEmpty(), !entry.picture))
                << w.what << ", " << name;
            bundle.Remove(entry.file);
        }
    }
}

// The logo comes back with Transparent 1 from its first load; setting it to 0 sticks because later
// calls return the same Picture, while BonusesRow loads with 0.
TEST_F(WithApplication, LogoIsMadeTransparentByTheCallThatLoadsIt) {
    bundle.WritePicture("QuilloLogo2x1.bmp", 144, 42);
    bundle.WritePicture("BonusesRow.bmp", 350, 50);

    const Ref<platform::Picture> logo = QuilloLogo2x1();
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->Transparent(), 1);
    logo->SetTransparent(0);
    EXPECT_EQ(QuilloLogo2x1(), logo);
    EXPECT_EQ(QuilloLogo2x1()->Transparent(), 0) << "a caller's change stays";

    ASSERT_TRUE(BonusesRow());
    EXPECT_EQ(BonusesRow()->Transparent(), 0) << "the game windows make it transparent";
}

// CountWalks is set after loading, so walks counts only loads after ReleaseCaches.
TEST_F(WithApplication, ShutDownReleasesTextsSoundsAndMoviesButNotPictures) {
    for (const char* name : {"YellowBullet", "ShipExplosion", "starsky", "sshipflyby", "splash"}) {
        const AssetEntry& entry = Entry(name);
        bundle.Write(entry, entry.file);
    }
    ASSERT_FALSE(YellowBullet().isEmpty());
    ASSERT_FALSE(ShipExplosion().isEmpty());
    const Ref<platform::Picture> sky = starsky();
    ASSERT_TRUE(sky);
    std::weak_ptr<platform::Sound> flyby = sshipflyby().Shared();
    std::weak_ptr<platform::Movie> movie = splash().Shared();
    ASSERT_FALSE(flyby.expired());
    ASSERT_FALSE(movie.expired());

    CountWalks();
    Assets::ReleaseCaches();
    // The weak pointers expire at once, so nothing but the cache held the sound and the movie.
    EXPECT_TRUE(flyby.expired()) << "the cache held the last reference";
    EXPECT_TRUE(movie.expired());

    EXPECT_EQ(YellowBullet(), QString());
    EXPECT_EQ(ShipExplosion(), QString());
    EXPECT_FALSE(sshipflyby());
    EXPECT_FALSE(splash());
    // Pictures survive the release: the same object comes back with no walk.
    EXPECT_EQ(starsky(), sky);
    EXPECT_EQ(walks, 0) << "nothing is loaded again after the release";
}
