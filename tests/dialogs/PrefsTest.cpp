/*
 * Tests the preferences window against the Module1 globals, the Options section of the preferences
 * file, and the sounds and 3D view the window adjusts. The fixture loads the bundle named by an
 * environment variable and runs app.Main. It then swaps in a RecordingIni so every SetPreference
 * call is listed in order, and gives Module1 a 200-square view at ambient light 80 and a recorded
 * opening theme. Each test opens the window through Windows::Get, sets its controls, and leaves by
 * Save, Cancel, Return or Escape. It then checks what was written, applied, played or left alone.
 */
#include "assets/Assets.h"
#include "core/App.h"
#include "core/Module1.h"
#include "dialogs/frmPrefs.h"
#include "platform/app/Windows.h"
#include "platform/files/FolderItem.h"
#include "platform/gl/View.h"
#include "platform/sound/Sound.h"
#include "platform/testing/RecordingSound.h"
#include "platform/testing/TestApplication.h"

#include "tests/support/EmptyBundle.h"
#include "tests/support/TempUserFolders.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace platform;
using platform::testing::RecordingSound;
using platform::testing::WindowScope;

namespace {

// The preferences file as the program has it, noting every write.
class RecordingIni final : public iniClass {
public:
    using iniClass::iniClass;
    // Records section/key=value before passing the write on, so the tests see the order of writes
    // and the real file is still written.
    void SetPreference(const QString& section, const QString& key, const QString& value) override {
        writes << section + u'/' + key + u'=' + value;
        iniClass::SetPreference(section, key, value);
    }
    QStringList writes;
};

// Members are built in declaration order, so the folders, the window scope and the sound recorder
// exist before the app and the game window. They are destroyed after them.
struct PrefsTest : ::testing::Test {
    TempUserFolders folders;
    WindowScope scope;
    RecordingSound sounds;
    App app;
    Ref<RecordingIni> ini;
    Ref<Window> gameWindow = New<Window>();

    PrefsTest() {
        // The bundle folder is set before ResetAll and Main. The destructor clears it again so
        // other tests get the default.
        OverrideBundleFolder(qEnvironmentVariable("KORVANE_BUNDLE_DIR"));
        Module1::ResetAll();
        app.Main();
        // The recording ini is created after Main, so only writes made from here on are listed.
        ini = New<RecordingIni>(GetFolderItem(folders.GamePath() + QStringLiteral("/Korvane.ini")));
        app.myINI = ini;
        Module1::GlobalView = New<View>(*gameWindow, ControlLayout{.width = 200, .height = 200});
        // 80 is the light level that the Cancel and missing-sound tests expect the view to keep.
        Module1::GlobalView->SetAmbientLight(80);
        Module1::mOpening =
            RecordingSound::StandIn(QStringLiteral("Opening.mp3"), SoundKind::Music, 0);
    }
    ~PrefsTest() override {
        Windows::DisposeAll();
        Module1::ResetAll();
        OverrideBundleFolder({});
    }

    QByteArray IniBytes() const { return folders.ReadData(QStringLiteral("Korvane/Korvane.ini")); }
    QString Stored(const QString& key) {
        QString value;
        app.myINI->GetPreference(QStringLiteral("Options"), key, value);
        return value;
    }
    // Counts how many times the action was done on the opening theme since the last Clear.
    int Theme(SoundAction action) const {
        return sounds.Count(QStringLiteral("Opening.mp3"), action);
    }
};

// The switch, its label and its slider, as one row of the audio tab.
struct Switch {
    const char* name;
    CheckBox frmPrefs::*box;
    StaticText frmPrefs::*label;
    Slider frmPrefs::*slider;
    bool* global;
};
// Effects pair CheckBox1 with StaticText2 and Slider1, while music pairs CheckBox2 with
// StaticText1 and Slider2. The label numbers run opposite to the box numbers.
const Switch kSwitches[] = {
    {"sound effects", &frmPrefs::CheckBox1, &frmPrefs::StaticText2, &frmPrefs::Slider1,
     &Module1::UseSoundEffects},
    {"music", &frmPrefs::CheckBox2, &frmPrefs::StaticText1, &frmPrefs::Slider2,
     &Module1::UseBackgroundMusic},
};

} // namespace

