// The list is copied first so the workbook shows one consistent moment of it.
#include "ExportListToWorkbook.h"

#include "ProductListAccess.h"
#include "XlsWorkbook.h"

bool ExportListToWorkbook(const ProductListAccess& list, const std::string& workbookPath,
                          const std::string& sheetName, ExportProgress& progress)
{
    TextTable table;
    const int columns = list.columnCount();
    const int rows = list.rowCount();
    for (int c = 0; c < columns; ++c)
        table.titles.push_back(list.columnTitle(c));
    table.rows.reserve(rows);
    // Each copied row holds exactly columnCount texts in column order, so the writer gets a
    // rectangular table.
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> texts;
        texts.reserve(columns);
        for (int c = 0; c < columns; ++c)
            texts.push_back(list.cellText(r, c));
        table.rows.push_back(std::move(texts));
    }

    // The maximum is set before writing starts, so every position reported through the callback is
    // read against the row count.
    progress.setMaximum(rows);
    return WriteXlsWorkbook(workbookPath, table, sheetName,
                            [&progress](int done) { progress.setPosition(done); });
}
