// One export run: the list's titles and shown texts, as they are at this moment, into a new
// workbook. The run succeeds or fails as a whole and never touches the list or the table.
#pragma once

#include <string>

class ProductListAccess;

// Where the run reports how far it got; the window's progress bar in the program.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual void setPosition(int position) = 0;
};

// workbookPath is a file-system path; sheetName is GBK. True when the workbook was written.
bool ExportListToWorkbook(const ProductListAccess& list, const std::string& workbookPath,
                          const std::string& sheetName, ExportProgress& progress);
