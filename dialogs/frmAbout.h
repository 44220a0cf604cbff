#pragma once

#include "platform/app/Window.h"
#include "platform/controls/Canvas.h"
#include "platform/controls/LinkLabel.h"
#include "platform/controls/PushButton.h"
#include "platform/controls/StaticText.h"
#include "platform/controls/TabPanel.h"

#include <QString>

// The maker, as the about box names it.
namespace Maker {
inline const QString Name = QStringLiteral("Quillo Software");
inline const QString EMail = QStringLiteral("korvane@quillo.example");
// The web page the about box links to; the ".example" domain is reserved, never anyone's site.
inline const QString WebPage = QStringLiteral("https://quillo.example/korvane");
} // namespace Maker

// The about box: name, maker, version and copyright; the maker's contact details with a link
// to the web page; the credits. "How to Play" opens the help window over it.
class frmAbout final : public platform::Window {
public:
    frmAbout();

    enum Tab { kAboutTab = 0, kContactTab = 1, kCreditsTab = 2 };

    // --- controls, in creation order ---
    platform::PushButton PushButton1; // Close
    platform::TabPanel TabPanel1;
    platform::PushButton PushButton2; // How to Play
    // About
    platform::Canvas Canvas1;
    platform::StaticText StaticText1; // the game's name
    platform::StaticText StaticText2;
    platform::StaticText StaticText3; // the maker
    platform::StaticText StaticText8; // the version
    platform::Canvas Canvas3;
    platform::StaticText StaticText4; // copyright
    // Contact
    platform::StaticText StaticText6;  // e-mail
    platform::StaticText StaticText15; // web
    platform::Canvas Canvas4;
    platform::LinkLabel StaticText7; // the web page, clickable
    // Credits
    platform::StaticText StaticText9;
    platform::StaticText StaticText10;
    platform::StaticText StaticText11;
    platform::StaticText StaticText12;
    platform::Canvas Canvas2;
    platform::StaticText StaticText13;

    // --- handlers ---
    void PushButton1_Action();
    bool StaticText7_MouseDown(int x, int y);
    void StaticText7_MouseEnter();
    void PushButton2_Action();
    void Event_Open() override;
};
