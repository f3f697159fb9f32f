// Everything is drawn in grid units (the grid's screen pixels). The unit's size on paper is
// chosen so the table fills the paper width between the side margins; the margins themselves
// stay the millimetres they were set to.
#include "ReportRenderer.h"

#include "Gbk.h"
#include "ReportGrid.h"

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

constexpr double kCellPadding = 3.0;
constexpr double kGridLineWidth = 0.5;
constexpr double kScreenMillimetresPerUnit = 25.4 / 96; // a table without width keeps screen size

QColor colour(Colour c)
{
    return QColor(c.red, c.green, c.blue);
}

QFont cellFont(int height)
{
    QFont font(QStringLiteral(u"微软雅黑"));
    font.setPixelSize(std::max(height, 1));
    return font;
}

} // namespace

ReportRenderer::ReportRenderer(const ReportGrid& grid) : m_grid(grid) {}

double ReportRenderer::millimetresPerUnit(double paperWidthMm) const
{
    const double sides = (m_grid.printMargin(PrintMargin::Left) + m_grid.printMargin(PrintMargin::Right)) / 10.0;
    const int width = m_grid.totalWidth();
    if (width <= 0 || paperWidthMm <= sides)
        return kScreenMillimetresPerUnit;
    return (paperWidthMm - sides) / width;
}

double ReportRenderer::marginUnits(int kind, double mmPerUnit) const
{
    return m_grid.printMargin(static_cast<PrintMargin>(kind)) / 10.0 / mmPerUnit;
}

std::vector<ReportRenderer::PageRows> ReportRenderer::paginate(double paperWidthMm, double paperHeightMm) const
{
    const double unit = millimetresPerUnit(paperWidthMm);
    const int heading = std::min(ReportGrid::kHeadingRows, m_grid.rowCount());
    double top = marginUnits(int(PrintMargin::Top), unit) + marginUnits(int(PrintMargin::HeaderBand), unit)
        + marginUnits(int(PrintMargin::HeaderGap), unit);
    for (int r = 0; r < heading; ++r)
        top += m_grid.rowHeight(r);
    const double bottom = paperHeightMm / unit - marginUnits(int(PrintMargin::Bottom), unit)
        - marginUnits(int(PrintMargin::FooterBand), unit);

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
        pages.push_back({heading, heading - 1}); // the title and the heading alone
    return pages;
}

ReportRenderer::Result ReportRenderer::render(QPagedPaintDevice& device) const
{
    // Our own margins are drawn; where the device keeps some of its own, we paint around them.
    device.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&device))
        return Result::DeviceNotReady;

    const QPageLayout layout = device.pageLayout();
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    const QRectF paintable = layout.paintRect(QPageLayout::Millimeter);
    const double devicePerMm = device.width() / paintable.width();
    const double unit = millimetresPerUnit(paper.width());
    const std::vector<PageRows> pages = paginate(paper.width(), paper.height());

    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0 && !device.newPage()) {
            painter.end();
            return Result::FailedPartWay;
        }
        painter.resetTransform();
        painter.translate(-paintable.left() * devicePerMm, -paintable.top() * devicePerMm);
        painter.scale(devicePerMm * unit, devicePerMm * unit);
        paintPage(painter, paper.width(), pages[i]);
    }
    return painter.end() ? Result::Printed : Result::FailedPartWay;
}

void ReportRenderer::paintPage(QPainter& painter, double paperWidthMm, PageRows rows) const
{
    const double unit = millimetresPerUnit(paperWidthMm);
    const double left = marginUnits(int(PrintMargin::Left), unit);
    const double right = marginUnits(int(PrintMargin::Right), unit);
    const double bandTop = marginUnits(int(PrintMargin::Top), unit);
    const double bandHeight = marginUnits(int(PrintMargin::HeaderBand), unit);

    const PrintTitle& title = m_grid.printTitle();
    QFont titleFont(toQString(title.fontFace));
    titleFont.setPixelSize(std::max(title.height, 1));
    titleFont.setBold(title.bold);
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    const Qt::Alignment horizontal = title.alignment == TitleAlignment::Left ? Qt::AlignLeft
        : title.alignment == TitleAlignment::Right                           ? Qt::AlignRight
                                                                             : Qt::AlignHCenter;
    const QRectF band(left, bandTop, paperWidthMm / unit - left - right, bandHeight);
    painter.drawText(band, int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine | Qt::TextDontClip,
                     toQString(title.text));

    double y = bandTop + bandHeight + marginUnits(int(PrintMargin::HeaderGap), unit);
    for (int r = 0; r < std::min(ReportGrid::kHeadingRows, m_grid.rowCount()); ++r) {
        paintRow(painter, r, left, y);
        y += m_grid.rowHeight(r);
    }
    for (int r = rows.first; r <= rows.last; ++r) {
        paintRow(painter, r, left, y);
        y += m_grid.rowHeight(r);
    }
}

void ReportRenderer::paintRow(QPainter& painter, int row, double left, double top) const
{
    const bool heading = row < ReportGrid::kHeadingRows;
    double x = left;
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
        const Colour background = m_grid.backgroundColour(row, c);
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
