// The "销售记录" form: the day list, the day's sales and totals, mirroring a SalesRecords.
#pragma once

#include <QDialog>

#include <string>

class Dialogs;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
class SalesRecords;

class SalesRecordsWindow : public QDialog {
    Q_OBJECT

public:
    SalesRecordsWindow(SalesRecords& records, QWidget* parent = nullptr);

    // Shows the day files of runDirectory (UTF-8); returns when the window has closed.
    static void openModal(Dialogs& dialogs, const std::string& runDirectory, QWidget* parent);

private:
    void dayChosen();
    void deleteDay();
    void refresh();

    SalesRecords& records_;
    QListWidget* dayFileBox_;
    QTreeWidget* daySalesList_;
    QPushButton* deleteDayButton_;
    QLabel* dayTotalLabel_;
    bool refreshing_ = false;
};
