/*
 * Builds the preferences dialog: a picture beside a tab panel whose Audio page holds the sound
 * switches and volume sliders, and whose Video page holds the star-count and brightness sliders.
 * The constructor places the controls, assigns them to pages and wires the handlers. Event_Open
 * then copies the Module1 globals into the controls. The checkbox handlers only enable or disable
 * the matching label and slider. Save writes the sliders to the globals and the preferences file,
 * applies volume and brightness, then stores the switches and starts or stops the opening music
 * before closing.
 */
#include "dialogs/frmPrefs.h"

#include "assets/Assets.h"
#include "assets/Media.h"
#include "core/App.h"
#include "core/Module1.h"
#include "platform/files/Strings.h"
#include "platform/gl/View.h"
#include "platform/sound/Sound.h"

#include <initializer_list>

using namespace platform;

namespace {

// A movable modal window placed over its parent, with no close box.
WindowLayout Layout() {
    WindowLayout layout;
    layout.title = QStringLiteral("Preferences");
    layout.frame = Frame::MovableModal;
    layout.width = 564;
    layout.height = 273;
    layout.closeBox = false;
    layout.placement = Placement::ParentWindow;
    return layout;
}

// Shared by every label and by the tab captions.
const TextFont kLabelFont{.name = QStringLiteral("System"), .size = 12};

StaticTextStyle Label(const QString& text) {
    return {.text = text, .font = kLabelFont};
}

// Indexes follow the caption order given to TabPanel1.
enum Tab { kAudio = 0, kVideo = 1, kScreen = 2 };

} // namespace

// The volume labels and sliders start disabled. Star count runs 10 to 50 and brightness 60 to 100;
// the volume sliders run 0 to 100.
frmPrefs::frmPrefs()
    : Window(Layout()),
      Canvas1(*this, {.left = 20, .top = 29, .width = 192, .height = 181}, aboutpic()),
      TabPanel1(
          *this, {.left = 223, .top = 14, .width = 321, .height = 198},
          {.captions = {QStringLiteral("Audio"), QStringLiteral("Video"), QStringLiteral("Screen")},
           .font = kLabelFont}),
      CheckBox1(*this, {.left = 232, .top = 51, .width = 169, .height = 20},
                {.caption = QStringLiteral("Use Sound Effects")}),
      StaticText2(*this, {.left = 233, .top = 74, .width = 231, .height = 20, .enabled = false},
                  Label(QStringLiteral("Sound Effects Volume"))),
      Slider1(*this, {.left = 233, .top = 99, .width = 289, .height = 25, .enabled = false},
              {.minimum = 0, .maximum = 100, .lineStep = 1, .pageStep = 20}),
      CheckBox2(*this, {.left = 231, .top = 126, .width = 163, .height = 20},
                {.caption = QStringLiteral("Use Background Music")}),
      StaticText1(*this, {.left = 233, .top = 145, .width = 231, .height = 20, .enabled = false},
                  Label(QStringLiteral("Background Music Volume"))),
      Slider2(*this, {.left = 233, .top = 170, .width = 289, .height = 25, .enabled = false},
              {.minimum = 0, .maximum = 100, .lineStep = 1, .pageStep = 20}),
      StaticText3(*this, {.left = 233, .top = 51, .width = 143, .height = 20},
                  Label(QStringLiteral("Star Count"))),
      Slider3(*this, {.left = 233, .top = 83, .width = 293, .height = 25},
              {.minimum = 10, .maximum = 50, .lineStep = 1, .pageStep = 5}),
      StaticText4(*this, {.left = 233, .top = 125, .width = 143, .height = 20},
                  Label(QStringLiteral("Gamma"))),
      Slider4(*this, {.left = 233, .top = 150, .width = 293, .height = 25},
              {.minimum = 60, .maximum = 100, .lineStep = 1, .pageStep = 5}),
      CheckBox3(*this, {.left = 231, .top = 46, .width = 136, .height = 20},
                {.caption = QStringLiteral("Run Full Screen")}),
      PushButton2(*this, {.left = 20, .top = 231, .width = 69, .height = 22},
                  {.caption = QStringLiteral("Cancel"), .isCancel = true}),
      PushButton1(*this, {.left = 399, .top = 231, .width = 145, .height = 22},
                  {.caption = QStringLiteral("Save && Close"), .isDefault = true}) {
    using Page = std::initializer_list<Control*>;
    // Pages are assigned only here, after every control exists; the Audio page gets six controls
    // and the Video page four.
    for (Control* control :
         Page{&CheckBox1, &StaticText2, &Slider1, &CheckBox2, &StaticText1, &Slider2})
        TabPanel1.Assign(kAudio, *control);
    for (Control* control : Page{&StaticText3, &Slider3, &StaticText4, &Slider4})
        TabPanel1.Assign(kVideo, *control);
    TabPanel1.Assign(kScreen, CheckBox3);

    // The lambdas capture this; the controls are members, so they cannot outlive the window.
    CheckBox1.OnAction = [this] { CheckBox1_Action(); };
    CheckBox2.OnAction = [this] { CheckBox2_Action(); };
    PushButton1.OnAction = [this] { PushButton1_Action(); };
    PushButton2.OnAction = [this] { PushButton2_Action(); };
}

