/*
 * Tests of the string helpers, FolderItem file operations, text streams, and the user and bundle
 * folders. The Files fixture gives each test a fresh temporary folder and builds FolderItems for
 * paths inside it. ReadBytes and WriteBytes check or prepare files byte for byte around the API
 * under test. ScopedEnv and ScopedFileSizeLimit change process-wide state, an environment variable
 * or the file size limit, and put it back in their destructors.
 */
#include "platform/files/FolderItem.h"
#include "platform/files/Strings.h"
#include "platform/files/TextStreams.h"
#include "platform/graphics/Picture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

using namespace platform;

namespace {

// Returns a marker text instead of failing when the file cannot be opened, so a missing file shows
// up as a mismatched comparison.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    // Missing parent folders are created first, so tests can write nested paths directly.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A fatal assertion in a void helper leaves only this function; the calling test carries on
    // after a failed write.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class Files : public ::testing::Test {
protected:
    // The temporary folder lives as long as the fixture. Every Path and Item depends on it being
    // valid.
    void SetUp() override { ASSERT_TRUE(mDir.isValid()); }
    QString Path(const QString& relative) const { return mDir.filePath(relative); }
    Ref<FolderItem> Item(const QString& relative) const { return New<FolderItem>(Path(relative)); }

    QTemporaryDir mDir;
};

// Sets an environment variable for one scope; a null value unsets it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : mName(name) {
        // Records whether the variable was set at all, so that a variable absent before is unset
        // again rather than restored as empty.
        mHad = qEnvironmentVariableIsSet(name);
        mOld = qgetenv(name);
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    // Puts the old value back, or unsets a variable that did not exist before.
    ~ScopedEnv() {
        if (mHad)
            qputenv(mName, mOld);
        else
            qunsetenv(mName);
    }

private:
    const char* mName;
    bool mHad = false;
    QByteArray mOld;
};

// Limits the size of files this process writes, so that a write fails even for root.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // process. The destructor puts back both the limit and the old handler.
        getrlimit(RLIMIT_FSIZE, &mOld);
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = mOld;
        // Only the soft limit is lowered. The hard limit stays as it was, so the old soft limit
        // can be restored.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &mOld);
        std::signal(SIGXFSZ, mOldHandler);
    }

private:
    rlimit mOld{};
    void (*mOldHandler)(int) = nullptr;
};

} // namespace

// Val skips leading whitespace, reads an optional sign and a decimal number, and ignores the rest.
// "2E-2x" gives 0.02, "2e" and "2e+" stop before the exponent, "0x10" stops at x giving 0, and
// "1,5" gives 1. Overflow clamps to the largest double and underflow gives 0.
TEST(Strings, ValReadsTheLeadingNumberOnly) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12abc", 12},
        {"yes", 0},
        {"", 0},
        {" 7", 7},
        {"\t 7", 7},
        {"-3", -3},
        {"+4", 4},
        {"1e3", 1000},
        {"1.5", 1.5},
        {".5", 0.5},
        {"5.", 5},
        {"2e", 2},
        {"2e+", 2},
        {"2E-2x", 0.02},
        {"-", 0},
        {"- 3", 0},
        {"3 4", 3},
        {"0x10", 0},
        {"1,5", 1},
        {"80\r", 80},
        {"1e400", std::numeric_limits<double>::max()},
        {"-1e400", -std::numeric_limits<double>::max()},
        {"1e-400", 0},
        {"00012", 12},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromLatin1(c.text)), c.value) << '"' << c.text << '"';
}

