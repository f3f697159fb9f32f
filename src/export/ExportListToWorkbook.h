// One export run: the list's titles and shown texts, as they are at this moment, into a new
// workbook. The run succeeds or fails as a whole and never touches the list or the table.
#pragma once

#include "ExportProgress.h"

#include <string>

class ProductListAccess;

// workbookPath is a file-system path; sheetName is GBK. True when the workbook was written.
bool ExportListToWorkbook(const ProductListAccess& list, const std::string& workbookPath,
                          const std::string& sheetName, ExportProgress& progress);
