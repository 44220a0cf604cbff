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

TEST_F(IniFile, AValueSetInAHandEditedOrDamagedFileReadsBackAndNoByteIsLost) {
    // Each file is given Gamma = 90 in Options; the file's other bytes stay as they were.
    const struct {
        const char* name;
        QByteArray file;
        QByteArray expected;
        QString gameName; // what Name in Game reads, before and after
    } cases[] = {
        // A header with a blank behind it is no header, for the writer as for the reader.
        {"a blank behind the header", "[Options] \rGamma=70\r",
         "[Options] \rGamma=70\r[Options]\rGamma=90\r", ""},
        {"a header with text behind it", "[options]0", "[options]0\r[Options]\rGamma=90\r", ""},
        // Not UTF-8 as a whole, though only its last byte tells: read as Latin-1.
        {"Latin-1 with its last byte outside ASCII", "[Options]\rGamma=70\r[Game]\rName=Zo\xEB",
         "[Options]\rGamma=90\r[Game]\rName=Zo\xEB", QStringLiteral(u"Zo\u00EB")},
        {"a lone lead byte", "\xC3", "\xC3\r[Options]\rGamma=90\r", ""},
    };
    for (const auto& c : cases) {
        TempUserFolders::Write(path, c.file);
        QString value;
        ini.GetPreference("Game", "Name", value);
        EXPECT_EQ(value, c.gameName) << c.name << ": before";
        ini.SetPreference("Options", "Gamma", "90");
        EXPECT_EQ(Bytes(), c.expected) << c.name;
        EXPECT_EQ(ini.GetPreference("Options", "Gamma", value), 2) << c.name;
        EXPECT_EQ(value, "90") << c.name;
        ini.GetPreference("Game", "Name", value);
        EXPECT_EQ(value, c.gameName) << c.name << ": after";
    }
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
