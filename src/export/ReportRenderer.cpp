// Everything is drawn in grid units (screen pixels of the grid); one scale maps the table plus
// its side margins onto the paper width, and margins in tenths of a millimetre are converted
// at the screen's 96 pixels per inch.
#include "ReportRenderer.h"

#include "Gbk.h"
#include "ReportGrid.h"

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCellPadding = 3.0;
constexpr double kGridLineWidth = 0.5;

double toUnits(int tenthsOfMillimetre)
{
    return tenthsOfMillimetre / 254.0 * 96.0;
}

QColor colour(uint32_t rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

QFont cellFont(int height)
{
    QFont font(QStringLiteral(u"微软雅黑"));
    font.setPixelSize(std::max(height, 1));
    return font;
}

} // namespace

ReportRenderer::ReportRenderer(const ReportGrid& grid) : m_grid(grid) {}

double ReportRenderer::pageWidth() const
{
    return m_grid.totalWidth() + toUnits(m_grid.printMargin(PrintMargin::Left))
        + toUnits(m_grid.printMargin(PrintMargin::Right));
}

std::vector<ReportRenderer::PageRows> ReportRenderer::paginate(double pageHeight) const
{
    const int heading = std::min(ReportGrid::kHeadingRows, m_grid.rowCount());
    double headingHeight = 0;
    for (int r = 0; r < heading; ++r)
        headingHeight += m_grid.rowHeight(r);
    const double top = toUnits(m_grid.printMargin(PrintMargin::Top))
        + toUnits(m_grid.printMargin(PrintMargin::HeaderBand))
        + toUnits(m_grid.printMargin(PrintMargin::HeaderGap)) + headingHeight;
    const double bottom = pageHeight - toUnits(m_grid.printMargin(PrintMargin::Bottom))
        - toUnits(m_grid.printMargin(PrintMargin::FooterBand));

    std::vector<PageRows> pages;
    int row = heading;
    while (row < m_grid.rowCount()) {
        // A page takes at least one row, even one taller than the room left.
        double y = top + m_grid.rowHeight(row);
        int last = row;
        while (last + 1 < m_grid.rowCount() && y + m_grid.rowHeight(last + 1) <= bottom)
            y += m_grid.rowHeight(++last);
        pages.push_back({row, last});
        row = last + 1;
    }
    if (pages.empty())
        pages.push_back({heading, heading - 1}); // a page with the title and heading only
    return pages;
}

ReportRenderer::Result ReportRenderer::render(QPagedPaintDevice& device) const
{
    // Our own margins are drawn; the device's would shift the scaled table off the paper.
    device.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&device))
        return Result::DeviceNotReady;

    const double scale = device.width() / pageWidth();
    const double pageHeight = device.height() / scale;
    const std::vector<PageRows> pages = paginate(pageHeight);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0 && !device.newPage()) {
            painter.end();
            return Result::FailedPartWay;
        }
        painter.resetTransform();
        painter.scale(scale, scale);
        paintPage(painter, pages[i]);
    }
    return painter.end() ? Result::Printed : Result::FailedPartWay;
}

void ReportRenderer::paintPage(QPainter& painter, PageRows rows) const
{
    const PrintTitle& title = m_grid.printTitle();
    const double left = toUnits(m_grid.printMargin(PrintMargin::Left));
    const double right = toUnits(m_grid.printMargin(PrintMargin::Right));
    const double bandTop = toUnits(m_grid.printMargin(PrintMargin::Top));
    const double bandHeight = toUnits(m_grid.printMargin(PrintMargin::HeaderBand));

    QFont titleFont(toQString(title.fontFace));
    titleFont.setPixelSize(std::max(title.height, 1));
    titleFont.setBold(title.bold);
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    Qt::Alignment align = Qt::AlignVCenter;
    align |= title.alignment == TitleAlignment::Left ? Qt::AlignLeft
        : title.alignment == TitleAlignment::Right  ? Qt::AlignRight
                                                    : Qt::AlignHCenter;
    const QRectF band(left, bandTop, pageWidth() - left - right, bandHeight);
    painter.drawText(band, int(align) | Qt::TextSingleLine | Qt::TextDontClip, toQString(title.text));

    double y = bandTop + bandHeight + toUnits(m_grid.printMargin(PrintMargin::HeaderGap));
    for (int r = 0; r < std::min(ReportGrid::kHeadingRows, m_grid.rowCount()); ++r) {
        paintRow(painter, r, y);
        y += m_grid.rowHeight(r);
    }
    for (int r = rows.first; r <= rows.last; ++r) {
        paintRow(painter, r, y);
        y += m_grid.rowHeight(r);
    }
}

void ReportRenderer::paintRow(QPainter& painter, int row, double top) const
{
    const bool heading = row < ReportGrid::kHeadingRows;
    double x = toUnits(m_grid.printMargin(PrintMargin::Left));
    for (int c = 0; c < m_grid.columnCount(); x += m_grid.columnWidth(c), ++c) {
        const std::optional<GridRange> merge = m_grid.mergeAt(row, c);
        if (merge && (merge->firstRow != row || merge->firstColumn != c))
            continue; // drawn with the range's first cell
        double width = m_grid.columnWidth(c);
        double height = m_grid.rowHeight(row);
        if (merge) {
            for (int k = c + 1; k <= merge->lastColumn; ++k)
                width += m_grid.columnWidth(k);
            for (int k = row + 1; k <= merge->lastRow; ++k)
                height += m_grid.rowHeight(k);
        }
        const QRectF cell(x, top, width, height);
        const uint32_t background = m_grid.backgroundColour(row, c);
        if (background != ReportGrid::kWhite)
            painter.fillRect(cell, colour(background));

        painter.save();
        painter.setClipRect(cell);
        painter.setFont(cellFont(m_grid.fontHeight(row, c)));
        painter.setPen(Qt::black);
        const Qt::Alignment align = Qt::AlignVCenter | (heading ? Qt::AlignHCenter : Qt::AlignLeft);
        painter.drawText(cell.adjusted(kCellPadding, 0, -kCellPadding, 0), int(align) | Qt::TextSingleLine,
                         toQString(m_grid.cellText(row, c)));
        painter.restore();

        painter.setPen(QPen(colour(ReportGrid::kGridLineColour), kGridLineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell);
    }
}
