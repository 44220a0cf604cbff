/*
 * Draws and hit-tests a multi-column list on a plain QWidget, which hands its paints and left
 * presses to Paint and Clicked. Headings, alignments and sort directions are per-column arrays
 * sized to columnCount in the constructor and never resized, so one CheckColumn covers all three.
 * Each row is a string list with one cell per column. Setters store the value and call Refresh to
 * repaint, and a change of selection raises OnChange through Raise.
 */
#include "platform/controls/ListBox.h"

#include "platform/errors/Exceptions.h"
#include "platform/graphics/Graphics.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

constexpr int kBorder = 1;
const QColor kBorderColor(0x80, 0x80, 0x80);
const QColor kHeadingColor(0xE4, 0xE4, 0xE4);
const QColor kHeadingLineColor(0xA0, 0xA0, 0xA0);
const QColor kHighlightColor(0x30, 0x60, 0xC0);

// Every alignment is centred vertically. Left, and any value not listed here, falls through to the
// left-aligned return.
Qt::Alignment ToQt(TextAlign align) {
    switch (align) {
    case TextAlign::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TextAlign::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TextAlign::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace

// Holds no state of its own. It only forwards painting and presses to its ListBox, and does
// nothing while mList is still null.
class ListBoxWidget final : public QWidget {
public:
    explicit ListBoxWidget(QWidget* parent) : QWidget(parent) {}
    ListBox* mList = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!mList)
            return;
        QPainter painter(this);
        mList->Paint(painter);
    }
    // Only the left button selects. The press position is already in the widget's coordinates,
    // which are the ones Clicked and the layout methods use.
    void mousePressEvent(QMouseEvent* event) override {
        if (mList && event->button() == Qt::LeftButton)
            mList->Clicked(event->position().toPoint().x(), event->position().toPoint().y());
    }
};

ListBox::ListBox(Window& owner, const ControlLayout& layout, const ListBoxStyle& style)
    : Control(owner, new ListBoxWidget(owner.Content()), layout), mStyle(style) {
    // Both must be at least 1 because they are divisors: columnCount in ColumnLeft and
    // ColumnWidth, and defaultRowHeight in Clicked.
    mStyle.columnCount = std::max(1, mStyle.columnCount);
    mStyle.defaultRowHeight = std::max(1, mStyle.defaultRowHeight);
    static_cast<ListBoxWidget*>(Widget())->mList = this;
    Widget()->setFont(ToQFont(mStyle.font));
    // One heading, alignment and sort direction per column, so every index that passes CheckColumn
    // is valid in all three arrays.
    for (int i = 0; i < mStyle.columnCount; ++i)
        mHeadings << QString();
    mAlignments.assign(mStyle.columnCount, TextAlign::Left);
    mSortDirections.assign(mStyle.columnCount, 0);
}

void ListBox::CheckColumn(int column) const {
    if (column < 0 || column >= mStyle.columnCount)
        throw OutOfBoundsException(QStringLiteral("ListBox column %1 out of bounds").arg(column));
}

void ListBox::CheckRow(int row) const {
    if (row < 0 || row >= ListCount())
        throw OutOfBoundsException(QStringLiteral("ListBox row %1 out of bounds").arg(row));
}

QString ListBox::Heading(int column) const {
    CheckColumn(column);
    return mHeadings[column];
}

void ListBox::SetHeading(int column, const QString& text) {
    CheckColumn(column);
    mHeadings[column] = text;
    Refresh();
}

TextAlign ListBox::ColumnAlignment(int column) const {
    CheckColumn(column);
    return mAlignments[column];
}

void ListBox::SetColumnAlignment(int column, TextAlign align) {
    CheckColumn(column);
    mAlignments[column] = align;
    Refresh();
}

int ListBox::ColumnSortDirection(int column) const {
    CheckColumn(column);
    return mSortDirections[column];
}

// Only stored and never validated. There is no Refresh because nothing here draws or uses it.
void ListBox::SetColumnSortDirection(int column, int direction) {
    CheckColumn(column);
    mSortDirections[column] = direction;
}

void ListBox::AddRow(const QString& text) {
    QStringList row;
    row << text;
    // The row is padded with empty cells, so every row has columnCount entries and Paint can index
    // them without checks.
    for (int i = 1; i < mStyle.columnCount; ++i)
        row << QString();
    mRows.push_back(row);
    Refresh();
}

void ListBox::DeleteAllRows() {
    mRows.clear();
    // OnChange is raised only when a row was selected; clearing an empty selection stays silent.
    if (mListIndex != -1) {
        mListIndex = -1;
        if (OnChange)
            Raise(OnChange);
    }
    Refresh();
}

QString ListBox::Cell(int row, int column) const {
    CheckRow(row);
    CheckColumn(column);
    return mRows[row][column];
}

void ListBox::SetCell(int row, int column, const QString& text) {
    CheckRow(row);
    CheckColumn(column);
    mRows[row][column] = text;
    Refresh();
}

void ListBox::SetListIndex(int row) {
    // -1 means no selection and is accepted without a row check.
    if (row != -1)
        CheckRow(row);
    // Setting the same row again returns early, with no repaint and no OnChange.
    if (row == mListIndex)
        return;
    mListIndex = row;
    Refresh();
    if (OnChange)
        Raise(OnChange);
}

