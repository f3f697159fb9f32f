// What StartExportButton does, without the window: asks for a path, runs the export and tells
// the user how it went. The window only shows the form and closes when told to.
#pragma once

#include <string>

class Dialogs;
class ExportProgress;
class ProductListAccess;

class ExportAction {
public:
    enum class Outcome { StayOpen, Close };

    ExportAction(const ProductListAccess& list, Dialogs& dialogs, ExportProgress& progress);

    Outcome startExport();

    static std::string initialFileName(); // a file name, so UTF-8 like every path: "Orvanto商品报表.xls"
    static std::string sheetName();       // GBK "Orvanto软件"

private:
    void tell(const char* utf8Text);

    const ProductListAccess& list_;
    Dialogs& dialogs_;
    ExportProgress& progress_;
};
