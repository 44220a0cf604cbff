#pragma once

#include "core/iniClass.h"
#include "platform/app/Application.h"

#include <memory>

// The application object: runs the start-up in its fixed order, keeps the preferences file and
// the played-before flag, reports unhandled failures and closes out exactly once.
class App final : public platform::Application {
public:
    App();

    // The one instance; it exists from before the event loop to the end of the run.
    static App& Instance();

    void Event_Open() override;
    void Event_Close() override;
    bool Event_UnhandledException(const platform::Failure& failure) override;
    void Event_EnableMenuItems() override;
    bool _FileQuit_Action();
    void Main();
    void CloseOut();

    // The text of the error box for a failure.
    static QString ErrorText(const platform::Failure& failure);

    platform::Ref<iniClass> myINI; // raises on use before Main made it
    bool PlayedBefore = false;

private:
    bool didCloseOut = false;
    // The close-out stores the sound switches only when this run has read them; a start-up that
    // failed earlier would otherwise switch a player's sound off for later runs.
    bool mSwitchesRead = false;
};
