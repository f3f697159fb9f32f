// Paints a ReportGrid onto any paged device (printer, preview, PDF): the title in the header
// band of every page, the table scaled so that it fills the paper width between the side
// margins, the heading row repeated on each page, rows never split across pages.
#pragma once

#include <vector>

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

private:
    double millimetresPerUnit(double paperWidthMm) const;
    double marginUnits(int kind, double mmPerUnit) const;
    void paintPage(QPainter& painter, double paperWidthMm, PageRows rows) const;
    void paintRow(QPainter& painter, int row, double left, double top) const;

    const ReportGrid& m_grid;
};
