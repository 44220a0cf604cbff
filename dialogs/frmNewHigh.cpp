/*
 * Asks for the player's name after a high score and records it. RunNameEntry fetches the window,
 * stores the place and score, and shows the window modally; when it opens, it centres itself over
 * the game's view. One timer gives the name field focus with its text selected, and the other
 * later makes OK the default button. OK cleans the name and refuses a blank one; otherwise it
 * enters the name at the stored place in Module1's high-score document, saves and closes.
 */
#include "dialogs/frmNewHigh.h"

#include "core/HighScores.h"
#include "core/Module1.h"
#include "platform/app/Desktop.h"
#include "platform/app/MessageDialog.h"
#include "platform/app/Windows.h"
#include "platform/errors/Numbers.h"
#include "platform/gl/View.h"
#include "platform/xml/XmlDocument.h"

namespace {

// A modal dialog frame, unlike the movable modal frame of the high-score list window.
platform::WindowLayout Layout() {
    return {.title = QStringLiteral("New Hero"),
            .frame = platform::Frame::ModalDialog,
            .width = 200,
            .height = 130,
            .closeBox = false,
            .placement = platform::Placement::ParentWindow,
            .backColor = Qt::black};
}

platform::StaticTextStyle Label(const QString& text, const QColor& color, int size, bool bold,
                                platform::TextAlign align) {
    platform::StaticTextStyle style;
    style.text = text;
    style.font.size = size;
    style.font.bold = bold;
    style.textColor = color;
    style.align = align;
    return style;
}

platform::EditFieldStyle NameField() {
    platform::EditFieldStyle style;
    style.font.size = 12;
    return style;
}

// Not the default button at first; Timer2 makes it so later.
platform::PushButtonStyle OkButton() {
    platform::PushButtonStyle style;
    style.caption = QStringLiteral("OK");
    return style;
}

} // namespace

frmNewHigh::frmNewHigh()
    : Window(Layout()),
      StaticText1(*this, {.left = 7, .top = 33, .width = 184, .height = 25},
                  Label(QStringLiteral("Score"), Qt::white, 12, true, platform::TextAlign::Center)),
      StaticText2(*this, {.left = 6, .top = 65, .width = 44, .height = 20},
                  Label(QStringLiteral("Name:"), Qt::white, 12, false, platform::TextAlign::Left)),
      EditField1(*this, {.left = 54, .top = 64, .width = 136, .height = 22}, NameField()),
      PushButton1(*this, {.left = 65, .top = 98, .width = 69, .height = 22}, OkButton()),
      StaticText3(*this, {.left = 7, .top = 7, .width = 184, .height = 25},
                  Label(QStringLiteral("New Hero"), QColor(0xFF, 0x00, 0x00), 18, true,
                        platform::TextAlign::Center)) {
    PushButton1.OnAction = [this] { PushButton1_Action(); };
    AddTimer(Timer1);
    AddTimer(Timer2);
    Timer1.OnAction = [this] { Timer1_Action(); };
    Timer2.OnAction = [this] { Timer2_Action(); };
    // Timer1's period is 1 and Timer2's is 1000, so focus and selection come well before OK
    // becomes the default.
    Timer1.SetPeriod(1);
    Timer1.SetMode(1);
    Timer2.SetPeriod(1000);
    Timer2.SetMode(1);
}

// The place must be set before SetScore and ShowModal, because OK enters the name at newHighIndex;
// ShowModal returns after OK closes the window.
void frmNewHigh::RunNameEntry(int32_t place, int32_t score) {
    const auto window = platform::Windows::Get<frmNewHigh>();
    window->newHighIndex = place;
    window->SetScore(score);
    window->ShowModal();
}

void frmNewHigh::Event_Open() {
    // Centred over the game's view as it stands on the screen; without a view the layout's
    // placement over the parent window stays.
    const auto& view = Module1::GlobalView;
    if (!view)
        return;
    const platform::Window& game = view->Owner();
    // The view's screen position is its owner window's position plus the view's offset inside that
    // window.
    const int viewTop = game.Top() + view->Top();
    const int viewLeft = game.Left() + view->Left();
    // Example: a view starting at 120 on screen and 640 wide, with this window 200 wide, gives 120
    // + (640 - 200) / 2 = 340.
    SetTop(viewTop + platform::ToInt32((view->Height() - Height()) / 2.0));
    SetLeft(viewLeft + platform::ToInt32((view->Width() - Width()) / 2.0));
}

void frmNewHigh::SetScore(int32_t score) {
    StaticText1.SetText(QString::number(score));
    newScore = score;
    // Offers the name entered last time, which OK updates.
    EditField1.SetText(Module1::LastHighScoreName);
}

void frmNewHigh::Timer1_Action() {
    // Typing replaces the offered name.
    EditField1.SetFocus();
    EditField1.SelectAll();
}

void frmNewHigh::Timer2_Action() {
    // Not at once, so that a Return still held from the game cannot enter a name unseen.
    PushButton1.SetDefault(true);
}

void frmNewHigh::PushButton1_Action() {
    // CleanName decides what counts as blank; if it yields empty text, the window stays open with
    // a prompt.
    const QString name = HighScores::CleanName(EditField1.Text());
    if (name.isEmpty()) {
        platform::MsgBox(QStringLiteral("Give yourself some credit!"));
        return;
    }
    // Remembered before saving, so the next new high score offers it.
    Module1::LastHighScoreName = name;
    // Entered at the place given to RunNameEntry, with the text of ShortDateText as its date,
    // before the document is saved.
    HighScores::Enter(*Module1::myhighScores, newHighIndex, name, newScore,
                      platform::ShortDateText());
    Module1::SaveHighScores();
    Close();
}
