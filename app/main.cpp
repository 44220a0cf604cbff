/*
 * Builds the runtime, then points the core's Services hooks at the splash window, the name-entry
 * dialog, the asset start-up steps and the explosion maker before running App. The shutdown step
 * releases the asset caches, resets Module1 and releases MenuBar1, in that order.
 */
#include "assets/Assets.h"
#include "assets/Media.h"
#include "core/App.h"
#include "core/MenuBar1.h"
#include "core/Module1.h"
#include "core/Services.h"
#include "dialogs/frmNewHigh.h"
#include "effects/fxClass.h"
#include "frontend/frmOpenSplash.h"
#include "platform/app/Runtime.h"
#include "platform/app/Windows.h"

int main(int argc, char** argv) {
    platform::Runtime runtime(argc, argv, {.version = QStringLiteral(KORVANE_SHORT_VERSION)});

    // The core reaches the windows and the media above it only through these.
    Services::ShowOpeningSplash = [] { platform::Windows::Get<frmOpenSplash>()->ShowModal(); };
    Services::RunNameEntry = frmNewHigh::RunNameEntry;
    Assets::ConnectStartUp();
    Effects::InstallExplosionMaker();

    runtime.AddShutdownStep([] {
        Assets::ReleaseCaches();
        Module1::ResetAll();
        MenuBar1::Release();
    });
    return runtime.Run(platform::New<App>());
}
