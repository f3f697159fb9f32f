// Selling with a barcode scanner through the wired program over a real table in a temporary
// folder. The scanner types a key every 5 ms into whichever window has the focus at that
// moment; keys that piled up while the program was busy arrive all at once at the window that
// had the focus when they were typed. Each sale must land in the day file and the stock with
// the quantity typed after the scan, and the search box must be ready for the next scan.
#include "AppWiring.h"
#include "Conversions.h"
#include "Gbk.h"
#include "LocalHttpServer.h"
#include "ProductField.h"
#include "ProductTable.h"
#include "RecordStore.h"
#include "Resources.h"
#include "SalesDayFile.h"
#include "Scanner.h"
#include "ShopSettings.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <map>
#include <memory>

namespace {

QWidget* saleWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName() == QLatin1String("SalesOutboundWindow"))
            return window;
    return nullptr;
}

// Whatever opens modally, the sale window unless it is expected: noted by name, and closed
// so the test goes on. An expected sale window still open well after the last key has lost
// its keys; it is closed too (and noted), or the test would wait inside it for good.
struct ModalWatch {
    QStringList opened;
    QTimer timer;
    QElapsedTimer quiet; // since the last key was typed

    ModalWatch(bool saleExpected, const Scanner& scanner)
    {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this, saleExpected, &scanner] {
            if (!scanner.done() || !quiet.isValid())
                quiet.start();
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                modal = saleWindow();
            if (!modal || !modal->isVisible()
                || (saleExpected && modal->objectName() == QLatin1String("SalesOutboundWindow")
                    && quiet.elapsed() < 3000))
                return;
            opened << (modal->objectName().isEmpty() ? QString::fromLatin1(modal->metaObject()->className())
                                                     : modal->objectName());
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        timer.start();
    }
};

struct Program {
    QTemporaryDir dir;
    std::string runDirectory = dir.path().toStdString();
    std::unique_ptr<AppWiring> wiring;

    // The seed and `extra` products N0, N1, ... (name 商品0, ...), written before the program starts.
    bool writeTable(int extra)
    {
        const QString path = QString::fromStdString(productTablePath(runDirectory));
        QFile file(path);
        const std::string seed = ProductSeedFile();
        if (!file.open(QIODevice::WriteOnly) || file.write(seed.data(), qint64(seed.size())) != qint64(seed.size()))
            return false;
        file.close();
        RecordStore store;
        if (!store.OpenTable(path.toStdString(), gbk("数据库")) || !store.SetCurrentTable(gbk("数据库")))
            return false;
        for (int i = 0; i < extra; ++i) {
            const std::string number = std::to_string(i);
            if (!store.AddRecord({FieldValue::text(gbk("商品") + number), FieldValue::text("N" + number),
                                  FieldValue::floatValue(2), FieldValue::text(gbk("件")), FieldValue::intValue(50),
                                  FieldValue::text(std::string())}))
                return false;
        }
        return true;
    }

    bool switchOnInSettings()
    {
        ShopSettings settings;
        settings.setOption(AppWiring::kScanSaleOption, "1");
        return ShopSettingsFile::Write(runDirectory, settings).ok();
    }

    bool start()
    {
        wiring = std::make_unique<AppWiring>(RunDirectory(runDirectory),
                                             OnlineServices::Settings{LocalHttpServer::unreachableBase().toStdString(), "", QString()});
        MainWindow& window = wiring->mainWindow();
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        searchBox()->setFocus();
        return QTest::qWaitFor([this] { return searchBox()->hasFocus(); });
    }

