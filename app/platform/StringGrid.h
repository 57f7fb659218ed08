#pragma once

#include <QString>
#include <QTableWidget>

namespace Platform {

// A grid of text cells addressed (column, row), whose first rows and columns may be fixed:
// drawn as headers, never selected, never current. Every cell is a real cell, the fixed ones
// included, so a grid of one row is a grid of its header row alone. The cells are read-only;
// a thin strip above the grid lets the user widen its columns.
class StringGrid : public QTableWidget {
    Q_OBJECT

public:
    // Five columns and five rows, one of each fixed, columns 64 pixels wide: a fresh grid.
    explicit StringGrid(QWidget* parent = nullptr);
    ~StringGrid() override;

    // Cells of removed rows and columns are gone; added ones are empty.
    void SetRowCount(int count);
    int RowCount() const { return rowCount(); }
    void SetColCount(int count);
    int ColCount() const { return columnCount(); }
    // At least one row and one column stay free of the fixed part, as far as the grid has them.
    void SetFixedRows(int count);
    int FixedRows() const { return Fixed.Rows; }
    void SetFixedCols(int count);
    int FixedCols() const { return Fixed.Cols; }

    // Columns added later take the default width.
    void SetDefaultColWidth(int width);
    void SetColWidth(int column, int width);
    int ColWidth(int column) const { return columnWidth(column); }

    // A cell outside the grid reads "" and takes nothing.
    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);
    // Every cell empty; the sizes stay.
    void ClearCells();

    // The current row, counted from 0 with the fixed rows; the first free row at creation.
    int Row() const;
    // A fixed row or one past the end is not taken.
    void SetRow(int row);

    // Selecting a range of cells with the mouse or the keyboard.
    void SetRangeSelect(bool allowed);

private:
    struct FixedPart {
        int Rows = 0;
        int Cols = 0;
    };
    void StyleCells();
    void StyleCell(int column, int row);
    bool IsFixed(int column, int row) const;
    // Keeps the current cell out of the fixed part.
    void KeepCurrentFree();

    FixedPart Fixed;
    bool Adjusting = false;
};

}  // namespace Platform
