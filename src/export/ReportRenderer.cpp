// Everything is drawn in grid units (the grid's screen pixels). The unit's size on paper is
// chosen so the table fills the paper width between the side margins; the margins themselves
// stay the millimetres they were set to.
#include "ReportRenderer.h"

#include "Gbk.h"
#include "ReportGrid.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace {

constexpr double kCellPadding = 3.0;
constexpr double kGridLineWidth = 0.5;
// One 96-dpi screen pixel, 25.4 / 96 ≈ 0.265 mm, used when no fit-to-width scale can be worked
// out.
constexpr double kScreenMillimetresPerUnit = 25.4 / 96; // a table without width keeps screen size

QColor colour(Colour c)
{
    return QColor(c.red, c.green, c.blue);
}

// The same flags measure the wrapped height and draw the text, so the height reserved for a row
// matches what is drawn.
constexpr int kWrapFlags = Qt::TextWrapAnywhere; // prices and codes have no spaces to break at

QFont cellFont(int height)
{
    QFont font(QStringLiteral(u"微软雅黑"));
    // The height is at least 1 pixel, so a zero or negative height still gives a usable font; once
    // the painter is scaled, pixels are grid units.
    font.setPixelSize(std::max(height, 1));
    return font;
}

} // namespace

// Text widths by font height, kept for one rendering: a long report measures many cells. A
// text's width is first estimated as the sum of its characters' advances, each measured once;
// only a text whose estimate comes close to the room it has is measured whole.
class CellMeasure {
public:
    const QFontMetricsF& metrics(int height) { return font(height).metrics; }

    // Example: with room 50, an estimate of 47 fits without measuring the whole text, 53 does not
    // fit, and 49 falls inside the band, so the whole text is measured.
    bool fits(int height, const QString& text, double room)
    {
        Font& f = font(height);
        double estimate = 0;
        for (QChar c : text) {
            // Half of a surrogate pair has no advance of its own, so such a text is measured
            // whole.
            if (c.isSurrogate())
                return f.metrics.horizontalAdvance(text) <= room;
            auto it = f.advances.find(c.unicode());
            if (it == f.advances.end())
                it = f.advances.emplace(c.unicode(), f.metrics.horizontalAdvance(c)).first;
            estimate += it->second;
        }
        constexpr double kKerningBand = 2.0;
        if (estimate <= room - kKerningBand)
            return true;
        if (estimate > room + kKerningBand)
            return false;
        return f.metrics.horizontalAdvance(text) <= room;
    }

private:
    struct Font {
        QFontMetricsF metrics;
        std::unordered_map<char16_t, double> advances;
    };
    // Builds the metrics for each height once, on first use. References into std::map stay valid
    // after later inserts, so a Font& that was handed out remains usable.
    Font& font(int height)
    {
        auto it = fonts_.find(height);
        if (it == fonts_.end())
            it = fonts_.emplace(height, Font{QFontMetricsF(cellFont(height)), {}}).first;
        return it->second;
    }

    std::map<int, Font> fonts_;
};

namespace {

// How one text goes into a cell of this inner width: the largest font height up to the cell's
// own at which it fits on one line, or the smallest, wrapped, with the height it then needs.
struct FittedText {
    int fontHeight;
    bool wrapped;
    double neededHeight; // the cell height it takes, padding included
};

FittedText fitText(const QString& text, double innerWidth, int fontHeight, CellMeasure& measure)
{
    // The font never grows: a cell already set below 8 is tried only at its own height. Example: a
    // height of 14 tries 14 down to 8, then wraps at 8.
    const int smallest = std::min(fontHeight, ReportGrid::kSmallestFontHeight);
    for (int h = fontHeight; h >= smallest; --h)
        if (measure.fits(h, text, innerWidth))
            return {h, false, 0};
    // Lays the text out inside the cell width (at least 1) with nearly unlimited height; adding
    // the top and bottom padding and rounding up gives the height the cell needs.
    const QRectF lines = measure.metrics(smallest).boundingRect(QRectF(0, 0, std::max(innerWidth, 1.0), 1e6),
                                                        kWrapFlags, text);
    return {smallest, true, std::ceil(lines.height() + 2 * kCellPadding)};
}

} // namespace

ReportRenderer::ReportRenderer(const ReportGrid& grid) : grid_(grid) {}

double ReportRenderer::millimetresPerUnit(double paperWidthMm) const
{
    // Margins are stored in tenths of a millimetre.
    const double sides = (grid_.printMargin(PrintMargin::Left) + grid_.printMargin(PrintMargin::Right)) / 10.0;
    const int width = grid_.totalWidth();
    // With no column width, or side margins as wide as the paper, the screen scale is used.
    if (width <= 0 || paperWidthMm <= sides)
        return kScreenMillimetresPerUnit;
    // Example: 210 mm paper with 40 + 40 tenths of side margin leaves 202 mm; over a total width
    // of 500 that gives 0.404 mm per unit.
    return (paperWidthMm - sides) / width;
}

