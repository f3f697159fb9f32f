// PrintReportButton: lays the report out from the list and opens the print preview over it.
// The grid keeps the last report, and margins edited in the preview, until the next press lays
// it out anew. Printer failures are told through Dialogs.
#pragma once

#include "ReportGrid.h"
#include "ReportRenderer.h"

class Dialogs;
class ProductListAccess;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;

class ProductReportPreview {
public:
    ProductReportPreview(const ProductListAccess& list, Dialogs& dialogs, QWidget* parent);

    // Modal; returns when the preview is closed.
    void exec();

    const ReportGrid& grid() const { return grid_; }

    // Paints onto the printer and tells the user when the printer failed.
    void paint(QPrinter& printer);

private:
    // Names Qt's actions as the shop's preview calls them and adds margins, go-to-page and exit.
    void addButtons(QPrintPreviewDialog& preview);

    const ProductListAccess& list_;
    Dialogs& dialogs_;
    QWidget* parent_;
    ReportGrid grid_;
};
