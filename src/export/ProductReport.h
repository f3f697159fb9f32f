// The printed product report: what the list shows now, with a summary row of the number of
// products and the total stock. Reads the list only; the grid is laid out anew on every call.
#pragma once

#include <cstdint>
#include <string>

class ProductListAccess;
class ReportGrid;

// GBK "报表商品共计：  N  种 ，总计：  S  件".
std::string ReportSummaryText(int64_t products, int64_t totalStock);

void BuildProductReport(const ProductListAccess& list, ReportGrid& grid);
