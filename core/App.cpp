/*
 * Runs the program's start-up and shut-down around one application object. Event_Open fixes the
 * order: the music loader, the legacy folder check, the random source, the effect pictures, then
 * Main. Main opens the preferences file, loads the high scores and reads every preference into
 * Module1's globals before the media steps that use them. Windows are reached only through the
 * Services hooks, and each hook is skipped while it is unset. CloseOut runs once, from the quit
 * item or from Event_Close, and writes back the two sound switches.
 */
#include "core/App.h"

#include "core/MenuBar1.h"
#include "core/Module1.h"
#include "core/Services.h"
#include "platform/app/Desktop.h"
#include "platform/app/MessageDialog.h"
#include "platform/errors/Numbers.h"
#include "platform/files/FolderItem.h"
#include "platform/files/Strings.h"
#include "platform/input/Random.h"
#include "platform/movie/MoviePlayback.h"

namespace {

// Set by the constructor; Instance raises until then.
App* gInstance = nullptr;

const QString kFolderName = QStringLiteral("Korvane");
const QString kMoviePlaybackPage = QStringLiteral("https://ffmpeg.org/download.html");

// The preference as a number, or the default when it is missing or empty.
double Number(iniClass& ini, const QString& section, const QString& key, double fallback) {
    // GetPreference returns the value's length, so 0 covers both a missing key and an empty value;
    // for example "SoundVolume=" gives the fallback 80.
    QString value;
    return ini.GetPreference(section, key, value) == 0 ? fallback : platform::Val(value);
}

// A missing switch counts as 1 and so is on; a stored "0", or any other number such as "2", is
// off.
bool Switch(iniClass& ini, const QString& section, const QString& key) {
    return Number(ini, section, key, 1) == 1;
}

} // namespace

namespace Services {
// Each hook starts empty; every call site in this file tests it before calling.
std::function<void()> ShowOpeningSplash;
std::function<void(int32_t, int32_t)> RunNameEntry;
std::function<void(int32_t)> RunMusicLoader;
std::function<void()> PreLoadFXPictures;
std::function<void()> SetSoundFXVol;
std::function<void()> PreloadModels;
} // namespace Services

App::App() {
    gInstance = this;
    SetMenuBar(MenuBar1::Instance());
    // The handler is bound by item name, which MenuBar1 gives to the Exit item.
    AddMenuHandler(QStringLiteral("FileQuit"), [this] { return _FileQuit_Action(); });
}

App& App::Instance() {
    if (!gInstance)
        throw platform::NilObjectException(QStringLiteral("No application object"));
    return *gInstance;
}

void App::Event_Open() {
    // The theme loads whenever the steps below yield, so the menu seldom waits for it.
    if (Services::RunMusicLoader)
        Services::RunMusicLoader(1);
    // Runs before Main, because Main creates the data folder; after that the check would find the
    // folder present and copy nothing.
    modINICheck::CheckINILocation(kFolderName);
    // The random source exists before any media step or game code runs.
    Module1::r = platform::New<platform::Random>();
    if (Services::PreLoadFXPictures)
        Services::PreLoadFXPictures();
    Main();
    AutoQuit = true;
    // Start-up continues to the splash after the message and the page.
    if (!platform::MoviePlaybackAvailable()) {
        platform::MsgBox(
            QStringLiteral("Korvane requires QuickTime in order to enjoy the games cut-scenes."));
        platform::ShowURL(kMoviePlaybackPage);
    }
    // Comes last because the splash runs modally and hands over to the main menu.
    if (Services::ShowOpeningSplash)
        Services::ShowOpeningSplash();
}

