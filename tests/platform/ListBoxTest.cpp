/*
 * Exercises ListBox through a 400 by 300 Board holding a 361 by 120 list with three columns, a
 * heading and 16-pixel rows. Filled builds a shown board whose cells carry known text, so tests
 * can check cell contents, geometry and painting against fixed values. ClickAt sends real mouse
 * clicks to the list's widget. The tests cover bounds checks on rows and columns, how the columns
 * split the width inside the border, clipping of the per-cell background handler and what its
 * return value means for the selection, and which clicks change the selection and fire OnChange.
 */
#include "platform/controls/ListBox.h"
#include "platform/app/Window.h"
#include "platform/errors/Exceptions.h"
#include "platform/graphics/Graphics.h"
#include "platform/testing/TestApplication.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace platform;
using platform::testing::WindowScope;

namespace {

class Board final : public Window {
public:
    Board() : Window({.width = 400, .height = 300}) {}

    ListBox List{*this,
                 {.left = 20, .top = 17, .width = 361, .height = 120},
                 {.columnCount = 3, .hasHeading = true, .defaultRowHeight = 16}};
};

class ListBoxTest : public ::testing::Test {
protected:
    // A board with rows "r0".."r(n-1)", each with cells "r<i>c1" and "r<i>c2".
    Ref<Board> Filled(int rows) {
        auto board = New<Board>();
        board->Show();
        for (int i = 0; i < rows; ++i) {
            board->List.AddRow(QStringLiteral("r%1").arg(i));
            board->List.SetCell(i, 1, QStringLiteral("r%1c1").arg(i));
            board->List.SetCell(i, 2, QStringLiteral("r%1c2").arg(i));
        }
        return board;
    }

    static void ClickAt(ListBox& list, int x, int y) {
        QTest::mouseClick(list.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    }

    WindowScope scope;
};

} // namespace

TEST_F(ListBoxTest, RowsKeepTheirCellsAndBadIndexesRaise) {
    auto board = Filled(3);
    EXPECT_EQ(board->List.ListCount(), 3);
    board->List.AddRow(QStringLiteral("last"));
    // AddRow puts its text in column 0 and leaves the other cells empty, as row 3 shows.
    EXPECT_EQ(board->List.Cell(3, 0), "last");
    EXPECT_EQ(board->List.Cell(3, 1), "");
    EXPECT_EQ(board->List.Cell(1, 2), "r1c2");

    // Each pair is one step past a bound: rows -1 and 4 with four rows present, and columns 3 and
    // -1 with three columns.
    const std::vector<std::pair<int, int>> bad = {{-1, 0}, {4, 0}, {0, 3}, {0, -1}};
    for (const auto& [row, column] : bad) {
        EXPECT_THROW(board->List.Cell(row, column), OutOfBoundsException) << row << "," << column;
        EXPECT_THROW(board->List.SetCell(row, column, "x"), OutOfBoundsException)
            << row << "," << column;
    }
    // Headings have the same three columns, so heading 3 is out of range too.
    EXPECT_THROW(board->List.SetHeading(3, "x"), OutOfBoundsException);

    // A row is selected first so the test shows that deleting every row also resets the selection
    // to -1.
    board->List.SetListIndex(2);
    board->List.DeleteAllRows();
    EXPECT_EQ(board->List.ListCount(), 0);
    EXPECT_EQ(board->List.ListIndex(), -1);
    EXPECT_THROW(board->List.Cell(0, 0), OutOfBoundsException);
}

TEST_F(ListBoxTest, ColumnsShareTheWidthInsideTheBorder) {
    auto board = Filled(1);
    // Column 0 starts at x = 1, just inside a one-pixel border on each side, which is why the
    // columns together fill 361 - 2 = 359 pixels.
    int next = board->List.ColumnLeft(0);
    EXPECT_EQ(next, 1);
    int total = 0;
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(board->List.ColumnLeft(c), next) << "columns touch";
        // 359 split three ways is 119 with 2 pixels left over, so each column is 119 or 120 wide.
        EXPECT_GE(board->List.ColumnWidth(c), 119);
        EXPECT_LE(board->List.ColumnWidth(c), 120);
        next += board->List.ColumnWidth(c);
        total += board->List.ColumnWidth(c);
    }
    EXPECT_EQ(total, 361 - 2);
    EXPECT_EQ(board->List.RowTop(1) - board->List.RowTop(0), 16);
    // The first row starts below the heading, not under it.
    EXPECT_GT(board->List.RowTop(0), board->List.HeadingHeight());
}

