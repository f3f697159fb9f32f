// The export form: a note, the start button and the progress bar. ExportAction decides what
// a click does; the form only closes when the action says the run is over.
#pragma once

#include "ExportAction.h"
#include "ExportListToWorkbook.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class ExportWindow : public QDialog, private ExportProgress {
    Q_OBJECT

public:
    ExportWindow(const ProductListAccess& list, Dialogs& dialogs, QWidget* parent = nullptr);

private:
    void startExportClicked();
    void setMaximum(int maximum) override;
    void setPosition(int position) override;

    QLabel* noteLabel_;
    QPushButton* startButton_;
    QProgressBar* progressBar_;
    ExportAction action_;
};
