#include "core/iniClass.h"
#include "platform/files/FolderItem.h"

#include "tests/support/TempUserFolders.h"

#include <gtest/gtest.h>

using platform::FolderItem;
using platform::New;

namespace {

struct IniFile : ::testing::Test {
    TempUserFolders folders;
    QString path = folders.DataPath() + QStringLiteral("/Korvane.ini");
    iniClass ini{New<FolderItem>(path)};

    QByteArray Bytes() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(IniFile, MissingFileReadsAsMissingAndTheFirstWriteCreatesIt) {
    QString value = QStringLiteral("stale");
    EXPECT_EQ(ini.GetPreference("Options", "Gamma", value), 0);
    EXPECT_TRUE(value.isEmpty());
    EXPECT_FALSE(QFile::exists(path)); // reading never creates the file

    ini.SetPreference("Options", "UseSounds", "1");
    EXPECT_EQ(Bytes(), QByteArray("[Options]\rUseSounds=1\r"));
}

TEST_F(IniFile, WritesReachTheFileAndReadBackWithTheirLength) {
    TempUserFolders::Write(path, "[Game]\rPlayedBefore=1\r[Options]\rGamma=70\rStarCount=25\r");
    ini.SetPreference("options", "gamma", "100");
    ini.SetPreference("Scores", "Invader", "1234");
    EXPECT_EQ(Bytes(), QByteArray("[Game]\rPlayedBefore=1\r[Options]\rGamma=100\rStarCount=25\r"
                                  "[Scores]\rInvader=1234\r"));
    QString value;
    EXPECT_EQ(ini.GetPreference("SCORES", "invader", value), 4);
    EXPECT_EQ(value, "1234");
}

TEST_F(IniFile, AFileThatCannotBeReadRaisesNilObject) {
    // A folder in the file's place exists but does not open as text.
    QDir().mkpath(path);
    QString value;
    EXPECT_THROW(ini.GetPreference("Options", "Gamma", value), platform::NilObjectException);
    EXPECT_THROW(ini.SetPreference("Options", "Gamma", "80"), platform::NilObjectException);
}

TEST_F(IniFile, AMissingFileThatCannotBeCreatedRaisesNilObject) {
    // A parent that is a plain file makes creation fail.
    TempUserFolders::Write(folders.DataPath() + QStringLiteral("/plain"), "x");
    iniClass underFile(New<FolderItem>(folders.DataPath() + QStringLiteral("/plain/Korvane.ini")));
    EXPECT_THROW(underFile.SetPreference("Options", "UseSounds", "1"),
                 platform::NilObjectException);
}

TEST(LegacyFolder, CopiedOnlyWhenTheDataFolderHasNone) {
    struct Case {
        const char* name;
        bool legacyExists;
        bool currentExists;
        QByteArray expectedIni; // what the data folder's ini holds afterwards
    };
    const Case cases[] = {
        {"legacy copied with everything in it", true, false, "[Options]\rGamma=61\r"},
        {"existing folder stays untouched", true, true, "[Options]\rGamma=99\r"},
        {"nothing to carry over", false, false, QByteArray()},
    };
    for (const auto& c : cases) {
        TempUserFolders folders;
        if (c.legacyExists) {
            TempUserFolders::Write(folders.ConfigPath() + "/Korvane/Korvane.ini",
                                   "[Options]\rGamma=61\r");
            TempUserFolders::Write(folders.ConfigPath() + "/Korvane/HighScores.xml", "<x/>");
        }
        if (c.currentExists)
            folders.WriteData("Korvane/Korvane.ini", "[Options]\rGamma=99\r");

        modINICheck::CheckINILocation("Korvane");

        EXPECT_EQ(folders.ReadData("Korvane/Korvane.ini"), c.expectedIni) << c.name;
        EXPECT_EQ(folders.DataExists("Korvane/HighScores.xml"), c.legacyExists && !c.currentExists)
            << c.name;
        if (c.legacyExists) { // the old folder stays where it was
            EXPECT_TRUE(QFile::exists(folders.ConfigPath() + "/Korvane/Korvane.ini")) << c.name;
        }
    }
}