    MainWindow& window() { return wiring->mainWindow(); }
    QLineEdit* searchBox() { return window().findChild<QLineEdit*>(QStringLiteral("SearchBox")); }
    QAction* scanSaleAction()
    {
        auto* more = window().findChild<QToolButton*>(QStringLiteral("MoreButton"));
        return more->menu()->findChild<QAction*>(QStringLiteral("ScanSaleAction"));
    }
    QString settingsText() const
    {
        QFile file(QString::fromStdString(ShopSettingsFile::PathIn(runDirectory)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    bool settingsExist() const { return QFile::exists(QString::fromStdString(ShopSettingsFile::PathIn(runDirectory))); }

    // Product text and quantity of each line of the day files, e.g. "测试商品 - K001 × 3".
    QStringList sales() const
    {
        QStringList lines;
        for (const std::string& day : ListSalesDayFiles(runDirectory))
            for (const std::vector<std::string>& fields : ReadSalesDay(runDirectory + "/" + day))
                lines << toQString(fields.at(1)) + QStringLiteral(" × ") + toQString(fields.at(3));
        return lines;
    }

    // Stock by item number, read from the table file by a store of its own.
    std::map<QString, int> stocks() const
    {
        std::map<QString, int> stock;
        RecordStore store;
        if (!store.OpenTable(productTablePath(runDirectory), gbk("数据库")) || !store.SetCurrentTable(gbk("数据库")))
            return stock;
        for (int i = 1; i <= store.RecordCount(); ++i) {
            store.GoToRecord(i);
            stock[toQString(ValueToText(store.ReadField(fieldNumber(ItemNumberField))))]
                = int(ValueToReal(store.ReadField(fieldNumber(StockField))));
        }
        return stock;
    }
};

} // namespace

class TestScanSales : public QObject {
    Q_OBJECT

private slots:
    void scannedSales_data()
    {
        QTest::addColumn<int>("extraProducts");
        QTest::addColumn<QString>("scanned");   // typed at scanner speed
        QTest::addColumn<QString>("piledUp");   // posted at once to the main window, before `scanned`
        QTest::addColumn<QStringList>("sales");
        QTest::addColumn<QString>("lastScan");  // left selected in the search box

        QTest::newRow("scan, quantity, Enter") << 0 << "K001\r3\r" << "" << QStringList{"测试商品 - K001 × 3"} << "K001";
        QTest::newRow("scan, Enter keeps 1") << 0 << "k002\r\r" << "" << QStringList{"测试商品 - K002 × 1"} << "k002";
        QTest::newRow("two scans in a row")
            << 0 << "K001\r2\rK003\r12\r" << "" << QStringList{"测试商品 - K001 × 2", "测试商品 - K003 × 12"} << "K003";
        QTest::newRow("keys piled up while the window opens")
            << 0 << "" << "K004\r3\r" << QStringList{"测试商品 - K004 × 3"} << "K004";
        QTest::newRow("next scan piled up behind a sale")
            << 0 << "" << "K001\r3\rK002\r\r" << QStringList{"测试商品 - K001 × 3", "测试商品 - K002 × 1"} << "K002";
        QTest::newRow("large table") << 30000 << "N29999\r4\r" << "" << QStringList{"商品29999 - N29999 × 4"} << "N29999";
    }

    void scannedSales()
    {
        QFETCH(int, extraProducts);
        QFETCH(QString, scanned);
        QFETCH(QString, piledUp);
        QFETCH(QStringList, sales);
        QFETCH(QString, lastScan);
        Program program;
        QVERIFY(program.writeTable(extraProducts));
        QVERIFY(program.switchOnInSettings());
        const std::map<QString, int> before = program.stocks();
        QVERIFY(program.start());
        QVERIFY(program.scanSaleAction()->isChecked());

        Scanner scanner;
        ModalWatch watch(true, scanner);
        for (QChar c : piledUp)
            postKey(program.window().windowHandle(), c);
        scanner.type(scanned);
        QTRY_VERIFY_WITH_TIMEOUT(scanner.done() && program.sales().size() >= sales.size(), 20000);
        QTRY_VERIFY(!QApplication::activeModalWidget() && !saleWindow() && program.searchBox()->hasFocus());

        QCOMPARE(program.sales(), sales);
        QCOMPARE(watch.opened, QStringList()); // success in the status bar, not in a box
        QCOMPARE(program.window().statusBar()->currentMessage(), QStringLiteral("出库成功！"));
        QCOMPARE(program.searchBox()->text(), lastScan);
        QCOMPARE(program.searchBox()->selectedText(), lastScan);

        std::map<QString, int> expected = before;
        for (const QString& sale : sales) {
            const QString item = sale.section(QStringLiteral(" - "), 1).section(QStringLiteral(" × "), 0, 0);
            expected[item] -= sale.section(QStringLiteral(" × "), 1).toInt();
        }
        QVERIFY(program.stocks() == expected);
    }

    // While a scanned sale's window is open the main window takes no clicks, keys or close,
    // as under a modal window.
    void theMainWindowWaitsForTheSale()
    {
        Program program;
        QVERIFY(program.switchOnInSettings());
        QVERIFY(program.start());
        Scanner scanner;
        ModalWatch watch(true, scanner);
        // The steps run from a timer: the sale window's loop runs above this function.
        bool tried = false;
        bool stayedOpen = false;
        QString boxText;
        QTimer step;
        QObject::connect(&step, &QTimer::timeout, [&] {
            QWidget* focus = QApplication::focusWidget();
            if (tried || !saleWindow() || !focus || focus->objectName() != QLatin1String("QuantityBox"))
                return;
            tried = true;
            QTest::mouseClick(program.window().findChild<QPushButton*>(QStringLiteral("SalesRecordsButton")), Qt::LeftButton);
            QTest::keyClicks(program.searchBox(), QStringLiteral("x"));
            program.window().close();
            stayedOpen = program.window().isVisible();
            boxText = program.searchBox()->text();
            scanner.type(QStringLiteral("\r"));
        });
        step.start(5);
        scanner.type(QStringLiteral("K002\r"));
        QTRY_VERIFY(tried && !saleWindow() && program.searchBox()->hasFocus());
        QVERIFY(stayedOpen);
        QCOMPARE(boxText, QStringLiteral("K002"));
        QCOMPARE(watch.opened, QStringList());
        QCOMPARE(program.sales(), QStringList{"测试商品 - K002 × 1"});
    }

    // Switched off, the same keys search: no sale window, no day file, no settings file.
    void switchedOffTheScanSearches()
    {
        Program program;
        QVERIFY(program.start());
        QVERIFY(!program.scanSaleAction()->isChecked());
        Scanner scanner;
        ModalWatch watch(false, scanner);
        scanner.type(QStringLiteral("K003\r"));
        QTRY_VERIFY(scanner.done());
        QTRY_COMPARE(program.window().productList().rowCount(), 1);
        QCOMPARE(watch.opened, QStringList());
        QCOMPARE(program.window().productList().cellText(0, 1), std::string("K003"));
        QCOMPARE(program.sales(), QStringList());
        QVERIFY(!program.settingsExist());
    }

    // The switch is kept in the settings file beside the data and read at the next start.
    void theSwitchIsKept()
    {
        Program program;
        QVERIFY(program.start());
        QVERIFY(!program.settingsExist());
        program.scanSaleAction()->trigger();
        QVERIFY(program.settingsText().contains(QStringLiteral("\nscan_sale=1\n")));

        program.wiring.reset();
        QVERIFY(program.start());
        QVERIFY(program.scanSaleAction()->isChecked());
        program.scanSaleAction()->trigger();
        QVERIFY(!program.scanSaleAction()->isChecked());
        QVERIFY(!program.settingsText().contains(QStringLiteral("scan_sale")));

        program.wiring.reset();
        QVERIFY(program.start());
        QVERIFY(!program.scanSaleAction()->isChecked());
    }
};

QTEST_MAIN(TestScanSales)

#include "tst_scansales.moc"