// Whole doubles print without a fraction, negative zero prints as "0", and values past 32 bits
// print in full. Val(Str(0.1)) must give 0.1 back.
TEST(Strings, StrWritesPlainDecimals) {
    EXPECT_EQ(Str(15001), QStringLiteral("15001"));
    EXPECT_EQ(Str(-7), QStringLiteral("-7"));
    EXPECT_EQ(Str(15001.0), QStringLiteral("15001"));
    EXPECT_EQ(Str(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(Str(-0.0), QStringLiteral("0"));
    EXPECT_EQ(Str(4294967296LL), QStringLiteral("4294967296"));
    EXPECT_DOUBLE_EQ(Val(Str(0.1)), 0.1);
}

// Positions count from 1, and 0 means not found. A start of 0 behaves as 1, a start past the end
// finds nothing, an empty search text matches at the start, and case is ignored.
TEST(Strings, InStrIsOneBasedAndIgnoresCase) {
    const struct {
        int start;
        const char* source;
        const char* find;
        int position;
    } cases[] = {
        {1, "[Options]\rGamma=80\r", "[options]", 1},
        {1, "SoundVolume=80", "volume=", 6},
        {1, "abc", "d", 0},
        {1, "", "a", 0},
        {2, "abab", "AB", 3},
        {4, "abab", "ab", 0},
        {1, "abc", "", 1},
        {0, "abc", "a", 1},
        {9, "abc", "a", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InStr(c.start, QString::fromLatin1(c.source), QString::fromLatin1(c.find)),
                  c.position)
            << c.source << " / " << c.find << " from " << c.start;
    // Ignoring case, SCORES is found at position 5 of HighScores.
    EXPECT_EQ(InStr(QStringLiteral("HighScores"), QStringLiteral("SCORES")), 5);
}

// SameText folds case beyond ASCII but needs equal length. Trim removes spaces, tabs, CR and LF
// from both ends.
TEST(Strings, SameTextAndTrim) {
    EXPECT_TRUE(SameText(QStringLiteral("UseSounds"), QStringLiteral("usesounds")));
    EXPECT_TRUE(SameText(QStringLiteral("Ärger"), QStringLiteral("ärger")));
    EXPECT_FALSE(SameText(QStringLiteral("UseSound"), QStringLiteral("UseSounds")));
    EXPECT_EQ(Trim(QStringLiteral(" \t Ann Lee \r\n")), QStringLiteral("Ann Lee"));
}

// A child name that does not exist still gives an item. Opening it as text or as a picture returns
// a null Ref rather than throwing.
TEST_F(Files, MissingChildIsAnItemThatDoesNotExistAndOpensAsNull) {
    const Ref<FolderItem> child = Item(QString())->Child(QStringLiteral("nothing here.txt"));
    ASSERT_TRUE(child);
    EXPECT_FALSE(child->Exists());
    EXPECT_FALSE(child->Directory());
    EXPECT_EQ(child->Name(), QStringLiteral("nothing here.txt"));
    EXPECT_TRUE(child->OpenAsTextFile().IsNull());
    EXPECT_TRUE(child->OpenAsPicture().IsNull());
    // A missing folder's children are missing too, and still items.
    const Ref<FolderItem> deeper = child->Child(QStringLiteral("a"))->Child(QStringLiteral("b"));
    ASSERT_TRUE(deeper);
    EXPECT_FALSE(deeper->Exists());
    EXPECT_TRUE(deeper->OpenAsTextFile().IsNull());
    // A folder is not a text file.
    EXPECT_TRUE(Item(QString())->OpenAsTextFile().IsNull());
}

// Parent removes one path component. Walking up from a file in the temporary folder reaches "/"
// after more than two steps, and the root has no parent.
TEST_F(Files, ParentAndChildWalkThePath) {
    const Ref<FolderItem> file = Item(QStringLiteral("a/b.txt"));
    EXPECT_EQ(file->Parent()->NativePath(), QDir::cleanPath(Path(QStringLiteral("a"))));
    EXPECT_EQ(file->Parent()->Child(QStringLiteral("b.txt"))->NativePath(), file->NativePath());
    Ref<FolderItem> walk = file;
    int steps = 0;
    while (walk->Parent()) {
        walk = walk->Parent();
        ++steps;
    }
    EXPECT_EQ(walk->NativePath(), QStringLiteral("/"));
    EXPECT_GT(steps, 2);
    EXPECT_TRUE(New<FolderItem>(QStringLiteral("/"))->Parent().IsNull());
}

// The text mixes CR, CRLF and LF endings with non-ASCII characters. Written in two pieces, it must
// be stored as exact UTF-8 bytes and read back unchanged, while ReadLine splits it at each of the
// three endings into four lines.
TEST_F(Files, TextRoundTripKeepsLineEndingsAndNonAscii) {
    const QString text = QStringLiteral("[Options]\rName=Zoë ✓\r\nNext\nEnd");
    const Ref<FolderItem> file = Item(QStringLiteral("t.ini"));
    const Ref<TextOutputStream> out = file->CreateTextFile();
    ASSERT_TRUE(out);
    out->Write(text.left(5));
    out->Write(text.mid(5));
    out->Close();
    EXPECT_EQ(ReadBytes(file->NativePath()), text.toUtf8());

    const Ref<TextInputStream> in = file->OpenAsTextFile();
    ASSERT_TRUE(in);
    EXPECT_EQ(in->ReadAll(), text);
    EXPECT_TRUE(in->EndOfFile());

    const Ref<TextInputStream> lines = file->OpenAsTextFile();
    QStringList read;
    while (!lines->EndOfFile())
        read << lines->ReadLine();
    EXPECT_EQ(read, (QStringList{QStringLiteral("[Options]"), QStringLiteral("Name=Zoë ✓"),
                                 QStringLiteral("Next"), QStringLiteral("End")}));
    // After Close, the stream reports end of file and ReadAll gives an empty string instead of
    // throwing.
    lines->Close();
    EXPECT_TRUE(lines->EndOfFile());
    EXPECT_EQ(lines->ReadAll(), QString());
}

// These bytes are not valid UTF-8. The expected text is their Latin-1 reading, with the CR kept.
TEST_F(Files, InvalidUtf8ReadsAsLatin1) {
    WriteBytes(Path(QStringLiteral("latin.txt")), QByteArray("caf\xE9\rna\xEFve"));
    const Ref<TextInputStream> in = Item(QStringLiteral("latin.txt"))->OpenAsTextFile();
    ASSERT_TRUE(in);
    EXPECT_EQ(in->ReadAll(), QStringLiteral("café\rnaïve"));
}

// Each case starts from a fresh folder holding only the old file. Whatever the attempt does, the
// file must stay byte-identical and the folder must hold nothing beside it.
TEST_F(Files, FailedWriteLeavesTheOldFileByteIdentical) {
    const QByteArray old("[Options]\rUseSounds=1\r");
    // 65536 characters, sixteen times the 4096-byte limit set below, so the write cannot fit.
    const QString big(64 * 1024, QLatin1Char('x'));
    struct Case {
        const char* name;
        std::function<void(const Ref<FolderItem>&)> attempt;
    };
    std::vector<Case> cases = {
        {"stream dropped without Close",
         [](const Ref<FolderItem>& file) {
             const Ref<TextOutputStream> out = file->CreateTextFile();
             ASSERT_TRUE(out);
             out->Write(QStringLiteral("half a file"));
         }},
        {"write beyond the file size limit",
         [&big](const Ref<FolderItem>& file) {
             const ScopedFileSizeLimit limit(4096);
             const Ref<TextOutputStream> out = file->CreateTextFile();
             ASSERT_TRUE(out);
             // The failure may surface either at Write or at Close, so both calls sit inside one
             // expectation.
             EXPECT_THROW(
                 {
                     out->Write(big);
                     out->Close();
                 },
                 IOException);
         }},
        {"whole-file replace beyond the file size limit",
         [&big](const Ref<FolderItem>& file) {
             const ScopedFileSizeLimit limit(4096);
             EXPECT_THROW(file->WriteAllText(big), IOException);
         }},
    };
    // Permissions do not stop root.
    if (geteuid() != 0) {
        // Leaving the owner only read and execute blocks creating files in the folder. The old
        // permissions are put back before the file is checked.
        cases.push_back({"read-only folder", [](const Ref<FolderItem>& file) {
                             const QString folder = file->Parent()->NativePath();
                             const auto perms = QFile::permissions(folder);
                             QFile::setPermissions(folder,
                                                   QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                             EXPECT_TRUE(file->CreateTextFile().IsNull());
                             EXPECT_THROW(file->WriteAllText(QStringLiteral("new")), IOException);
                             QFile::setPermissions(folder, perms);
                         }});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const Ref<FolderItem> file = New<FolderItem>(dir.filePath(QStringLiteral("Korvane.ini")));
        WriteBytes(file->NativePath(), old);
        c.attempt(file);
        EXPECT_EQ(ReadBytes(file->NativePath()), old);
        // No temporary file is left beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("Korvane.ini")});
    }
}

// Close may be called twice, but a Write after Close throws IOException. The replacement content
// appears only after Close.
TEST_F(Files, CreateTextFileReplacesAndCloseTwiceIsHarmless) {
    const Ref<FolderItem> file = Item(QStringLiteral("HighScores.xml"));
    WriteBytes(file->NativePath(), QByteArray(1000, 'o'));
    const Ref<TextOutputStream> out = file->CreateTextFile();
    ASSERT_TRUE(out);
    out->Write(QStringLiteral("<HighScores/>"));
    // Until Close the old file stands.
    EXPECT_EQ(ReadBytes(file->NativePath()), QByteArray(1000, 'o'));
    out->Close();
    EXPECT_NO_THROW(out->Close());
    EXPECT_THROW(out->Write(QStringLiteral("more")), IOException);
    EXPECT_EQ(ReadBytes(file->NativePath()), QByteArray("<HighScores/>"));

    // WriteAllText replaces the whole file in one call.
    file->WriteAllText(QStringLiteral("again"));
    EXPECT_EQ(ReadBytes(file->NativePath()), QByteArray("again"));
    // A file in a missing folder cannot be created.
    EXPECT_TRUE(Item(QStringLiteral("no/such/folder/f.txt"))->CreateTextFile().IsNull());
    EXPECT_THROW(Item(QStringLiteral("no/such/folder/f.txt"))->WriteAllText(QString()),
                 IOException);
}

// Copies a tree holding a hidden file, nested folders and an empty folder, byte for byte, to a
// destination whose parent folders are missing.
TEST_F(Files, CopyToCopiesATree) {
    WriteBytes(Path(QStringLiteral("old/Korvane/Korvane.ini")), "[Options]\rGamma=70\r");
    WriteBytes(Path(QStringLiteral("old/Korvane/HighScores.xml")), "<HighScores/>");
    WriteBytes(Path(QStringLiteral("old/Korvane/sub/deeper/.hidden")), "h");
    QDir().mkpath(Path(QStringLiteral("old/Korvane/empty")));

    const Ref<FolderItem> source = Item(QStringLiteral("old/Korvane"));
    // The destination's parent does not exist yet, as a fresh data folder may not.
    const Ref<FolderItem> target = Item(QStringLiteral("new/share/Korvane"));
    source->CopyTo(target);

    for (const char* relative : {"Korvane.ini", "HighScores.xml", "sub/deeper/.hidden"}) {
        EXPECT_EQ(ReadBytes(Path(QStringLiteral("new/share/Korvane/") + QLatin1String(relative))),
                  ReadBytes(Path(QStringLiteral("old/Korvane/") + QLatin1String(relative))))
            << relative;
    }
    EXPECT_TRUE(target->Child(QStringLiteral("empty"))->Directory());
    // The source stays.
    EXPECT_TRUE(source->Child(QStringLiteral("Korvane.ini"))->Exists());

    // A single file, and the failures.
    source->Child(QStringLiteral("Korvane.ini"))->CopyTo(Item(QStringLiteral("single.ini")));
    EXPECT_EQ(ReadBytes(Path(QStringLiteral("single.ini"))), QByteArray("[Options]\rGamma=70\r"));
    // Copying a missing item, or copying a folder into its own subfolder, throws IOException. A
    // null target throws NilObjectException.
    EXPECT_THROW(Item(QStringLiteral("missing"))->CopyTo(Item(QStringLiteral("x"))), IOException);
    EXPECT_THROW(source->CopyTo(source->Child(QStringLiteral("sub/inside"))), IOException);
    EXPECT_THROW(source->CopyTo(nullptr), NilObjectException);
}

// CreateAsFolder makes missing parents, succeeds again when the folder already exists, and fails
// where a plain file stands.
TEST_F(Files, DeleteRenameAndCreateFolder) {
    const Ref<FolderItem> folder = Item(QStringLiteral("x/y/z"));
    EXPECT_TRUE(folder->CreateAsFolder());
    EXPECT_TRUE(folder->Directory());
    EXPECT_TRUE(folder->CreateAsFolder()); // already there
    WriteBytes(Path(QStringLiteral("x/y/z/f.txt")), "f");
    WriteBytes(Path(QStringLiteral("plain")), "p");
    EXPECT_FALSE(Item(QStringLiteral("plain"))->CreateAsFolder());

    // Delete removes a folder together with its contents, and reports success for an item that
    // does not exist.
    EXPECT_TRUE(Item(QStringLiteral("x"))->Delete());
    EXPECT_FALSE(Item(QStringLiteral("x"))->Exists());
    EXPECT_TRUE(Item(QStringLiteral("never"))->Delete());

    WriteBytes(Path(QStringLiteral("HighScores.xml")), "broken");
    WriteBytes(Path(QStringLiteral("HighScores.xml.bad")), "older");
    // RenameTo overwrites an existing target, here the .bad file. It returns false for a missing
    // source and for the name a/b.
    EXPECT_TRUE(
        Item(QStringLiteral("HighScores.xml"))->RenameTo(QStringLiteral("HighScores.xml.bad")));
    EXPECT_FALSE(Item(QStringLiteral("HighScores.xml"))->Exists());
    EXPECT_EQ(ReadBytes(Path(QStringLiteral("HighScores.xml.bad"))), QByteArray("broken"));
    EXPECT_FALSE(Item(QStringLiteral("gone"))->RenameTo(QStringLiteral("other")));
    EXPECT_FALSE(Item(QStringLiteral("plain"))->RenameTo(QStringLiteral("a/b")));
}

// HOME points into the temporary folder. An XDG variable counts only when it holds an absolute
// path; unset, empty or relative values fall back to .local/share and .config under HOME.
TEST_F(Files, UserFoldersFollowXdgVariables) {
    const QString home = Path(QStringLiteral("home"));
    const ScopedEnv homeEnv("HOME", home.toLocal8Bit().constData());
    const struct {
        const char* data;
        const char* config;
        QString expectedData;
        QString expectedConfig;
    } cases[] = {
        {"/srv/data", "/srv/config", QStringLiteral("/srv/data"), QStringLiteral("/srv/config")},
        {nullptr, nullptr, home + QStringLiteral("/.local/share"),
         home + QStringLiteral("/.config")},
        {"", "", home + QStringLiteral("/.local/share"), home + QStringLiteral("/.config")},
        {"relative/data", "relative", home + QStringLiteral("/.local/share"),
         home + QStringLiteral("/.config")},
    };
    for (const auto& c : cases) {
        // Both variables are restored at the end of each pass, before the next case sets them.
        const ScopedEnv data("XDG_DATA_HOME", c.data);
        const ScopedEnv config("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(UserFolders::ApplicationData()->NativePath(), c.expectedData);
        EXPECT_EQ(UserFolders::Preferences()->NativePath(), c.expectedConfig);
    }
}

// The bundle is the folder above the executable's folder. Relative names resolve against it even
// after the working folder changes, while absolute paths stay as given.
TEST_F(Files, RelativePathsResolveAgainstTheBundleNotTheWorkingFolder) {
    const QString exe = QCoreApplication::applicationFilePath();
    ASSERT_EQ(ExecutableFile()->NativePath(), exe);
    const QString bundle = QFileInfo(QFileInfo(exe).absolutePath()).absolutePath();

    const QString oldCwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(mDir.path()));
    EXPECT_EQ(BundleFolder()->NativePath(), bundle);
    EXPECT_EQ(GetFolderItem(QStringLiteral("Music"))->NativePath(),
              bundle + QStringLiteral("/Music"));
    EXPECT_EQ(GetFolderItem(QStringLiteral("Music/Song1.mp3"))->Parent()->Name(),
              QStringLiteral("Music"));
    EXPECT_EQ(ResourcesFolder()->NativePath(), bundle + QStringLiteral("/Resources"));
    EXPECT_EQ(GetFolderItem(Path(QStringLiteral("abs")))->NativePath(),
              Path(QStringLiteral("abs")));
    QDir::setCurrent(oldCwd);

    // Overriding the bundle moves ResourcesFolder with it. An empty string goes back to the bundle
    // derived from the executable.
    OverrideBundleFolder(Path(QStringLiteral("Bundle")));
    EXPECT_EQ(ResourcesFolder()->NativePath(), Path(QStringLiteral("Bundle/Resources")));
    OverrideBundleFolder(QString());
    EXPECT_EQ(BundleFolder()->NativePath(), bundle);
}