void App::Main() {
    using namespace Module1;
    const auto folder = platform::UserFolders::ApplicationData()->Child(kFolderName);
    folder->CreateAsFolder();
    myINI = platform::New<iniClass>(folder->Child(QStringLiteral("Korvane.ini")));
    LastHighScoreName = QStringLiteral("Unknown");
    // Needs myINI, since it reads the invader score through App::Instance().
    GetHighScores();

    iniClass& ini = *myINI;
    const QString options = QStringLiteral("Options");
    UseSoundEffects = Switch(ini, options, QStringLiteral("UseSounds"));
    UseBackgroundMusic = Switch(ini, options, QStringLiteral("UseMusic"));
    mSwitchesRead = true;
    // Both volumes default to 80 when unset.
    SoundFXVolume = platform::ToInt32(Number(ini, options, QStringLiteral("SoundVolume"), 80));
    BackGroundVolume = platform::ToInt32(Number(ini, options, QStringLiteral("MusicVolume"), 80));
    // A hand-edited huge count would exhaust memory building the star field.
    StarCount = std::min(platform::ToInt32(Number(ini, options, QStringLiteral("StarCount"), 25)),
                         int32_t{1000});
    myAmbientLight = platform::ToInt32(Number(ini, options, QStringLiteral("Gamma"), 80));
    // Runs only after both volumes are read, since it applies them.
    if (Services::SetSoundFXVol)
        Services::SetSoundFXVol();
    if (Services::PreloadModels)
        Services::PreloadModels();

    const QString game = QStringLiteral("Game");
    QString played;
    // True as soon as the key holds any non-empty value; the content is not parsed.
    PlayedBefore = ini.GetPreference(game, QStringLiteral("PlayedBefore"), played) > 0;
    UseArrivalMovie = Switch(ini, game, QStringLiteral("UseArrivalMovie"));
    // Always starts windowed, whatever the file holds.
    RunFullScreen = false;
}

void App::Event_EnableMenuItems() {
    // Keeps the Pause checkmark in step with isPaused; if the item is missing, nothing happens.
    if (auto pause = MenuBar1::Instance()->Child(QStringLiteral("mnuPause")))
        pause->SetChecked(Module1::isPaused);
}

bool App::_FileQuit_Action() {
    if (!didCloseOut)
        CloseOut();
    return false;
}

void App::Event_Close() {
    if (!didCloseOut)
        CloseOut();
}

void App::CloseOut() {
    // Set first, so that an Event_Close after a quit writes nothing a second time.
    didCloseOut = true;
    Module1::isPaused = true;
    if (!mSwitchesRead || !myINI)
        return;
    try {
        const QString options = QStringLiteral("Options");
        // Stored as "1" or "0", which Switch reads back as on and off.
        myINI->SetPreference(options, QStringLiteral("UseSounds"),
                             Module1::UseSoundEffects ? QStringLiteral("1") : QStringLiteral("0"));
        myINI->SetPreference(options, QStringLiteral("UseMusic"),
                             Module1::UseBackgroundMusic ? QStringLiteral("1")
                                                         : QStringLiteral("0"));
    } catch (const std::exception&) {
        // Quitting goes on; the switches keep their stored values.
    }
}

// For example, a NilObject failure numbered 5 with message "x" gives "Error: Nil Object
// Exception", then a line "5 = x"; an Other failure leaves the kind blank.
QString App::ErrorText(const platform::Failure& failure) {
    QString kind;
    switch (failure.kind) {
    case platform::FailureKind::NilObject:
        kind = QStringLiteral("Nil Object Exception");
        break;
    case platform::FailureKind::OutOfBounds:
        kind = QStringLiteral("Out of Bounds");
        break;
    case platform::FailureKind::TypeMismatch:
        kind = QStringLiteral("Type Mismatch");
        break;
    case platform::FailureKind::Other:
        break;
    }
    return QStringLiteral("Error: ") + kind + u'\n' + QString::number(failure.number) +
           QStringLiteral(" = ") + failure.message;
}

bool App::Event_UnhandledException(const platform::Failure& failure) {
    platform::MsgBox(ErrorText(failure));
    return true;
}
