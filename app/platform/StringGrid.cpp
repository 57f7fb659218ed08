/*
 * Turns a QTableWidget into a read-only text grid that is addressed by column and then row and
 * keeps its leading rows and columns as headers. Fixed holds how many of them are headers; the
 * setters clamp it, and StyleCell derives a cell's flags and background from it. After a change of
 * size or of the fixed part, KeepCurrentFree moves the current cell out of the headers. The same
 * method answers currentCellChanged, so moves made by mouse or keyboard pass through it too.
 */
#include "app/platform/StringGrid.h"

#include <algorithm>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>

namespace Platform {
namespace {

constexpr int DefaultCount = 5;
constexpr int DefaultColWidth = 64;
constexpr int DefaultRowHeight = 24;
// High enough to grab with the mouse, too low for any text.
constexpr int SizingStripHeight = 6;

}  // namespace

StringGrid::StringGrid(QWidget* parent) : QTableWidget(DefaultCount, DefaultCount, parent)
{
    // Set before StyleCells and KeepCurrentFree run below, since both read it.
    Fixed = {1, 1};
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // The hidden header still sets the row heights.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    // The style's minimum would override a row height given from the font.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultSectionSize(DefaultColWidth);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setFixedHeight(SizingStripHeight);
    horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, DefaultColWidth);
    StyleCells();
    connect(this, &QTableWidget::currentCellChanged, this, [this] { KeepCurrentFree(); });
    KeepCurrentFree();
}

StringGrid::~StringGrid() = default;

void StringGrid::SetRowCount(int count)
{
    const int old = rowCount();
    setRowCount(std::max(count, 0));
    // Clamps the fixed rows again to the new height: with 3 fixed rows, a cut to 2 rows leaves 1
    // fixed.
    SetFixedRows(Fixed.Rows);
    for (int r = old; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            StyleCell(c, r);
    KeepCurrentFree();
}

void StringGrid::SetColCount(int count)
{
    const int old = columnCount();
    setColumnCount(std::max(count, 0));
    SetFixedCols(Fixed.Cols);
    for (int c = old; c < columnCount(); ++c)
        for (int r = 0; r < rowCount(); ++r)
            StyleCell(c, r);
    KeepCurrentFree();
}

void StringGrid::SetFixedRows(int count)
{
    // The inner max keeps the upper bound at 0 for an empty grid, as std::clamp needs its bounds
    // in order. With 5 rows, a count of 9 becomes 4.
    const int fixed = std::clamp(count, 0, std::max(rowCount() - 1, 0));
    if (fixed == Fixed.Rows)
        return;
    Fixed.Rows = fixed;
    StyleCells();
    KeepCurrentFree();
}

void StringGrid::SetFixedCols(int count)
{
    const int fixed = std::clamp(count, 0, std::max(columnCount() - 1, 0));
    if (fixed == Fixed.Cols)
        return;
    Fixed.Cols = fixed;
    StyleCells();
    KeepCurrentFree();
}

void StringGrid::SetDefaultColWidth(int width)
{
    // The default reaches later columns, the loop the present ones, including those the user has
    // resized.
    horizontalHeader()->setDefaultSectionSize(width);
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, width);
}

void StringGrid::SetColWidth(int column, int width)
{
    if (column >= 0 && column < columnCount())
        setColumnWidth(column, width);
}

QString StringGrid::Cell(int column, int row) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell != nullptr ? cell->text() : QString();
}

void StringGrid::SetCell(int column, int row, const QString& text)
{
    if (column < 0 || row < 0 || column >= columnCount() || row >= rowCount())
        return;
    // Creates the item if the cell has none, so the next line can use it unchecked.
    StyleCell(column, row);
    item(row, column)->setText(text);
}

void StringGrid::ClearCells()
{
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* cell = item(r, c))
                cell->setText(QString());
}

int StringGrid::Row() const
{
    return currentRow();
}

void StringGrid::SetRow(int row)
{
    if (row < Fixed.Rows || row >= rowCount())
        return;
    // With no current cell currentColumn() is -1, so the max picks the first free column.
    setCurrentCell(row, std::max(currentColumn(), Fixed.Cols));
}

void StringGrid::SetRangeSelect(bool allowed)
{
    setSelectionMode(allowed ? QAbstractItemView::ContiguousSelection
                             : QAbstractItemView::SingleSelection);
}

bool StringGrid::IsFixed(int column, int row) const
{
    return row < Fixed.Rows || column < Fixed.Cols;
}

void StringGrid::StyleCells()
{
    for (int c = 0; c < columnCount(); ++c) {
        // The strip above shows no column numbers.
        if (horizontalHeaderItem(c) == nullptr)
            setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
        for (int r = 0; r < rowCount(); ++r)
            StyleCell(c, r);
    }
}

void StringGrid::StyleCell(int column, int row)
{
    QTableWidgetItem* cell = item(row, column);
    if (cell == nullptr) {
        cell = new QTableWidgetItem;
        // The table owns the item from here on.
        setItem(row, column, cell);
    }
    if (horizontalHeaderItem(column) == nullptr)
        setHorizontalHeaderItem(column, new QTableWidgetItem(QString()));
    if (IsFixed(column, row)) {
        cell->setFlags(Qt::ItemIsEnabled);
        cell->setBackground(palette().brush(QPalette::Button));
    } else {
        // Both branches set flags and background, so a cell that joins or leaves the fixed part is
        // fully restyled. Neither grants Qt::ItemIsEditable.
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        cell->setBackground(QBrush());
    }
}

void StringGrid::KeepCurrentFree()
{
    if (Adjusting || rowCount() == 0 || columnCount() == 0)
        return;
    // No current cell counts as the first free one; otherwise each coordinate moves to the nearest
    // free one. With one fixed row and column, column 3 of row 0 becomes column 3 of row 1.
    const int row = std::clamp(currentRow() < 0 ? Fixed.Rows : currentRow(), Fixed.Rows,
                               rowCount() - 1);
    const int column = std::clamp(currentColumn() < 0 ? Fixed.Cols : currentColumn(),
                                  Fixed.Cols, columnCount() - 1);
    if (row == currentRow() && column == currentColumn())
        return;
    // Made current without being selected, so a refilled grid shows no highlight the user
    // did not ask for.
    Adjusting = true;
    // This emits currentCellChanged, which calls back here; Adjusting ends that inner call at
    // once.
    selectionModel()->setCurrentIndex(model()->index(row, column), QItemSelectionModel::NoUpdate);
    Adjusting = false;
}

}  // namespace Platform
