/*
 * Tests the pure text functions that read and rewrite the CR-delimited settings text, with no file
 * involved. Each table case is written with '|' for CR, converted by Lines and passed to
 * IniText::Read or IniText::Write. The expected results pin down several behaviours:
 * case-insensitive matching, an unanchored key search, line feeds kept as ordinary characters, and
 * a last line without CR. The final test chains NewFile and Write, then reads values back to show
 * that what the writer places is what the reader finds.
 */
#include "core/IniText.h"

#include <gtest/gtest.h>

namespace {

// Files in these tables are written with '|' for CR so that the line structure stays visible.
QString Lines(const char* s) {
    // Every '|' turns into CR, in expected values too, so a table cannot hold a literal '|';
    // "[Options]|Gamma=70|" becomes "[Options]\rGamma=70\r".
    return QString::fromUtf8(s).replace(u'|', u'\r');
}

// One lookup: the file text, the section and key asked for, and the value Read must return, with
// "" standing for both a missing and an empty value.
struct ReadCase {
    const char* name;
    const char* file;
    const char* section;
    const char* key;
    const char* expected;
};

// One write: the value set under section and key, and the whole file text expected afterwards.
struct WriteCase {
    const char* name;
    const char* file;
    const char* section;
    const char* key;
    const char* value;
    const char* expected;
};

} // namespace

TEST(IniText, ReadFollowsTheFileRules) {
    // A header counts only when a CR follows it, so "[Options]\n" or a final "[Options]" without
    // CR is not found. Once a header matches, the key is searched for anywhere after it. That is
    // why "Volume" hits "SoundVolume=" and a later section's key is returned. A value ends at the
    // next CR, so in CR LF text the LF leads the following line instead of trailing the value.
    const ReadCase cases[] = {
        {"plain value", "[Options]|Gamma=70|", "Options", "Gamma", "70"},
        {"missing section", "[Game]|Gamma=70|", "Options", "Gamma", ""},
        {"missing key", "[Options]|UseSounds=1|", "Options", "Gamma", ""},
        {"empty value reads as missing", "[Options]|Gamma=|UseMusic=1|", "Options", "Gamma", ""},
        {"section and key ignore case", "[options]|usesounds=0|", "Options", "UseSounds", "0"},
        {"only the first = splits", "[Options]|Name=a=b|", "Options", "Name", "a=b"},
        {"line feed is an ordinary character", "[Options]\n|Gamma=70|", "Options", "Gamma", ""},
        {"CR LF lines read without the line feed", "[Options]|\nGamma=70|\nStarCount=30|\n",
         "Options", "StarCount", "30"},
        {"header needs its CR", "[Options]", "Options", "Gamma", ""},
        {"last line without CR", "[Options]|Gamma=65", "Options", "Gamma", "65"},
        {"unanchored search finds a longer key's tail", "[Options]|SoundVolume=80|", "Options",
         "Volume", "80"},
        {"a key of a later section is found", "[Options]|Gamma=70|[Game]|PlayedBefore=1|",
         "Options", "PlayedBefore", "1"},
        {"header found anywhere", "x[Options]|Gamma=70|", "Options", "Gamma", "70"},
        {"empty file", "", "Options", "Gamma", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IniText::Read(Lines(c.file), c.section, c.key), Lines(c.expected)) << c.name;
    }
}