double ReportRenderer::marginUnits(int kind, double mmPerUnit) const
{
    // Example: 60 tenths is 6 mm, which is about 14.85 units at 0.404 mm per unit.
    return grid_.printMargin(static_cast<PrintMargin>(kind)) / 10.0 / mmPerUnit;
}

std::vector<ReportRenderer::PageRows> ReportRenderer::paginate(double paperWidthMm, double paperHeightMm) const
{
    // Measures with a CellMeasure of its own; render passes the heights it has already worked out
    // instead.
    return paginate(paperWidthMm, paperHeightMm, rowHeights());
}

std::vector<ReportRenderer::PageRows> ReportRenderer::paginate(double paperWidthMm, double paperHeightMm,
                                                               const std::vector<double>& height) const
{
    const double unit = millimetresPerUnit(paperWidthMm);
    // The heading rows are repeated at the top of every page; min covers grids with fewer rows
    // than the heading.
    const int heading = std::min(ReportGrid::kHeadingRows, grid_.rowCount());
    // The body starts below the top margin, the title band, the gap and the heading, in the same
    // order in which paintPage lays them out.
    double top = marginUnits(int(PrintMargin::Top), unit) + marginUnits(int(PrintMargin::HeaderBand), unit)
        + marginUnits(int(PrintMargin::HeaderGap), unit);
    for (int r = 0; r < heading; ++r)
        top += height[r];
    // The paper height converted to units, less the bottom margin and the footer band.
    const double bottom = paperHeightMm / unit - marginUnits(int(PrintMargin::Bottom), unit)
        - marginUnits(int(PrintMargin::FooterBand), unit);

    std::vector<PageRows> pages;
    int row = heading;
    while (row < grid_.rowCount()) {
        // A page takes at least one row, even one taller than the room left.
        double y = top + height[row];
        int last = row;
        // Fills the page greedily: rows are added while the next one still ends at or above the
        // bottom.
        while (last + 1 < grid_.rowCount() && y + height[last + 1] <= bottom)
            y += height[++last];
        pages.push_back({row, last});
        row = last + 1;
    }
    if (pages.empty())
        pages.push_back({heading, heading - 1}); // the title and the heading alone
    return pages;
}

ReportRenderer::Result ReportRenderer::render(QPagedPaintDevice& device) const
{
    // Our own margins are drawn; where the device keeps some of its own, we paint around them.
    device.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    // If the painter cannot begin, nothing is drawn.
    if (!painter.begin(&device))
        return Result::DeviceNotReady;

    const QPageLayout layout = device.pageLayout();
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    const QRectF paintable = layout.paintRect(QPageLayout::Millimeter);
    // Device pixels per millimetre, taken from the device width over the width of the paintable
    // area.
    const double devicePerMm = device.width() / paintable.width();
    const double unit = millimetresPerUnit(paper.width());
    CellMeasure measure;
    // The heights are worked out once and shared by pagination and painting, so page breaks match
    // what is drawn; the same cache serves both.
    const std::vector<double> heights = rowHeights(measure);
    const std::vector<PageRows> pages = paginate(paper.width(), paper.height(), heights);

    for (size_t i = 0; i < pages.size(); ++i) {
        // A new page is needed before every page but the first; if it fails, the painter is ended
        // and the run reports a part-way failure.
        if (i > 0 && !device.newPage()) {
            painter.end();
            return Result::FailedPartWay;
        }
        // The transform is rebuilt for each page: it moves the paper's origin to the device
        // origin, then scales so that one grid unit covers unit millimetres. Example: 0.404 mm per
        // unit at 47.2 device pixels per mm gives about 19 pixels per unit.
        painter.resetTransform();
        painter.translate(-paintable.left() * devicePerMm, -paintable.top() * devicePerMm);
        painter.scale(devicePerMm * unit, devicePerMm * unit);
        paintPage(painter, paper.width(), pages[i], heights, measure);
    }
    // A failing end also counts as a part-way failure.
    return painter.end() ? Result::Printed : Result::FailedPartWay;
}

std::vector<double> ReportRenderer::rowHeights() const
{
    CellMeasure measure;
    return rowHeights(measure);
}

std::vector<double> ReportRenderer::rowHeights(CellMeasure& measure) const
{
    // Starts from the grid's stored heights; only rows with wrapped texts grow.
    std::vector<double> heights(grid_.rowCount());
    for (int r = 0; r < grid_.rowCount(); ++r)
        heights[r] = grid_.rowHeight(r);
    for (int r = 0; r < grid_.rowCount(); ++r) {
        for (int c = 0; c < grid_.columnCount(); ++c) {
            const std::optional<GridRange> merge = grid_.mergeAt(r, c);
            // A merged range is measured once, at its first cell, across its full width.
            if (merge && (merge->firstRow != r || merge->firstColumn != c))
                continue;
            const std::string& text = grid_.cellText(r, c);
            if (text.empty())
                continue;
            const GridRange span = merge.value_or(GridRange{r, c, r, c});
            double width = 0;
            for (int k = span.firstColumn; k <= span.lastColumn; ++k)
                width += grid_.columnWidth(k);
            // The inner width is the span width less the padding on both sides.
            const FittedText fit = fitText(toQString(text), width - 2 * kCellPadding, grid_.fontHeight(r, c), measure);
            if (!fit.wrapped)
                continue;
            // A merged range grows in its last row.
            double spanHeight = 0;
            for (int k = span.firstRow; k <= span.lastRow; ++k)
                spanHeight += heights[k];
            // Example: a span of two 24-unit rows that needs 60 units gets 12 units added to its
            // last row.
            if (fit.neededHeight > spanHeight)
                heights[span.lastRow] += fit.neededHeight - spanHeight;
        }
    }
    return heights;
}