// Reloads from the globals at each open, so slider moves left by a Cancel do not show again.
void frmPrefs::Event_Open() {
    Slider1.SetValue(Module1::SoundFXVolume);
    Slider2.SetValue(Module1::BackGroundVolume);
    Slider3.SetValue(Module1::StarCount);
    Slider4.SetValue(Module1::myAmbientLight);
    CheckBox1.SetValue(Module1::UseSoundEffects);
    CheckBox2.SetValue(Module1::UseBackgroundMusic);
    CheckBox3.SetValue(Module1::RunFullScreen);
    // Removed at every open; CheckBox3 is still set above but never shown, and Save writes
    // RunFullMode as "0" whatever it holds.
    TabPanel1.RemoveTab(kScreen);
}

// Unchecking greys the slider, but Save still reads and stores its value.
void frmPrefs::CheckBox1_Action() {
    StaticText2.SetEnabled(CheckBox1.Value());
    Slider1.SetEnabled(CheckBox1.Value());
}

void frmPrefs::CheckBox2_Action() {
    StaticText1.SetEnabled(CheckBox2.Value());
    Slider2.SetEnabled(CheckBox2.Value());
}

// A throw from the first write leaves the globals untouched. A throw from a later write returns
// with the slider globals already assigned at the lines below and the file only partly written.
void frmPrefs::PushButton1_Action() {
    try {
        iniClass& ini = *App::Instance().myINI;
        const QString options = QStringLiteral("Options");
        // Full-screen display is not offered; the key is still written, always "0".
        ini.SetPreference(options, QStringLiteral("RunFullMode"), QStringLiteral("0"));

        // The globals are set before the writes, so each key stores the value now held, e.g.
        // Slider3 at 30 gives StarCount=30.
        Module1::SoundFXVolume = Slider1.Value();
        Module1::BackGroundVolume = Slider2.Value();
        Module1::StarCount = Slider3.Value();
        Module1::myAmbientLight = Slider4.Value();
        ini.SetPreference(options, QStringLiteral("SoundVolume"), Str(Module1::SoundFXVolume));
        ini.SetPreference(options, QStringLiteral("MusicVolume"), Str(Module1::BackGroundVolume));
        ini.SetPreference(options, QStringLiteral("StarCount"), Str(Module1::StarCount));
        ini.SetPreference(options, QStringLiteral("Gamma"), Str(Module1::myAmbientLight));
    } catch (const std::exception&) {
        // Unwritable preferences end the save without a message; the window stays open.
        return;
    }

    // Raises at a missing effect sound: the window then stays open with the switches untouched.
    Module1::SetSoundFXVol();
    // Only while GameIsUp is the view given the new brightness.
    if (Module1::GameIsUp)
        Module1::GlobalView->SetAmbientLight(Module1::myAmbientLight);

    // The switches reach the file only at quit.
    Module1::UseSoundEffects = CheckBox1.Value();
    // Music is started or stopped at once only when mOpening is loaded.
    Module1::UseBackgroundMusic = CheckBox2.Value();
    if (Module1::mOpening) {
        if (Module1::UseBackgroundMusic)
            Module1::mOpening->PlayLooping();
        else
            Module1::mOpening->Stop();
    }
    // Reached only when nothing above threw.
    Close();
}

void frmPrefs::PushButton2_Action() {
    // Nothing is written or assigned, so the globals and the file keep their values.
    Close();
}
