/*
 * Shows the saved high scores in a three-column list and lets the player clear them. On open,
 * FillHighList reads ten entries by position from Module1's high-score document and shows the
 * invader score below the list. Each list cell is painted with a vertical gradient. Clear asks for
 * confirmation, deletes the saved file, has Module1 reload the scores and refills the list.
 */
#include "dialogs/frmHighScores.h"

#include "core/Module1.h"
#include "platform/app/MessageDialog.h"
#include "platform/errors/Numbers.h"
#include "platform/files/FolderItem.h"
#include "platform/graphics/Graphics.h"
#include "platform/threads/Thread.h"
#include "platform/xml/XmlDocument.h"

namespace {

// The number of rows read per fill; the document must hold at least this many entries, each with
// three fields.
constexpr int kEntries = 10;

platform::WindowLayout Layout() {
    return {.title = QStringLiteral("History's Heros"),
            .frame = platform::Frame::MovableModal,
            .width = 401,
            .height = 301,
            .closeBox = false,
            .placement = platform::Placement::ParentWindow,
            .backColor = Qt::black};
}

// Three columns with a heading row; the heading texts are set when the list opens.
platform::ListBoxStyle ListStyle() {
    platform::ListBoxStyle style;
    style.columnCount = 3;
    style.hasHeading = true;
    style.font.size = 12;
    style.defaultRowHeight = 16;
    return style;
}

// One flag drives both settings, so Close is both the default and the cancel button while Clear is
// neither.
platform::PushButtonStyle Button(const QString& caption, bool isDefaultAndCancel) {
    platform::PushButtonStyle style;
    style.caption = caption;
    style.isDefault = isDefaultAndCancel;
    style.isCancel = isDefaultAndCancel;
    return style;
}

// Starts as a bare label; FillHighList appends the score on each fill.
platform::StaticTextStyle InvaderLabel() {
    platform::StaticTextStyle style;
    style.text = QStringLiteral("Invader Score:");
    style.textColor = QColor(0xFF, 0xFF, 0xFF);
    return style;
}

// The document is read by position: root, entry, field, text.
QString EntryText(int entry, int field) {
    // Example: EntryText(2, 1) is the text of the second field of the third entry, the Score
    // column of row 2.
    return Module1::myhighScores->Root()->Child(entry)->Child(field)->FirstChild()->Value();
}

} // namespace

frmHighScores::frmHighScores()
    : Window(Layout()),
      ListBox1(*this, {.left = 20, .top = 17, .width = 360, .height = 183}, ListStyle()),
      PushButton1(*this, {.left = 166, .top = 252, .width = 69, .height = 22},
                  Button(QStringLiteral("Close"), true)),
      StaticText1(*this, {.left = 20, .top = 206, .width = 216, .height = 20}, InvaderLabel()),
      PushButton2(*this, {.left = 20, .top = 253, .width = 80, .height = 20},
                  Button(QStringLiteral("Clear"), false)) {
    ListBox1.OnOpen = [this] { ListBox1_Open(); };
    ListBox1.OnCellBackgroundPaint = [this](platform::Graphics& g, int row, int column) {
        return ListBox1_CellBackgroundPaint(g, row, column);
    };
    PushButton1.OnAction = [this] { PushButton1_Action(); };
    PushButton2.OnAction = [this] { PushButton2_Action(); };
}

void frmHighScores::ListBox1_Open() {
    ListBox1.SetHeading(0, QStringLiteral("Name"));
    ListBox1.SetHeading(1, QStringLiteral("Score"));
    ListBox1.SetHeading(2, QStringLiteral("Date"));
    // Name stays left aligned; score and date are centred.
    ListBox1.SetColumnAlignment(1, platform::TextAlign::Center);
    ListBox1.SetColumnAlignment(2, platform::TextAlign::Center);
    // The rows keep the document's order whatever heading is clicked.
    for (int column = 0; column < 3; ++column)
        ListBox1.SetColumnSortDirection(column, 0);
}

void frmHighScores::Event_Open() {
    FillHighList();
}

void frmHighScores::FillHighList() {
    // Emptied first so that a refill after Clear does not stack rows, and so the row AddRow
    // creates is row i for SetCell.
    ListBox1.DeleteAllRows();
    for (int i = 0; i < kEntries; ++i) {
        ListBox1.AddRow(EntryText(i, 0));
        ListBox1.SetCell(i, 1, EntryText(i, 1));
        ListBox1.SetCell(i, 2, EntryText(i, 2));
        // Yields after each row so other threads can run during the fill.
        platform::Thread::Yield();
    }
    StaticText1.SetText(QStringLiteral("Invader Score: ") +
                        QString::number(Module1::InvaderHighScore));
}

bool frmHighScores::ListBox1_CellBackgroundPaint(platform::Graphics& g, int32_t, int32_t) {
    // A light vertical gradient, the same in every cell.
    const QColor top(0xFF, 0xFB, 0xFA);
    const QColor bottom(0xE8, 0xE4, 0xE3);
    const int height = g.Height();
    const int width = g.Width();
    // Example: with height 16, y = 8 gives a = b = 0.5, so red is 0xFF × 0.5 + 0xE8 × 0.5 = 243.5
    // before ToInt32. y = 0 draws the top colour and y = height the bottom one, height + 1 lines
    // in all.
    for (int y = height; y >= 0; --y) {
        // A zero-height cell would divide by zero, so it draws its single line in the top colour
        // instead.
        const double a = height > 0 ? static_cast<double>(height - y) / height : 1.0;
        const double b = height > 0 ? static_cast<double>(y) / height : 0.0;
        const int red = platform::ToInt32(top.red() * a + bottom.red() * b);
        const int green = platform::ToInt32(top.green() * a + bottom.green() * b);
        const int blue = platform::ToInt32(top.blue() * a + bottom.blue() * b);
        g.SetForeColor(QColor(red, green, blue));
        g.DrawLine(0, y, width, y);
    }
    return false;
}

void frmHighScores::PushButton1_Action() {
    Close();
}

void frmHighScores::PushButton2_Action() {
    platform::MessageDialog dialog;
    dialog.Icon = platform::MessageDialog::IconKind::Caution;
    dialog.ActionButton.Caption = QStringLiteral("Keep");
    dialog.ActionButton.Visible = true;
    dialog.CancelButton.Visible = false;
    dialog.AlternateActionButton.Caption = QStringLiteral("Clear");
    dialog.AlternateActionButton.Visible = true;
    dialog.Message = QStringLiteral("Do you want to clear your History's Heros?");
    dialog.Explanation = QStringLiteral("If you clear, your high scores will be lost.");
    // Only the Clear button goes on; Keep, or any other way of dismissing the dialog, leaves the
    // scores untouched.
    const platform::MessageDialogButton* pressed = dialog.ShowModal();
    if (pressed != &dialog.AlternateActionButton)
        return;
    const auto file = platform::UserFolders::ApplicationData()
                          ->Child(QStringLiteral("Korvane"))
                          ->Child(QStringLiteral("HighScores.xml"));
    // No file object means nothing to delete, and the list is left as shown.
    if (!file)
        return;
    file->Delete(); // a file that stays is simply read again
    // Reloads into Module1 first and then refills, so the list shows what was read back.
    Module1::GetHighScores();
    FillHighList();
}
