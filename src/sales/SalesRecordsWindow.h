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
class ShopStore;

class SalesRecordsWindow : public QDialog {
    Q_OBJECT

public:
    SalesRecordsWindow(SalesRecords& records, QWidget* parent = nullptr);

    // Shows the day files of runDirectory (UTF-8); returns when the window has closed.
    // With a listed `day` (e.g. 2016-05-01.jl) the window opens on that day instead of the oldest.
    static void openModal(Dialogs& dialogs, const std::string& runDirectory, QWidget* parent,
                          const std::string& day = std::string(), ShopStore* shared = nullptr);

    // Shows the named day as if chosen in the list; a day that is not listed shows the first one.
    void showDay(const std::string& day);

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
