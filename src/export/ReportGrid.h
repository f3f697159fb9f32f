// A printable table held as plain data: cell texts, sizes, merged ranges, colours, font heights,
// a page title and the page margins. Ranges are cut to the grid; nothing outside it is kept.
// Texts are GBK; sizes are in screen pixels, margins in tenths of a millimetre.
#pragma once

#include "Colour.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct GridRange {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    bool contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    bool operator==(const GridRange&) const = default;
};

enum class TitleAlignment { Left = 1, Centre = 2, Right = 3 };

struct PrintTitle {
    std::string text;
    std::string fontFace;
    int height = 0;
    bool bold = false;
    TitleAlignment alignment = TitleAlignment::Centre;
};

enum class PrintMargin { Left = 1, Right, Top, Bottom, HeaderBand, FooterBand, HeaderGap };

class ReportGrid {
public:
    static constexpr int kWidth = 500;            // what column widths are worked out from
    static constexpr int kDefaultRowHeight = 24;
    static constexpr int kDefaultColumnWidth = 60;
    static constexpr int kDefaultFontHeight = 12;
    static constexpr int kSmallestFontHeight = 8; // a text too wide for its cell shrinks to this at most
    static constexpr int kHeadingRows = 1;
    static constexpr Colour kWhite = kWhiteColour;
    static constexpr Colour kGridLineColour{0xC0, 0xC0, 0xC0};

    ReportGrid(); // 5 x 6, as the grid starts out

    void setPrintTitle(const PrintTitle& title) { title_ = title; }
    const PrintTitle& printTitle() const { return title_; }

    // Both keep the cells that stay inside and give every row and column its default size.
    void setRowCount(int rows);
    void setColumnCount(int columns);
    int rowCount() const { return rows_; }
    int columnCount() const { return columns_; }

    void setCellText(int row, int column, const std::string& text); // ignored outside the grid
    std::string cellText(int row, int column) const;

    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    int rowHeight(int row) const;
    int totalWidth() const;

    // A range that does not start inside the grid is refused; one that runs past it is cut.
    bool mergeCells(GridRange range);
    const std::vector<GridRange>& merges() const { return merges_; }
    std::optional<GridRange> mergeAt(int row, int column) const;

    void setBackgroundColour(GridRange range, Colour colour);
    Colour backgroundColour(int row, int column) const;
    void setFontHeight(GridRange range, int height);
    int fontHeight(int row, int column) const;

    void setPrintMargin(PrintMargin kind, int tenthsOfMillimetre);
    int printMargin(PrintMargin kind) const;

    // All seven at once, in PrintMargin order (left first, header gap last).
    using PrintMargins = std::array<int, 7>;
    void setPrintMargins(const PrintMargins& margins);
    PrintMargins printMargins() const;

private:
    struct Cell {
        std::string text;
        Colour background = kWhite;
        int fontHeight = kDefaultFontHeight;
    };

    void resize(int rows, int columns);
    bool inside(int row, int column) const;
    std::optional<GridRange> clipped(GridRange range) const;
    const Cell* cell(int row, int column) const;

    PrintTitle title_;
    int rows_ = 0;
    int columns_ = 0;
    std::vector<Cell> cells_; // row-major
    std::vector<int> columnWidths_;
    std::vector<int> rowHeights_;
    std::vector<GridRange> merges_;
    int margins_[7] = {40, 40, 20, 20, 60, 60, 20};
};