TEST_F(PrefsTest, OpensWithTheStoredSettingsAndEnablesEachVolumeWithItsSwitch) {
    struct Case {
        const char* name;
        bool sounds, music;
        int soundVolume, musicVolume, stars, gamma;
    };
    const Case cases[] = {
        {"first run", true, true, 80, 80, 25, 80},
        {"effects off", false, true, 35, 70, 10, 60},
        {"music off", true, false, 0, 100, 50, 100},
        {"both off", false, false, 55, 5, 33, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first-run case keeps the globals as ResetAll and Main left them. The expectations
        // show these as both switches on, both volumes 80, 25 stars and gamma 80.
        if (std::string_view(c.name) != "first run") {
            Module1::UseSoundEffects = c.sounds;
            Module1::UseBackgroundMusic = c.music;
            Module1::SoundFXVolume = c.soundVolume;
            Module1::BackGroundVolume = c.musicVolume;
            Module1::StarCount = c.stars;
            Module1::myAmbientLight = c.gamma;
        }
        auto w = Windows::Get<frmPrefs>();
        EXPECT_EQ(w->CheckBox1.Value(), c.sounds);
        EXPECT_EQ(w->StaticText2.Enabled(), c.sounds);
        EXPECT_EQ(w->Slider1.Enabled(), c.sounds);
        EXPECT_EQ(w->CheckBox2.Value(), c.music);
        EXPECT_EQ(w->StaticText1.Enabled(), c.music);
        EXPECT_EQ(w->Slider2.Enabled(), c.music);
        // A switched-off volume still shows its stored value.
        EXPECT_EQ(w->Slider1.Value(), c.soundVolume);
        EXPECT_EQ(w->Slider2.Value(), c.musicVolume);
        EXPECT_EQ(w->Slider3.Value(), c.stars);
        EXPECT_EQ(w->Slider4.Value(), c.gamma);

        // Only "Audio" and "Video", with "Audio" in front; the full-screen box never shows.
        ASSERT_EQ(w->TabPanel1.TabCount(), 2);
        EXPECT_EQ(w->TabPanel1.Caption(0), QStringLiteral("Audio"));
        EXPECT_EQ(w->TabPanel1.Caption(1), QStringLiteral("Video"));
        // Audio is in front, so Slider3 on the Video tab stays hidden until SetValue(1) switches
        // tabs.
        EXPECT_EQ(w->TabPanel1.Value(), 0);
        EXPECT_TRUE(w->CheckBox1.Visible());
        EXPECT_FALSE(w->Slider3.Visible());
        w->TabPanel1.SetValue(1);
        EXPECT_TRUE(w->Slider4.Visible());
        // The full-screen box stays hidden and unticked even with the Video tab in front.
        EXPECT_FALSE(w->CheckBox3.Visible());
        EXPECT_FALSE(w->CheckBox3.Value());
        w->PushButton2.Push();
        // Cancel, then ReturnToLoop, so the next Get builds a new window from the globals the next
        // case sets.
        WindowScope::ReturnToLoop();
    }
}

TEST_F(PrefsTest, TickingASwitchEnablesItsVolumeAndChangesNothingElse) {
    Module1::UseSoundEffects = false;
    Module1::UseBackgroundMusic = false;
    auto w = Windows::Get<frmPrefs>();
    for (const Switch& s : kSwitches) {
        SCOPED_TRACE(s.name);
        QWidget* box = ((*w).*s.box).Widget();
        // The switches start off, so the clicks tick, untick, and tick again. Each click must flip
        // the label and slider with the box.
        for (bool ticked : {true, false, true}) {
            QTest::mouseClick(box, Qt::LeftButton);
            EXPECT_EQ(((*w).*s.box).Value(), ticked);
            EXPECT_EQ(((*w).*s.label).Enabled(), ticked);
            EXPECT_EQ(((*w).*s.slider).Enabled(), ticked);
            EXPECT_FALSE(*s.global) << "switches take effect at Save only";
        }
    }
    // Only clicking happened, so no preferences file may appear and no sound event may occur.
    EXPECT_FALSE(folders.DataExists(QStringLiteral("Korvane/Korvane.ini")));
    EXPECT_TRUE(sounds.Events().empty());
}

// Save with effects switched off. The five keys are written in one fixed order, RunFullMode first,
// with carriage-return line ends. Every volume is applied to the sounds and the view, even the
// volume of the switched-off effects.
TEST_F(PrefsTest, SaveStoresFiveKeysInOrderAndAppliesEverything) {
    Module1::GameIsUp = true;
    auto w = Windows::Get<frmPrefs>();
    w->Slider1.SetValue(35);
    w->Slider2.SetValue(0);
    w->Slider3.SetValue(42);
    w->Slider4.SetValue(61);
    w->CheckBox1.SetValue(false); // a switch turned off still has its volume stored and applied
    w->PushButton1.Push();

    EXPECT_EQ(ini->writes,
              (QStringList{"Options/RunFullMode=0", "Options/SoundVolume=35",
                           "Options/MusicVolume=0", "Options/StarCount=42", "Options/Gamma=61"}));
    EXPECT_EQ(IniBytes(), QByteArray("[Options]\rRunFullMode=0\rSoundVolume=35\rMusicVolume=0\r"
                                     "StarCount=42\rGamma=61\r"));
    EXPECT_EQ(Module1::SoundFXVolume, 35);
    EXPECT_EQ(Module1::BackGroundVolume, 0);
    EXPECT_EQ(Module1::StarCount, 42);
    EXPECT_EQ(Module1::myAmbientLight, 61);
    EXPECT_FALSE(Module1::UseSoundEffects);
    // Music stays on because CheckBox2 was left as it opened.
    EXPECT_TRUE(Module1::UseBackgroundMusic);
    EXPECT_FALSE(Module1::RunFullScreen);

    // Shoot1 and LastShieldSurvives take the effects volume of 35, and the theme takes the music
    // volume of 0.
    EXPECT_EQ(Shoot1()->Volume(), 35);
    EXPECT_EQ(LastShieldSurvives()->Volume(), 35);
    EXPECT_EQ(Module1::mOpening->Volume(), 0);
    EXPECT_EQ(Module1::GlobalView->AmbientLight(), 61);
    // Save also closes the window, and IfOpen then finds none.
    EXPECT_TRUE(w->Closed());
    EXPECT_FALSE(Windows::IfOpen<frmPrefs>());
}

TEST_F(PrefsTest, SaveStartsOrStopsTheThemeAndLightsOnlyAnOpenGame) {
    struct Case {
        const char* name;
        bool music, themeLoaded, gameUp;
        int looping, stops;
        double ambient;
    };
    // In these cases the theme loops when music turns on with a theme loaded. It stops when music
    // turns off during a game, and it is left alone when no theme is loaded. The view takes gamma
    // 90 only in the cases with a game up, and stays at 80 otherwise.
    const Case cases[] = {
        {"music on, menu only", true, true, false, 1, 0, 80},
        {"music off during a game", false, true, true, 0, 1, 90},
        {"no theme loaded", true, false, true, 0, 0, 90},
        {"music off, no theme, no game", false, false, false, 0, 0, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sounds.Clear();
        Module1::GlobalView->SetAmbientLight(80);
        Module1::GameIsUp = c.gameUp;
        // Music starts opposite to the value the box is set to, so every Save changes the switch.
        Module1::UseBackgroundMusic = !c.music;
        // A null mOpening lasts for the remaining cases too, which is why the cases without a
        // theme come last.
        if (!c.themeLoaded)
            Module1::mOpening = nullptr;
        auto w = Windows::Get<frmPrefs>();
        w->CheckBox2.SetValue(c.music);
        w->Slider4.SetValue(90);
        w->PushButton1.Push();
        EXPECT_EQ(Theme(SoundAction::PlayLooping), c.looping);
        EXPECT_EQ(Theme(SoundAction::Stop), c.stops);
        EXPECT_EQ(Theme(SoundAction::Play), 0);
        EXPECT_EQ(Module1::GlobalView->AmbientLight(), c.ambient);
        EXPECT_EQ(Module1::UseBackgroundMusic, c.music);
        WindowScope::ReturnToLoop();
    }
}

TEST_F(PrefsTest, TheSliderEndsAreWhatGetsStored) {
    struct Case {
        int set;
        const char *soundVolume, *musicVolume, *stars, *gamma;
    };
    // ±1000 runs past every slider, so what gets stored is each slider's end: 0 and 100 for both
    // volumes, 10 and 50 for stars, and 60 and 100 for gamma.
    const Case cases[] = {
        {-1000, "0", "0", "10", "60"},
        {1000, "100", "100", "50", "100"},
    };
    for (const Case& c : cases) {
        auto w = Windows::Get<frmPrefs>();
        for (Slider* slider : {&w->Slider1, &w->Slider2, &w->Slider3, &w->Slider4})
            slider->SetValue(c.set);
        w->PushButton1.Push();
        EXPECT_EQ(Stored(QStringLiteral("SoundVolume")), c.soundVolume) << c.set;
        EXPECT_EQ(Stored(QStringLiteral("MusicVolume")), c.musicVolume) << c.set;
        EXPECT_EQ(Stored(QStringLiteral("StarCount")), c.stars) << c.set;
        EXPECT_EQ(Stored(QStringLiteral("Gamma")), c.gamma) << c.set;
        WindowScope::ReturnToLoop();
    }
}

TEST_F(PrefsTest, CancelAndEscapeLeaveEverythingAsItWas) {
    // Every control is moved before leaving. The file's bytes are compared with the text written
    // here to show that the file was not rewritten.
    const QByteArray before = "[Options]\rSoundVolume=44\rUseMusic=1\r";
    folders.WriteData(QStringLiteral("Korvane/Korvane.ini"), before);
    Module1::GameIsUp = true;
    Module1::SoundFXVolume = 44;
    struct Case {
        const char* name;
        std::function<void(frmPrefs&)> leave;
    };
    const Case cases[] = {
        {"Cancel", [](frmPrefs& w) { QTest::mouseClick(w.PushButton2.Widget(), Qt::LeftButton); }},
        {"Escape", [](frmPrefs& w) { QTest::keyClick(w.Content(), Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sounds.Clear();
        auto w = Windows::Get<frmPrefs>();
        w->Slider1.SetValue(3);
        w->Slider3.SetValue(49);
        w->Slider4.SetValue(99);
        w->CheckBox1.SetValue(false);
        w->CheckBox2.SetValue(false);
        c.leave(*w);
        EXPECT_TRUE(w->Closed());
        EXPECT_TRUE(ini->writes.isEmpty());
        EXPECT_EQ(IniBytes(), before);
        EXPECT_TRUE(sounds.Events().empty()) << "no volume set, nothing played or stopped";
        EXPECT_EQ(Module1::SoundFXVolume, 44);
        // 25 stars and light 80 are the start-up values, untouched by the moved sliders.
        EXPECT_EQ(Module1::StarCount, 25);
        EXPECT_EQ(Module1::myAmbientLight, 80);
        EXPECT_TRUE(Module1::UseSoundEffects);
        EXPECT_TRUE(Module1::UseBackgroundMusic);
        EXPECT_EQ(Module1::GlobalView->AmbientLight(), 80);
        WindowScope::ReturnToLoop();

        // The next opening shows the stored values again.
        auto again = Windows::Get<frmPrefs>();
        // A new window is built rather than the closed one reused, and it shows the unchanged
        // globals: 44 and a ticked box.
        EXPECT_NE(again.Get(), w.Get());
        EXPECT_EQ(again->Slider1.Value(), 44);
        EXPECT_TRUE(again->CheckBox1.Value());
        again->Close();
        WindowScope::ReturnToLoop();
    }
}

TEST_F(PrefsTest, ReturnSavesAndCloses) {
    auto w = Windows::Get<frmPrefs>();
    w->Slider3.SetValue(12);
    // Return acts as Save: the window closes, the star count is applied, and all five keys are
    // written.
    QTest::keyClick(w->Content(), Qt::Key_Return);
    EXPECT_TRUE(w->Closed());
    EXPECT_EQ(Module1::StarCount, 12);
    EXPECT_EQ(ini->writes.size(), 5);
}

TEST_F(PrefsTest, AMissingEffectSoundStopsSaveAfterTheVolumesAreStored) {
    // A bundle without sound files.
    EmptyBundle emptyBundle;

    // With an empty bundle the effect sounds are missing, and applying their volume records one
    // nil-object failure. The checks show the order inside Save: first the file, then the volume
    // and gamma globals, then the failure. The switches, the view's light and the theme are never
    // reached, and the window stays open.
    Module1::GameIsUp = true;
    auto w = Windows::Get<frmPrefs>();
    w->Slider1.SetValue(20);
    w->Slider4.SetValue(70);
    w->CheckBox1.SetValue(false);
    w->CheckBox2.SetValue(false);
    w->PushButton1.Push();

    ASSERT_EQ(scope.App().failures.size(), 1u);
    EXPECT_EQ(scope.App().failures[0].kind, FailureKind::NilObject);
    EXPECT_EQ(ini->writes.size(), 5) << "the file is written before the volumes are applied";
    EXPECT_EQ(Module1::SoundFXVolume, 20);
    EXPECT_EQ(Module1::myAmbientLight, 70);
    EXPECT_FALSE(w->Closed());
    EXPECT_TRUE(Module1::UseSoundEffects) << "the switches come after the volumes";
    EXPECT_TRUE(Module1::UseBackgroundMusic);
    EXPECT_EQ(Module1::GlobalView->AmbientLight(), 80);
    EXPECT_EQ(Theme(SoundAction::Stop), 0);
}

TEST_F(PrefsTest, HandEditedValuesOutsideTheRangesOpenAtTheNearerEndAndAreStoredSo) {
    struct Case {
        int32_t* global;
        int stored;
        Slider frmPrefs::*slider;
        const char* key;
        int shown;
    };
    // Globals outside the slider ranges open at the nearer end, and Save writes that end back. -40
    // shows as 0, 250 as 100, 1000 stars as 50, and gamma 7 as 60.
    const Case cases[] = {
        {&Module1::SoundFXVolume, -40, &frmPrefs::Slider1, "SoundVolume", 0},
        {&Module1::BackGroundVolume, 250, &frmPrefs::Slider2, "MusicVolume", 100},
        {&Module1::StarCount, 1000, &frmPrefs::Slider3, "StarCount", 50},
        {&Module1::myAmbientLight, 7, &frmPrefs::Slider4, "Gamma", 60},
    };
    for (const Case& c : cases)
        *c.global = c.stored;
    auto w = Windows::Get<frmPrefs>();
    for (const Case& c : cases)
        EXPECT_EQ(((*w).*c.slider).Value(), c.shown) << c.key;
    w->PushButton1.Push();
    for (const Case& c : cases) {
        EXPECT_EQ(*c.global, c.shown) << c.key;
        EXPECT_EQ(Stored(QString::fromLatin1(c.key)), QString::number(c.shown)) << c.key;
    }
}