int ListBox::ColumnLeft(int column) const {
    CheckColumn(column);
    // Columns split the width inside the border with integer division. For example, Width 102
    // gives inner 100, and 3 columns start at 1, 34 and 67.
    const int inner = std::max(0, Width() - 2 * kBorder);
    return kBorder + inner * column / mStyle.columnCount;
}

int ListBox::ColumnWidth(int column) const {
    CheckColumn(column);
    const int inner = std::max(0, Width() - 2 * kBorder);
    // Taking the difference of two rounded edges makes the columns tile the inner width exactly.
    // With inner 100 and 3 columns the widths are 33, 33 and 34, so the leftover pixel goes to the
    // last column.
    return inner * (column + 1) / mStyle.columnCount - inner * column / mStyle.columnCount;
}

int ListBox::HeadingHeight() const {
    // The heading is one row tall plus 2 pixels, for example 18 for rows of 16.
    return mStyle.hasHeading ? mStyle.defaultRowHeight + 2 : 0;
}

int ListBox::RowTop(int row) const {
    // The row is not checked, so rows past the bottom get tops past the visible area. With a
    // heading and rows of 16, row 0 starts at 1 + 18 = 19.
    return kBorder + HeadingHeight() + row * mStyle.defaultRowHeight;
}

void ListBox::Clicked(int x, int y) {
    // Presses on the left or right border are ignored.
    if (x < kBorder || x >= Width() - kBorder)
        return;
    const int top = kBorder + HeadingHeight();
    if (y < top)
        return; // a heading: nothing sorts
    // For example, with a heading and rows of 16, rows start at 19, so y = 40 gives (40 - 19) / 16
    // = row 1.
    const int row = (y - top) / mStyle.defaultRowHeight;
    // A press below the last row clears the selection instead of selecting nothing new.
    SetListIndex(row < ListCount() ? row : -1);
}

void ListBox::Paint(QPainter& painter) {
    const int width = Width();
    const int height = Height();
    // Draws in order: white background, heading, then rows. The border comes last so cells never
    // cover it.
    painter.fillRect(0, 0, width, height, Qt::white);
    const QFont font = ToQFont(mStyle.font);
    painter.setFont(font);
    const int rowHeight = mStyle.defaultRowHeight;
    constexpr int kTextInset = 3;

    if (mStyle.hasHeading) {
        painter.fillRect(kBorder, kBorder, width - 2 * kBorder, HeadingHeight(), kHeadingColor);
        painter.setPen(kHeadingLineColor);
        painter.drawLine(kBorder, kBorder + HeadingHeight() - 1, width - kBorder - 1,
                         kBorder + HeadingHeight() - 1);
        for (int c = 0; c < mStyle.columnCount; ++c) {
            const int left = ColumnLeft(c);
            // Dividers are drawn only at the left edge of the second and later columns; the first
            // column's edge is the border.
            if (c > 0)
                painter.drawLine(left, kBorder, left, kBorder + HeadingHeight() - 2);
        }
        painter.setPen(Qt::black);
        for (int c = 0; c < mStyle.columnCount; ++c) {
            // Heading text is inset 3 pixels on each side and uses the column's own alignment.
            const QRect box(ColumnLeft(c) + kTextInset, kBorder, ColumnWidth(c) - 2 * kTextInset,
                            HeadingHeight() - 1);
            painter.drawText(box, ToQt(mAlignments[c]), mHeadings[c]);
        }
    }

    // The area inside the border and below the heading, clamped to 0 so a very small control gives
    // an empty area rather than a negative one.
    const QRect rowsArea(kBorder, kBorder + HeadingHeight(), std::max(0, width - 2 * kBorder),
                         std::max(0, height - 2 * kBorder - HeadingHeight()));
    for (int r = 0; r < ListCount(); ++r) {
        const int top = RowTop(r);
        // QRect::bottom() is the last pixel row, so bottom() + 1 is the first row below the area.
        // Rows starting there or lower end the loop; a row cut by the edge is clipped, not
        // skipped.
        if (top >= rowsArea.bottom() + 1)
            break;
        const bool selected = r == mListIndex;
        for (int c = 0; c < mStyle.columnCount; ++c) {
            const QRect cell(ColumnLeft(c), top, ColumnWidth(c), rowHeight);
            // Each cell gets its own clip and origin, so the callback draws from (0, 0) at the
            // cell's size. restore() undoes both before the next cell.
            painter.save();
            painter.setClipRect(cell.intersected(rowsArea));
            painter.translate(cell.topLeft());
            bool painted = false;
            if (OnCellBackgroundPaint) {
                Graphics g(painter, cell.width(), cell.height());
                // The callback runs through Raise, and its return value decides whether the
                // selection highlight is drawn.
                Raise([&] { painted = OnCellBackgroundPaint(g, r, c); });
            }
            if (selected && !painted)
                painter.fillRect(0, 0, cell.width(), cell.height(), kHighlightColor);
            // Text is white only on the highlight. A selected cell whose background the callback
            // painted keeps black text.
            painter.setPen(selected && !painted ? Qt::white : Qt::black);
            // The font is set again because the callback may have changed it on the painter.
            painter.setFont(font);
            painter.drawText(QRect(kTextInset, 0, cell.width() - 2 * kTextInset, cell.height()),
                             ToQt(mAlignments[c]), mRows[r][c]);
            painter.restore();
        }
    }

    if (mStyle.border) {
        painter.setPen(kBorderColor);
        painter.drawRect(0, 0, width - 1, height - 1);
    }
}

} // namespace platform