void ReportRenderer::paintPage(QPainter& painter, double paperWidthMm, PageRows rows,
                               const std::vector<double>& heights, CellMeasure& measure) const
{
    // Works out the same scale that render uses for this paper.
    const double unit = millimetresPerUnit(paperWidthMm);
    const double left = marginUnits(int(PrintMargin::Left), unit);
    const double right = marginUnits(int(PrintMargin::Right), unit);
    const double bandTop = marginUnits(int(PrintMargin::Top), unit);
    const double bandHeight = marginUnits(int(PrintMargin::HeaderBand), unit);

    const PrintTitle& title = grid_.printTitle();
    QFont titleFont(toQString(title.fontFace));
    titleFont.setPixelSize(std::max(title.height, 1));
    titleFont.setBold(title.bold);
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    const Qt::Alignment horizontal = title.alignment == TitleAlignment::Left ? Qt::AlignLeft
        : title.alignment == TitleAlignment::Right                           ? Qt::AlignRight
                                                                             : Qt::AlignHCenter;
    // The band runs between the side margins; TextDontClip lets a large title spill out of the
    // band rather than be cut off.
    const QRectF band(left, bandTop, paperWidthMm / unit - left - right, bandHeight);
    painter.drawText(band, int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine | Qt::TextDontClip,
                     toQString(title.text));

    // Below the title band and gap, the heading is drawn first, then the page's own rows.
    double y = bandTop + bandHeight + marginUnits(int(PrintMargin::HeaderGap), unit);
    for (int r = 0; r < std::min(ReportGrid::kHeadingRows, grid_.rowCount()); ++r) {
        paintRow(painter, r, left, y, heights, measure);
        y += heights[r];
    }
    for (int r = rows.first; r <= rows.last; ++r) {
        paintRow(painter, r, left, y, heights, measure);
        y += heights[r];
    }
}

void ReportRenderer::paintRow(QPainter& painter, int row, double left, double top,
                              const std::vector<double>& heights, CellMeasure& measure) const
{
    // Heading cells are centred; all other cells are left-aligned.
    const bool heading = row < ReportGrid::kHeadingRows;
    double x = left;
    // x moves on by every column's width, skipped merged ones included, so each drawn cell starts
    // at its own column.
    for (int c = 0; c < grid_.columnCount(); x += grid_.columnWidth(c), ++c) {
        const std::optional<GridRange> merge = grid_.mergeAt(row, c);
        if (merge && (merge->firstRow != row || merge->firstColumn != c))
            continue; // drawn with the range's first cell
        double width = grid_.columnWidth(c);
        double height = heights[row];
        // A merged cell covers the widths and heights of all its columns and rows.
        if (merge) {
            for (int k = c + 1; k <= merge->lastColumn; ++k)
                width += grid_.columnWidth(k);
            for (int k = row + 1; k <= merge->lastRow; ++k)
                height += heights[k];
        }
        const QRectF cell(x, top, width, height);
        const Colour background = grid_.backgroundColour(row, c);
        // White cells are not filled and leave the paper blank.
        if (background != ReportGrid::kWhite)
            painter.fillRect(cell, colour(background));

        const QString text = toQString(grid_.cellText(row, c));
        // Fitted the same way as in rowHeights, with the shared cache, so the font and wrapping
        // match the height reserved for the row.
        const FittedText fit = fitText(text, width - 2 * kCellPadding, grid_.fontHeight(row, c), measure);
        // Saved and restored, so the clip and font of one cell do not carry over to the next.
        painter.save();
        painter.setClipRect(cell);
        painter.setFont(cellFont(fit.fontHeight));
        painter.setPen(Qt::black);
        const Qt::Alignment align = Qt::AlignVCenter | (heading ? Qt::AlignHCenter : Qt::AlignLeft);
        painter.drawText(cell.adjusted(kCellPadding, 0, -kCellPadding, 0),
                         int(align) | (fit.wrapped ? kWrapFlags : Qt::TextSingleLine), text);
        painter.restore();

        // The border is drawn after restore, so it is not clipped and lies on the cell's edge.
        painter.setPen(QPen(colour(ReportGrid::kGridLineColour), kGridLineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell);
    }
}
