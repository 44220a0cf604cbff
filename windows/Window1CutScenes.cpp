#include "windows/Window1.h"

#include "core/Module1.h"
#include "frontend/frmCutScene.h"
#include "frontend/frmMain.h"
#include "game/GameThread.h"
#include "platform/app/Application.h"
#include "platform/app/Windows.h"
#include "platform/errors/Numbers.h"
#include "platform/files/Strings.h"

void Window1::showcutscene(int32_t n) {
    // With no ship left only the game-over scene may still play.
    if (Module1::mylives < 1 && n != frmCutScene::kGameOverScene)
        return;
    ShowThisCutScene = n;
    Timer1.SetMode(1);
}

void Window1::Timer1_Action() {
    // The scene's hand-back may close this window; it must outlive the modal wait.
    const auto keep = shared_from_this();
    const platform::Ref<GameThread> engine = myGameEngine;
    if (engine)
        engine->Suspend();
    const auto scene = platform::Windows::Get<frmCutScene>();
    scene->PlayMovie(ShowThisCutScene);
    scene->ShowModal();
    if (engine)
        engine->Resume();
    Show(); // does nothing once the game-over step has closed the window
}

void Window1::GameOver() {
    const auto keep = shared_from_this();
    Module1::GameOver = true;
    const int32_t score = platform::ToInt32(platform::Val(StaticText4.Text()));
    Module1::CheckHighScore(score);
    Module1::isPaused = false;
    platform::Windows::Get<frmMain>()->Show();
    platform::Application::DoEvents(-1);
    Close();
}
