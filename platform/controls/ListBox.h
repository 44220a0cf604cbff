#pragma once

#include "platform/app/Control.h"
#include "platform/controls/TextFont.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPainter;

namespace platform {

class Graphics;

struct ListBoxStyle {
    int columnCount = 1;
    bool hasHeading = false;
    TextFont font{};
    int defaultRowHeight = 16;
    bool border = true;
};

// A list of rows in columns that share the width equally, with an optional heading row. It has
// no scroll bars: rows past the bottom edge are not shown. A click selects one row; headings do
// not sort.
class ListBox : public Control {
public:
    ListBox(Window& owner, const ControlLayout& layout, const ListBoxStyle& style = {});

    int ColumnCount() const { return mStyle.columnCount; }
    bool HasHeading() const { return mStyle.hasHeading; }
    int DefaultRowHeight() const { return mStyle.defaultRowHeight; }
    // A bad column raises OutOfBoundsException.
    QString Heading(int column) const;
    void SetHeading(int column, const QString& text);
    TextAlign ColumnAlignment(int column) const;
    void SetColumnAlignment(int column, TextAlign align);
    // Kept for the layout: 0 none, 1 ascending, -1 descending. The rows never reorder.
    int ColumnSortDirection(int column) const;
    void SetColumnSortDirection(int column, int direction);

    int ListCount() const { return static_cast<int>(mRows.size()); }
    // Appends a row whose first cell holds text.
    void AddRow(const QString& text);
    void DeleteAllRows();
    // A bad row or column raises OutOfBoundsException.
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);

    // The selected row, -1 for none.
    int ListIndex() const { return mListIndex; }
    void SetListIndex(int row);

    // The cell's place in the control: the content below the heading, split into equal columns.
    int ColumnLeft(int column) const;
    int ColumnWidth(int column) const;
    int HeadingHeight() const;
    int RowTop(int row) const;

    // Paints a cell's background, before its text, in the cell's own coordinates; true means it
    // painted everything, so that no selection highlight is drawn over it.
    std::function<bool(Graphics& g, int row, int column)> OnCellBackgroundPaint;
    // Raised when the selection changes.
    std::function<void()> OnChange;

protected:
    bool TakesClicks() const override { return true; }

private:
    friend class ListBoxWidget;
    void Paint(QPainter& painter);
    void Clicked(int x, int y);
    void CheckColumn(int column) const;
    void CheckRow(int row) const;

    ListBoxStyle mStyle;
    QStringList mHeadings;
    std::vector<TextAlign> mAlignments;
    std::vector<int> mSortDirections;
    std::vector<QStringList> mRows;
    int mListIndex = -1;
};

} // namespace platform
