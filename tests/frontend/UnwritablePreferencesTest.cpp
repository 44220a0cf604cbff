#include "dialogs/frmPrefs.h"
#include "frontend/frmCutScene2.h"
#include "frontend/frmMacDebug.h"
#include "frontend/frmMain.h"

#include "tests/frontend/FrontEndFixture.h"

#include "core/iniClass.h"
#include "platform/files/FolderItem.h"

namespace {

using namespace front_end;
using platform::Windows;

// Preferences that cannot be written: the file's folder is a plain file. Writing must cost the
// player nothing but the stored choice: no message, no broken menu, no lost launch.
struct UnwritablePreferences : FrontEnd {
    UnwritablePreferences() {
        folders.WriteData(QStringLiteral("blocker"), "not a folder");
        app.myINI = platform::New<iniClass>(platform::New<platform::FolderItem>(
            folders.DataPath() + QStringLiteral("/blocker/Korvane.ini")));
    }
};

TEST_F(UnwritablePreferences, TheMenuStillBuildsItsSceneAndLaunchesTheGame) {
    Module1::UseArrivalMovie = true; // the box is ticked on open, which writes the choice
    app.PlayedBefore = true;
    const platform::Ref<frmMain> menu = OpenMenu();
    ASSERT_TRUE(menu->oBack) << "the scene was left half built";
    ASSERT_TRUE(RunIntro(*menu));
    EXPECT_TRUE(menu->CheckBox1.Value());

    // Unticking and ticking again writes twice more; each failure is silent.
    menu->CheckBox1.SetValue(false);
    EXPECT_FALSE(Module1::UseArrivalMovie) << "the choice still holds for this run";
    menu->CheckBox1.SetValue(true);

    modal.OnModalWindow([](platform::Window& w) { w.Close(); }); // skips the arrival movie
    EXPECT_FALSE(menu->_mnuNewGame_Action());
    EXPECT_TRUE(menu->Closed());
    EXPECT_TRUE(Windows::IfOpen<frmMacDebug>()) << "the game is launched all the same";
    EXPECT_TRUE(modal.Requests().empty()) << "no message box";
    ExpectNoFailures();
}

TEST_F(UnwritablePreferences, SavingPreferencesEndsWithoutAMessageAndKeepsTheWindowOpen) {
    const platform::Ref<frmPrefs> prefs = Windows::Get<frmPrefs>();
    prefs->PushButton1_Action();
    EXPECT_FALSE(prefs->Closed()) << "the save did not happen, so the window stays";
    EXPECT_TRUE(modal.Requests().empty());
    ExpectNoFailures();
    EXPECT_TRUE(folders.ReadData(QStringLiteral("blocker")) == "not a folder");
}

} // namespace
