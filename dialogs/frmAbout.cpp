/*
 * Builds the about box as fixed controls spread over three tab pages and wires up its handlers.
 * Helper functions in the anonymous namespace turn text into the styles the controls take, so
 * every label starts from one font and differs only in weight, alignment or wrapping. The
 * constructor creates each control on the window, then assigns it to its tab page and binds the
 * handlers. Only the version label changes after construction, and it is filled when the window
 * opens.
 */
#include "dialogs/frmAbout.h"

#include "assets/Assets.h"
#include "dialogs/frmHelp2.h"
#include "platform/app/Application.h"
#include "platform/app/Desktop.h"
#include "platform/app/Windows.h"

#include <initializer_list>

using namespace platform;

namespace {

// Fixed size, movable and modal, with no close box, so the Close button does the closing;
// placement follows the parent window.
WindowLayout Layout() {
    WindowLayout layout;
    layout.title = QStringLiteral("About Korvane");
    layout.frame = Frame::MovableModal;
    layout.width = 502;
    layout.height = 306;
    layout.closeBox = false;
    layout.placement = Placement::ParentWindow;
    return layout;
}

// The one font every label starts from, so the labels on all three tabs match in face and size.
const TextFont kFont{.name = QStringLiteral("System"), .size = 12};

// A single centred line in the shared font; bold is set only on the local copy, so kFont itself
// stays unchanged.
StaticTextStyle Line(const QString& text, bool bold = false) {
    TextFont font = kFont;
    font.bold = bold;
    return {.text = text, .font = font, .align = TextAlign::Center};
}

// Left-aligned and wrapping, for the contact blocks whose text puts line breaks between a heading
// and the detail.
StaticTextStyle Lines(const QString& text) {
    return {.text = text, .font = kFont, .align = TextAlign::Left, .multiline = true};
}

// Starts from the link label's own style so its link look is kept, then takes only the shared font
// size and centres the text.
StaticTextStyle Link(const QString& address) {
    StaticTextStyle style = LinkLabel::LinkStyle();
    style.text = address;
    style.font.size = kFont.size;
    style.align = TextAlign::Center;
    return style;
}

// The address as the contact tab writes it, without its scheme.
QString WithoutScheme(const QString& address) {
    const int at = address.indexOf(QStringLiteral("://"));
    return at < 0 ? address : address.mid(at + 3);
}

} // namespace

