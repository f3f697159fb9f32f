// Cells live in one row-major vector; a resize copies the part that stays inside.
#include "ReportGrid.h"

#include <algorithm>
#include <numeric>

ReportGrid::ReportGrid()
{
    // Counts start at 0 x 0, so the first resize has nothing to copy and only creates 5 x 6
    // default cells.
    resize(5, 6);
}

void ReportGrid::resize(int rows, int columns)
{
    // Negative counts become zero, which gives an empty grid.
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    // Builds a new vector of default cells and moves in the block the two sizes share, with the
    // index recomputed for the new width. Example: going from 5 x 6 to 3 x 8 keeps rows 0 to 2 and
    // columns 0 to 5; columns 6 and 7 start empty.
    std::vector<Cell> cells(static_cast<size_t>(rows) * columns);
    for (int r = 0; r < std::min(rows, rows_); ++r)
        for (int c = 0; c < std::min(columns, columns_); ++c)
            cells[static_cast<size_t>(r) * columns + c] = std::move(cells_[static_cast<size_t>(r) * columns_ + c]);
    cells_ = std::move(cells);
    rows_ = rows;
    columns_ = columns;
    // Every row and column goes back to its default size on each resize, so widths must be set
    // after the counts.
    rowHeights_.assign(rows, kDefaultRowHeight);
    columnWidths_.assign(columns, kDefaultColumnWidth);
    // A merge that reaches past the new size is dropped whole rather than cut.
    std::erase_if(merges_, [&](const GridRange& m) { return m.lastRow >= rows || m.lastColumn >= columns; });
}

void ReportGrid::setRowCount(int rows)
{
    resize(rows, columns_);
}

void ReportGrid::setColumnCount(int columns)
{
    resize(rows_, columns);
}

bool ReportGrid::inside(int row, int column) const
{
    return row >= 0 && row < rows_ && column >= 0 && column < columns_;
}

const ReportGrid::Cell* ReportGrid::cell(int row, int column) const
{
    // Null outside the grid; callers then return their default values.
    return inside(row, column) ? &cells_[static_cast<size_t>(row) * columns_ + column] : nullptr;
}

void ReportGrid::setCellText(int row, int column, const std::string& text)
{
    if (inside(row, column))
        cells_[static_cast<size_t>(row) * columns_ + column].text = text;
}

std::string ReportGrid::cellText(int row, int column) const
{
    const Cell* c = cell(row, column);
    return c ? c->text : std::string();
}

void ReportGrid::setColumnWidth(int column, int width)
{
    // Ignored outside the grid; a negative width is stored as 0.
    if (column >= 0 && column < columns_)
        columnWidths_[column] = std::max(width, 0);
}

int ReportGrid::columnWidth(int column) const
{
    return column >= 0 && column < columns_ ? columnWidths_[column] : 0;
}

int ReportGrid::rowHeight(int row) const
{
    return row >= 0 && row < rows_ ? rowHeights_[row] : 0;
}

int ReportGrid::totalWidth() const
{
    return std::accumulate(columnWidths_.begin(), columnWidths_.end(), 0);
}

std::optional<GridRange> ReportGrid::clipped(GridRange range) const
{
    // The start must be inside the grid and the range must not be reversed; only the end is cut.
    // Example: on a 5 x 6 grid {4,0,6,9} becomes {4,0,4,5}, while {5,0,5,5} is refused.
    if (!inside(range.firstRow, range.firstColumn) || range.lastRow < range.firstRow
        || range.lastColumn < range.firstColumn)
        return std::nullopt;
    range.lastRow = std::min(range.lastRow, rows_ - 1);
    range.lastColumn = std::min(range.lastColumn, columns_ - 1);
    return range;
}

bool ReportGrid::mergeCells(GridRange range)
{
    const std::optional<GridRange> cut = clipped(range);
    if (!cut)
        return false;
    // A cell belongs to one merged range at most; the newer range wins.
    std::erase_if(merges_, [&](const GridRange& m) {
        // Two rectangles overlap when, on both axes, each one starts no later than the other ends.
        return m.firstRow <= cut->lastRow && cut->firstRow <= m.lastRow
            && m.firstColumn <= cut->lastColumn && cut->firstColumn <= m.lastColumn;
    });
    merges_.push_back(*cut);
    return true;
}

std::optional<GridRange> ReportGrid::mergeAt(int row, int column) const
{
    // Merges never overlap, so at most one of them matches and the first match is that one.
    for (const GridRange& m : merges_)
        if (m.contains(row, column))
            return m;
    return std::nullopt;
}

void ReportGrid::setBackgroundColour(GridRange range, Colour colour)
{
    // A range refused by clipped changes nothing.
    if (const auto cut = clipped(range))
        for (int r = cut->firstRow; r <= cut->lastRow; ++r)
            for (int c = cut->firstColumn; c <= cut->lastColumn; ++c)
                cells_[static_cast<size_t>(r) * columns_ + c].background = colour;
}

Colour ReportGrid::backgroundColour(int row, int column) const
{
    const Cell* c = cell(row, column);
    return c ? c->background : kWhite;
}

void ReportGrid::setFontHeight(GridRange range, int height)
{
    if (const auto cut = clipped(range))
        for (int r = cut->firstRow; r <= cut->lastRow; ++r)
            for (int c = cut->firstColumn; c <= cut->lastColumn; ++c)
                cells_[static_cast<size_t>(r) * columns_ + c].fontHeight = height;
}

int ReportGrid::fontHeight(int row, int column) const
{
    const Cell* c = cell(row, column);
    return c ? c->fontHeight : kDefaultFontHeight;
}

void ReportGrid::setPrintMargin(PrintMargin kind, int tenthsOfMillimetre)
{
    // PrintMargin starts at 1, so Left maps to index 0 and HeaderGap to 6; any other value is
    // ignored on write and read as 0.
    const int i = static_cast<int>(kind) - 1;
    if (i >= 0 && i < 7)
        margins_[i] = std::max(tenthsOfMillimetre, 0);
}

int ReportGrid::printMargin(PrintMargin kind) const
{
    const int i = static_cast<int>(kind) - 1;
    return i >= 0 && i < 7 ? margins_[i] : 0;
}

void ReportGrid::setPrintMargins(const PrintMargins& margins)
{
    // Goes through setPrintMargin, so negative values are stored as 0 here too.
    for (int i = 0; i < 7; ++i)
        setPrintMargin(static_cast<PrintMargin>(i + 1), margins[i]);
}

ReportGrid::PrintMargins ReportGrid::printMargins() const
{
    PrintMargins margins{};
    for (int i = 0; i < 7; ++i)
        margins[i] = margins_[i];
    return margins;
}
