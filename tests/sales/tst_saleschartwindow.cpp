// The chart form offscreen over real day files: one column per day with sales, and a click on a
// column opens the records form on that day.
#include "FakeDialogs.h"
#include "SalesChartWindow.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Builds one day-file line of five fields, each followed by the field mark, with a price of 25 and
// an amount of quantity times 25, ending in CRLF. For example, quantity 3 gives the fields c, p,
// 25, 3 and 75.
QByteArray sale(int quantity)
{
    QByteArray out;
    for (const QByteArray& field : {QByteArray("c"), QByteArray("p"), QByteArray("25"), QByteArray::number(quantity),
                                    QByteArray::number(quantity * 25)})
        out += field + "qwerdesfd";
    return out + "\r\n";
}

// Day i counted from 2016-03-01 in yyyy-MM-dd form. Names therefore sort in date order, and the
// chart's order and the records list can be matched against them.
QString dayName(int i)
{
    return QDate(2016, 3, 1).addDays(i).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".jl");
}

} // namespace

class TestSalesChartWindow : public QObject {
    Q_OBJECT

private slots:
    void clickingAColumnOpensThatDay_data()
    {
        QTest::addColumn<int>("dayCount");
        QTest::addColumn<int>("clicked"); // index among the shown columns
        QTest::addColumn<double>("scale");
        // The forty-day rows go past the chart's 30-column limit, so the first and last shown
        // columns are not the first and last files. The doubled font checks that the bars still
        // fit and do not overlap.
        QTest::newRow("three days, the middle one") << 3 << 1 << 1.0;
        QTest::newRow("forty days, the last shown") << 40 << 29 << 1.0;
        QTest::newRow("forty days, the first shown") << 40 << 0 << 1.0;
        QTest::newRow("twice the font") << 12 << 5 << 2.0;
    }
    void clickingAColumnOpensThatDay()
    {
        QFETCH(int, dayCount);
        QFETCH(int, clicked);
        QFETCH(double, scale);
        QTemporaryDir dir;
        for (int i = 0; i < dayCount; ++i) {
            QFile file(dir.filePath(dayName(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(sale(i + 1));
        }
        FakeDialogs dialogs;
        SalesChartWindow window(dialogs, dir.path().toStdString());
        QFont font = window.font();
        font.setPointSizeF(font.pointSizeF() * scale);
        window.setFont(font);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("销售图表"));

        auto* chart = window.findChild<SalesChartView*>(QStringLiteral("SalesChart"));
        QVERIFY(chart);
        // The chart shows at most the 30 newest days. With 40 days, column 0 is day 10, so the
        // expected file is dayName(dayCount - shown + clicked).
        const int shown = std::min(dayCount, 30);
        QCOMPARE(chart->barCount(), shown);
        // Every bar must be non-empty, lie inside the view and start to the right of the previous
        // bar, so a click at its centre can only hit that bar.
        for (int i = 0; i < shown; ++i) {
            QVERIFY(!chart->barRect(i).isEmpty());
            QVERIFY(chart->rect().contains(chart->barRect(i)));
            if (i > 0)
                QVERIFY(chart->barRect(i).left() > chart->barRect(i - 1).right());
        }

        QString openedWindow;
        QString openedDay;
        // The click opens a modal dialog whose own event loop keeps mouseClick from returning.
        // This timer fires inside that loop, records the dialog's object name and its selected
        // day, then rejects the dialog so the click returns. Without the reject the test would
        // hang.
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            openedWindow = modal->objectName();
            if (auto* days = modal->findChild<QListWidget*>(QStringLiteral("DayFileBox")))
                openedDay = days->selectedItems().isEmpty() ? QString() : days->selectedItems().front()->text();
            qobject_cast<QDialog*>(modal)->reject();
        });
        watch.start();
        QTest::mouseClick(chart, Qt::LeftButton, {}, chart->barRect(clicked).center());
        watch.stop();

        QCOMPARE(openedWindow, QStringLiteral("SalesRecordsWindow"));
        // For example, forty days with column 29 clicked give dayName(39), the newest file.
        QCOMPARE(openedDay, dayName(dayCount - shown + clicked));
    }

    void noDaysNoColumns()
    {
        QTemporaryDir dir;
        FakeDialogs dialogs;
        SalesChartWindow window(dialogs, dir.path().toStdString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* chart = window.findChild<SalesChartView*>(QStringLiteral("SalesChart"));
        QVERIFY(chart);
        QCOMPARE(chart->barCount(), 0);
        QTest::mouseClick(chart, Qt::LeftButton, {}, chart->rect().center()); // opens nothing, returns
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestSalesChartWindow)
#include "tst_saleschartwindow.moc"