// The list follows the header's declaration order, which is the order members are really built in.
// Each control is placed by an absolute pixel rectangle, so the contents of different tabs overlap
// on screen and only the tab assignment below keeps them apart.
frmAbout::frmAbout()
    : Window(Layout()),
      PushButton1(*this, {.left = 217, .top = 269, .width = 69, .height = 22},
                  {.caption = QStringLiteral("Close"), .isDefault = true, .isCancel = true}),
      TabPanel1(*this, {.left = 20, .top = 14, .width = 462, .height = 238},
                {.captions = {QStringLiteral("About"), QStringLiteral("Contact"),
                              QStringLiteral("Credits")},
                 .font = kFont}),
      PushButton2(*this, {.left = 20, .top = 269, .width = 116, .height = 22},
                  {.caption = QStringLiteral("How to Play")}),
      Canvas1(*this, {.left = 35, .top = 50, .width = 190, .height = 180}, aboutpic()),
      StaticText1(*this, {.left = 237, .top = 50, .width = 236, .height = 20},
                  Line(QStringLiteral("Korvane"), true)),
      StaticText2(*this, {.left = 237, .top = 71, .width = 236, .height = 20},
                  Line(QStringLiteral("by"))),
      StaticText3(*this, {.left = 237, .top = 97, .width = 236, .height = 20}, Line(Maker::Name)),
      StaticText8(*this, {.left = 237, .top = 120, .width = 236, .height = 20},
                  Line(QStringLiteral("version"))),
      Canvas3(*this, {.left = 282, .top = 163, .width = 146, .height = 43}, QuilloLogo2x1()),
      StaticText4(*this, {.left = 35, .top = 232, .width = 435, .height = 20},
                  Line(QStringLiteral("Copyright \u00A9 2026 ") + Maker::Name +
                       QStringLiteral(". All rights reserved."))),
      StaticText6(*this, {.left = 35, .top = 60, .width = 182, .height = 52},
                  Lines(QStringLiteral("E-mail:\n\n") + Maker::EMail)),
      StaticText15(*this, {.left = 281, .top = 60, .width = 182, .height = 52},
                   Lines(QStringLiteral("On the web:\n\n") + WithoutScheme(Maker::WebPage))),
      Canvas4(*this, {.left = 179, .top = 159, .width = 145, .height = 45}, QuilloLogo2x1()),
      StaticText7(*this, {.left = 29, .top = 221, .width = 444, .height = 20},
                  Link(Maker::WebPage)),
      StaticText9(*this, {.left = 28, .top = 50, .width = 446, .height = 18},
                  Line(QStringLiteral("Credits"), true)),
      StaticText10(*this, {.left = 28, .top = 70, .width = 446, .height = 20},
                   Line(QStringLiteral("Programming: Ilse Marrow"))),
      StaticText11(*this, {.left = 28, .top = 93, .width = 446, .height = 20},
                   Line(QStringLiteral("Models and pictures: Teodor Vance"))),
      StaticText12(*this, {.left = 28, .top = 116, .width = 446, .height = 20},
                   Line(QStringLiteral("Music and sound: Ada Fenwick"))),
      Canvas2(*this, {.left = 179, .top = 173, .width = 144, .height = 42}, QuilloLogo2x1()),
      StaticText13(*this, {.left = 28, .top = 224, .width = 446, .height = 20},
                   Line(QStringLiteral("Thanks to the artists of artfolk.example for their "
                                       "textures"))) {
    using Page = std::initializer_list<Control*>;
    // Controls are handed to a page by its Tab value, which must match the caption order given to
    // the panel: 0 About, 1 Contact, 2 Credits.
    for (Control* control : Page{&Canvas1, &StaticText1, &StaticText2, &StaticText3, &StaticText8,
                                 &Canvas3, &StaticText4})
        TabPanel1.Assign(kAboutTab, *control);
    for (Control* control : Page{&StaticText6, &StaticText15, &Canvas4, &StaticText7})
        TabPanel1.Assign(kContactTab, *control);
    for (Control* control :
         Page{&StaticText9, &StaticText10, &StaticText11, &StaticText12, &Canvas2, &StaticText13})
        TabPanel1.Assign(kCreditsTab, *control);

    // Binding comes after every control is built, since each lambda calls back into this window
    // through the captured this.
    PushButton1.OnAction = [this] { PushButton1_Action(); };
    StaticText7.OnMouseDown = [this](int x, int y) { return StaticText7_MouseDown(x, y); };
    StaticText7.OnMouseEnter = [this] { StaticText7_MouseEnter(); };
    PushButton2.OnAction = [this] { PushButton2_Action(); };
}

void frmAbout::PushButton1_Action() {
    Close();
}

// Opens the full address the link shows, scheme included, unlike the contact text above it; the
// click position is not used.
bool frmAbout::StaticText7_MouseDown(int, int) {
    ShowURL(StaticText7.Text());
    return false;
}

// Switches to the pointing cursor on entry so the label reads as clickable.
void frmAbout::StaticText7_MouseEnter() {
    StaticText7.MouseCursor(Cursor::PointingFinger);
}

// Fetches the help window through Windows::Get and shows it modally, so the about box waits under
// it until it closes.
void frmAbout::PushButton2_Action() {
    Windows::Get<frmHelp2>()->ShowModal();
}

// Replaces the placeholder "version" text; with no application instance the label is left empty
// rather than keeping the placeholder.
void frmAbout::Event_Open() {
    const Application* app = Application::Instance();
    StaticText8.SetText(app ? app->ShortVersion() : QString());
}
