// The export form: its controls, laid out apart and readable, and a click that either keeps it open (no path
// chosen) or closes it after a run, with the progress bar at the end of the list.
#include "ExportFixture.h"
#include "ExportWindow.h"
#include "FakeDialogs.h"
#include "LayoutChecks.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

class TestExportWindow : public QObject {
    Q_OBJECT

private slots:
    void controls();
    void staysOpenWithoutPath();
    void closesAfterRun();
};

void TestExportWindow::controls()
{
    ListFixture f;
    FakeDialogs dialogs;
    // The fixture is neither seeded nor filled, so the list is empty; only the controls are
    // examined and no export runs.
    ExportWindow window(f.list(), dialogs);

    QCOMPARE(window.objectName(), QStringLiteral("ExportWindow"));
    QCOMPARE(window.windowTitle(), QStringLiteral(u"导出EXCEL表格数据"));
    QCOMPARE(window.size(), QSize(426, 186));
    QVERIFY(window.isModal());

    auto* note = window.findChild<QLabel*>("ExportNoteLabel");
    auto* start = window.findChild<QPushButton*>("StartExportButton");
    auto* bar = window.findChild<QProgressBar*>("ExportProgressBar");
    QVERIFY(note && start && bar);
    QCOMPARE(note->text(), QStringLiteral(u"完美兼容Office及金山WPS各种EXCLE版本。"));
    QCOMPARE(start->text(), QStringLiteral(u"开始导出"));
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->value(), 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    VERIFY_LAYOUT(window);
}

void TestExportWindow::staysOpenWithoutPath()
{
    ListFixture f;
    QVERIFY(f.loadSeed());
    FakeDialogs dialogs; // answers every save dialog with a cancel
    ExportWindow window(f.list(), dialogs);
    // open() shows the form window-modal and returns at once, so the test goes on while it is
    // visible.
    window.open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(window.findChild<QPushButton*>("StartExportButton"), Qt::LeftButton);
    // The click ran the whole action; the form stays visible because the fake dialog answered with
    // a cancel.
    QVERIFY(window.isVisible());
    QCOMPARE(dialogs.boxes.size(), size_t(1));
    QCOMPARE(dialogs.boxes[0].text, gbk("您未选择导出表格的保存路径，已经取消导出！"));
}

void TestExportWindow::closesAfterRun()
{
    ListFixture f;
    QVERIFY(f.loadSeed());
    QTemporaryDir out;
    const QString path = out.filePath("out.xls");
    FakeDialogs dialogs;
    dialogs.saveAnswers.push_back(path.toStdString());
    ExportWindow window(f.list(), dialogs);
    window.open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(window.findChild<QPushButton*>("StartExportButton"), Qt::LeftButton);
    // A finished run hides the form and accepts it.
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
    auto* bar = window.findChild<QProgressBar*>("ExportProgressBar");
    // The range and value both equal the four sample products: the bar reached the end of the
    // list.
    QCOMPARE(bar->maximum(), 4);
    QCOMPARE(bar->value(), 4);
    // back(): only the last box shown is checked here.
    QCOMPARE(dialogs.boxes.back().text, gbk("恭喜导出EXCEL报表文件成功！"));
    QVERIFY(QFileInfo(path).size() > 0);
}

QTEST_MAIN(TestExportWindow)
#include "tst_exportwindow.moc"
