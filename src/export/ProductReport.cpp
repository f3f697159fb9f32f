// The summary row is merged over the six product columns and shaded, like a footer of the table.
#include "ProductReport.h"

#include "Conversions.h"
#include "Gbk.h"
#include "ProductField.h"
#include "ProductListAccess.h"
#include "ReportGrid.h"

std::string ReportSummaryText(int64_t products, int64_t totalStock)
{
    return gbk("报表商品共计：  ") + IntegerToText(products) + gbk("  种 ，总计：  ")
        + IntegerToText(totalStock) + gbk("  件");
}

void BuildProductReport(const ProductListAccess& list, ReportGrid& grid)
{
    const int n = list.rowCount();
    const int m = list.columnCount();

    // Nothing of an earlier, longer report (a merged or shaded row) may land on a product row.
    // The margins are settings of the grid, edited in the preview, and outlive a report; the
    // report itself sets only the header band and the gap below it.
    const ReportGrid::PrintMargins margins = grid.printMargins();
    grid = ReportGrid();
    grid.setPrintMargins(margins);
    grid.setPrintTitle({gbk("商品资料详细报表"), gbk("微软雅黑"), 26, false, TitleAlignment::Centre});
    // The size comes before the heading, so a list wider than the grid keeps all its titles.
    grid.setColumnCount(m);
    grid.setRowCount(n + 2);
    for (int i = 0; i < m; ++i)
        grid.setCellText(0, i, list.columnTitle(i));
    for (int r = 0; r < n; ++r)
        for (int k = 0; k < m; ++k)
            grid.setCellText(r + 1, k, list.cellText(r, k));
    for (int k = 0; k < m; ++k)
        grid.setColumnWidth(k, ReportGrid::kWidth / m);

    // Summed wide, so a total beyond 32 bits is printed as it is rather than wrapped.
    int64_t totalStock = 0;
    for (int r = 0; r < n; ++r)
        totalStock += TextToInteger(list.cellText(r, listColumn(StockField)));

    grid.mergeCells({n + 1, 0, n + 1, 5});
    grid.setCellText(n + 1, 0, ReportSummaryText(n, totalStock));
    grid.setBackgroundColour({n + 1, 0, n + 1, 6}, Colour{0xF0, 0xF0, 0xF0});
    grid.setFontHeight({1, 0, n + 3, m}, 14);
    grid.setPrintMargin(PrintMargin::HeaderGap, 60);
    grid.setPrintMargin(PrintMargin::HeaderBand, 80);
}