TEST(IniText, WriteReplacesOrAddsOneLineAndKeepsEverythingElse) {
    // A section runs until a header ends it. An empty section, or CR LF text where each header
    // stands behind an LF, therefore reaches into the next section or to the end of the file, and
    // the replace or add lands there. Added lines end in CR alone, and a last line lacking CR is
    // given one before anything goes behind it.
    const WriteCase cases[] = {
        {"replace keeps the rest byte for byte", "[Options]|UseSounds=1|Gamma=70|", "Options",
         "UseSounds", "0", "[Options]|UseSounds=0|Gamma=70|"},
        {"replace keeps the stored key's case", "[options]|usesounds=1|", "Options", "UseSounds",
         "0", "[options]|usesounds=0|"},
        {"replace with a longer value", "[Options]|Gamma=7|StarCount=25|", "Options", "Gamma",
         "100", "[Options]|Gamma=100|StarCount=25|"},
        {"add goes last in its own section", "[Options]|UseSounds=1|[Game]|PlayedBefore=1|",
         "Options", "UseMusic", "1", "[Options]|UseSounds=1|UseMusic=1|[Game]|PlayedBefore=1|"},
        {"missing section is appended", "[Game]|PlayedBefore=1|", "Options", "UseSounds", "1",
         "[Game]|PlayedBefore=1|[Options]|UseSounds=1|"},
        {"order of sections and keys is kept", "[Game]|B=1|A=2|[Options]|Z=1|", "Game", "A", "5",
         "[Game]|B=1|A=5|[Options]|Z=1|"},
        {"key of a later section is not touched", "[Options]|Gamma=70|[Game]|PlayedBefore=1|",
         "Options", "PlayedBefore", "0",
         "[Options]|Gamma=70|PlayedBefore=0|[Game]|PlayedBefore=1|"},
        {"empty section runs into the next one's lines", "[Options]|[Game]|PlayedBefore=1|",
         "Options", "PlayedBefore", "0", "[Options]|[Game]|PlayedBefore=0|"},
        {"empty section adds after the next section's last line",
         "[Options]|[Game]|PlayedBefore=1|", "Options", "Gamma", "80",
         "[Options]|[Game]|PlayedBefore=1|Gamma=80|"},
        {"CR LF: no header ends a section, line feeds stay",
         "[Options]|\nGamma=70|\n[Game]|\nUseArrivalMovie=1|\n", "Options", "UseArrivalMovie", "0",
         "[Options]|\nGamma=70|\n[Game]|\nUseArrivalMovie=0|\n"},
        {"CR LF: a missing key goes to the end of the file", "[Options]|\nGamma=70|\n[Game]|\n",
         "Options", "StarCount", "30", "[Options]|\nGamma=70|\n[Game]|\nStarCount=30|"},
        {"last key line without CR is replaced whole", "[Options]|Gamma=65", "Options", "Gamma",
         "90", "[Options]|Gamma=90|"},
        {"a key added behind a last line without CR gets its own line", "[Options]|Gamma=65",
         "Options", "UseSounds", "1", "[Options]|Gamma=65|UseSounds=1|"},
        {"a section added behind a last line without CR", "[Game]|PlayedBefore=1", "Options",
         "UseSounds", "1", "[Game]|PlayedBefore=1|[Options]|UseSounds=1|"},
        {"header without CR at the end of the file", "[Game]|PlayedBefore=1|[Options]", "Options",
         "UseSounds", "1", "[Game]|PlayedBefore=1|[Options]|UseSounds=1|"},
    };
    for (const auto& c : cases) {
        const QString written = IniText::Write(Lines(c.file), c.section, c.key, c.value);
        EXPECT_EQ(written, Lines(c.expected)) << c.name;
    }
}

TEST(IniText, WrittenValuesReadBack) {
    // The example of a fresh file: one section, then keys of another added behind it.
    QString text = IniText::NewFile("Game", "PlayedBefore", "1");
    // NewFile gives "[Game]|PlayedBefore=1|"; Options is missing, so this write appends its header
    // and key, and the next adds UseMusic behind UseSounds.
    text = IniText::Write(text, "Options", "UseSounds", "1");
    text = IniText::Write(text, "Options", "UseMusic", "1");
    EXPECT_EQ(text, Lines("[Game]|PlayedBefore=1|[Options]|UseSounds=1|UseMusic=1|"));

    // A key missing from its own section but present in a later one: after the write the reader
    // finds the new line first.
    text = Lines("[Options]|Gamma=70|[Game]|Invader=5|");
    // The unanchored search runs past Options into Game and returns Game's 5.
    EXPECT_EQ(IniText::Read(text, "Options", "Invader"), "5");
    // Options already has a line, so Invader=9 is added at the end of Options, before the [Game]
    // header.
    text = IniText::Write(text, "Options", "Invader", "9");
    // The new line now stands before Game's and is found first.
    EXPECT_EQ(IniText::Read(text, "Options", "Invader"), "9");
    // Searching from Game's own header still reaches its untouched line.
    EXPECT_EQ(IniText::Read(text, "Game", "Invader"), "5");
}
