// Paints a ReportGrid onto any paged device (printer, preview, PDF): the title in the header
// band of every page, the table scaled to the page width, the heading row repeated on each page.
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

    // The grid rows after the heading rows that go on each page, for a page this many
    // grid units high (the paper height in the scale where the table fits the paper width).
    struct PageRows { int first; int last; };
    std::vector<PageRows> paginate(double pageHeight) const;
    double pageWidth() const; // table width plus the side margins, in grid units

private:
    void paintPage(QPainter& painter, PageRows rows) const;
    void paintRow(QPainter& painter, int row, double top) const;

    const ReportGrid& m_grid;
};