TEST_F(ListBoxTest, EveryShownCellGetsItsBackgroundPaintedInsideItsOwnBounds) {
    auto board = Filled(4);
    std::vector<std::tuple<int, int, int, int>> calls; // row, column, width, height
    // The handler records the size of the Graphics it is given, then fills far past its edges.
    // Returning true claims the whole cell, the selected row included.
    board->List.OnCellBackgroundPaint = [&](Graphics& g, int row, int column) {
        calls.emplace_back(row, column, g.Width(), g.Height());
        g.SetForeColor(QColor(200, 0, 0));
        g.FillRect(-50, -50, 1000, 1000); // far past the cell: must be clipped
        return true;
    };
    board->List.SetListIndex(1);
    // grab() renders the widget immediately, and that rendering is what calls the handler.
    const QImage shot = board->List.Widget()->grab().toImage();

    // 4 rows times 3 columns gives 12 calls; the heading and the empty area below the last row get
    // none.
    ASSERT_EQ(calls.size(), 12u);
    for (const auto& [row, column, width, height] : calls) {
        EXPECT_EQ(width, board->List.ColumnWidth(column));
        EXPECT_EQ(height, 16);
    }
    const QRgb red = qRgb(200, 0, 0);
    // Inside every cell, the selected row included (the handler said it painted everything).
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(shot.pixel(board->List.ColumnLeft(column) + 1, board->List.RowTop(row) + 1),
                      red)
                << row << "," << column;
    // Not the heading, not below the last row.
    EXPECT_NE(shot.pixel(5, board->List.HeadingHeight() / 2), red);
    // RowTop(4) is where a fifth row would start, so this pixel lies just below the filled rows.
    EXPECT_NE(shot.pixel(5, board->List.RowTop(4) + 2), red);
}

TEST_F(ListBoxTest, AHandlerReturningFalseLeavesTheSelectionHighlightToTheList) {
    auto board = Filled(3);
    board->List.OnCellBackgroundPaint = [](Graphics& g, int, int) {
        g.SetForeColor(QColor(0, 200, 0));
        g.FillRect(0, 0, g.Width(), g.Height());
        // Returning false lets the list draw its own selection highlight over the handler's fill,
        // so only the selected row 1 loses the green.
        return false;
    };
    board->List.SetListIndex(1);
    const QImage shot = board->List.Widget()->grab().toImage();
    const int x = board->List.ColumnLeft(1) + 1;
    EXPECT_EQ(shot.pixel(x, board->List.RowTop(0) + 1), qRgb(0, 200, 0));
    EXPECT_NE(shot.pixel(x, board->List.RowTop(1) + 1), qRgb(0, 200, 0));
    EXPECT_EQ(shot.pixel(x, board->List.RowTop(2) + 1), qRgb(0, 200, 0));
}

TEST_F(ListBoxTest, ClicksSelectRowsAndHeadingsSortNothing) {
    auto board = Filled(5);
    int changes = 0;
    board->List.OnChange = [&] { ++changes; };
    struct Case {
        int y;
        int selected;
        int changes;
    };
    // Three pixels into row 2, clear of its top edge.
    const int row2 = board->List.RowTop(2) + 3;
    // The cases run in order and selected and changes are running totals. A repeat click on the
    // selected row and a click on a heading leave the count at 1. Clicking below the fifth row
    // drops the selection from 0 to -1, which counts as the third change.
    const Case cases[] = {
        {row2, 2, 1},                            // a row
        {row2, 2, 1},                            // the same row again: no change
        {board->List.HeadingHeight() / 2, 2, 1}, // a heading: nothing
        {board->List.RowTop(0) + 1, 0, 2},       // the first row
        {board->List.RowTop(5) + 3, -1, 3},      // below the rows: none
    };
    for (const Case& c : cases) {
        ClickAt(board->List, 30, c.y);
        EXPECT_EQ(board->List.ListIndex(), c.selected) << c.y;
        EXPECT_EQ(changes, c.changes) << c.y;
    }
    // Heading clicks must not have sorted anything: column 0 still reads r0 to r4 in order.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(board->List.Cell(i, 0), QStringLiteral("r%1").arg(i)) << "order kept";
}
