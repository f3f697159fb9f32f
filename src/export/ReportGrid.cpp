// Cells live in one row-major vector; a resize copies the part that stays inside.
#include "ReportGrid.h"

#include <algorithm>
#include <numeric>

ReportGrid::ReportGrid()
{
    resize(5, 6);
}

void ReportGrid::resize(int rows, int columns)
{
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    std::vector<Cell> cells(static_cast<size_t>(rows) * columns);
    for (int r = 0; r < std::min(rows, m_rows); ++r)
        for (int c = 0; c < std::min(columns, m_columns); ++c)
            cells[static_cast<size_t>(r) * columns + c] = std::move(m_cells[static_cast<size_t>(r) * m_columns + c]);
    m_cells = std::move(cells);
    m_rows = rows;
    m_columns = columns;
    m_rowHeights.assign(rows, kDefaultRowHeight);
    m_columnWidths.assign(columns, kDefaultColumnWidth);
    std::erase_if(m_merges, [&](const GridRange& m) { return m.lastRow >= rows || m.lastColumn >= columns; });
}

void ReportGrid::setRowCount(int rows)
{
    resize(rows, m_columns);
}

void ReportGrid::setColumnCount(int columns)
{
    resize(m_rows, columns);
}

bool ReportGrid::inside(int row, int column) const
{
    return row >= 0 && row < m_rows && column >= 0 && column < m_columns;
}

const ReportGrid::Cell* ReportGrid::cell(int row, int column) const
{
    return inside(row, column) ? &m_cells[static_cast<size_t>(row) * m_columns + column] : nullptr;
}

void ReportGrid::setCellText(int row, int column, const std::string& text)
{
    if (inside(row, column))
        m_cells[static_cast<size_t>(row) * m_columns + column].text = text;
}

std::string ReportGrid::cellText(int row, int column) const
{
    const Cell* c = cell(row, column);
    return c ? c->text : std::string();
}

void ReportGrid::setColumnWidth(int column, int width)
{
    if (column >= 0 && column < m_columns)
        m_columnWidths[column] = std::max(width, 0);
}

int ReportGrid::columnWidth(int column) const
{
    return column >= 0 && column < m_columns ? m_columnWidths[column] : 0;
}

int ReportGrid::rowHeight(int row) const
{
    return row >= 0 && row < m_rows ? m_rowHeights[row] : 0;
}

int ReportGrid::totalWidth() const
{
    return std::accumulate(m_columnWidths.begin(), m_columnWidths.end(), 0);
}

std::optional<GridRange> ReportGrid::clipped(GridRange range) const
{
    if (!inside(range.firstRow, range.firstColumn) || range.lastRow < range.firstRow
        || range.lastColumn < range.firstColumn)
        return std::nullopt;
    range.lastRow = std::min(range.lastRow, m_rows - 1);
    range.lastColumn = std::min(range.lastColumn, m_columns - 1);
    return range;
}

bool ReportGrid::mergeCells(GridRange range)
{
    const std::optional<GridRange> cut = clipped(range);
    if (!cut)
        return false;
    // A cell belongs to one merged range at most; the newer range wins.
    std::erase_if(m_merges, [&](const GridRange& m) {
        return m.firstRow <= cut->lastRow && cut->firstRow <= m.lastRow
            && m.firstColumn <= cut->lastColumn && cut->firstColumn <= m.lastColumn;
    });
    m_merges.push_back(*cut);
    return true;
}

std::optional<GridRange> ReportGrid::mergeAt(int row, int column) const
{
    for (const GridRange& m : m_merges)
        if (m.contains(row, column))
            return m;
    return std::nullopt;
}

void ReportGrid::setBackgroundColour(GridRange range, Colour colour)
{
    if (const auto cut = clipped(range))
        for (int r = cut->firstRow; r <= cut->lastRow; ++r)
            for (int c = cut->firstColumn; c <= cut->lastColumn; ++c)
                m_cells[static_cast<size_t>(r) * m_columns + c].background = colour;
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
                m_cells[static_cast<size_t>(r) * m_columns + c].fontHeight = height;
}

int ReportGrid::fontHeight(int row, int column) const
{
    const Cell* c = cell(row, column);
    return c ? c->fontHeight : kDefaultFontHeight;
}

void ReportGrid::setPrintMargin(PrintMargin kind, int tenthsOfMillimetre)
{
    const int i = static_cast<int>(kind) - 1;
    if (i >= 0 && i < 7)
        m_margins[i] = std::max(tenthsOfMillimetre, 0);
}

int ReportGrid::printMargin(PrintMargin kind) const
{
    const int i = static_cast<int>(kind) - 1;
    return i >= 0 && i < 7 ? m_margins[i] : 0;
}

void ReportGrid::setPrintMargins(const PrintMargins& margins)
{
    for (int i = 0; i < 7; ++i)
        setPrintMargin(static_cast<PrintMargin>(i + 1), margins[i]);
}

ReportGrid::PrintMargins ReportGrid::printMargins() const
{
    PrintMargins margins{};
    for (int i = 0; i < 7; ++i)
        margins[i] = m_margins[i];
    return margins;
}
