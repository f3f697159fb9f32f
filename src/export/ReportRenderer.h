// Paints a ReportGrid onto any paged device (printer, preview, PDF): the title in the header
// band of every page, the table scaled so that it fills the paper width between the side
// margins, the heading row repeated on each page, rows never split across pages. A cell's text
// is never cut: one too wide for its cell is drawn smaller, down to a readable size, and only one
// still too wide wraps, its row growing to hold it.
#pragma once

#include <vector>

class CellMeasure;
class QPagedPaintDevice;
class QPainter;
class ReportGrid;

class ReportRenderer {
public:
    enum class Result { Printed, DeviceNotReady, FailedPartWay };

    explicit ReportRenderer(const ReportGrid& grid);

    Result render(QPagedPaintDevice& device) const;

    // The grid rows after the heading rows that go on each page, for paper of this size.
    struct PageRows { int first; int last; };
    std::vector<PageRows> paginate(double paperWidthMm, double paperHeightMm) const;

    // Each row's height on paper, in grid units: the grid's own, or more for a wrapped text.
    std::vector<double> rowHeights() const;

private:
    std::vector<PageRows> paginate(double paperWidthMm, double paperHeightMm, const std::vector<double>& height) const;
    std::vector<double> rowHeights(CellMeasure& measure) const;
    double millimetresPerUnit(double paperWidthMm) const;
    double marginUnits(int kind, double mmPerUnit) const;
    void paintPage(QPainter& painter, double paperWidthMm, PageRows rows, const std::vector<double>& heights,
                   CellMeasure& measure) const;
    void paintRow(QPainter& painter, int row, double left, double top, const std::vector<double>& heights,
                  CellMeasure& measure) const;

    const ReportGrid& grid_;
};
