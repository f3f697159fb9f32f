// The "销售图表" form: pieces and amount of the last days with sales as bars, one column per
// day; a click on a day's column opens the sales records on that day.
#pragma once

#include "SalesChartData.h"

#include <QDialog>
#include <QWidget>

#include <string>

class Dialogs;
class ShopStore;

// The chart itself. Every size comes from the font metrics, so it stays readable when scaled.
class SalesChartView : public QWidget {
    Q_OBJECT

public:
    explicit SalesChartView(std::vector<SalesChartData::Day> days, QWidget* parent = nullptr);

    int barCount() const { return int(days_.size()); }
    // The column of day i, in the view's coordinates: its two bars and the room above them.
    QRect barRect(int i) const;

    QSize minimumSizeHint() const override;

signals:
    void dayClicked(const std::string& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect plotRect() const;
    int dayAt(QPoint position) const;

    std::vector<SalesChartData::Day> days_;
    int32_t maxPieces_ = 0;
    float maxAmount_ = 0;
};

class SalesChartWindow : public QDialog {
    Q_OBJECT

public:
    // Reads the day files of runDirectory (UTF-8) once; clicked days open in the records window.
    SalesChartWindow(Dialogs& dialogs, std::string runDirectory, QWidget* parent = nullptr, ShopStore* shared = nullptr);

    // Returns when the window has closed.
    static void openModal(Dialogs& dialogs, const std::string& runDirectory, QWidget* parent, ShopStore* shared = nullptr);

private:
    void openDay(const std::string& name);

    Dialogs& dialogs_;
    std::string runDirectory_;
    ShopStore* shared_ = nullptr;
};
