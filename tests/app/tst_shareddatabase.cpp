// Two copies of the program, each over its own folder with an orvanto.ini naming one database on a
// real PostgreSQL server the fixture starts: they sell from one stock and each shows the other's
// sale without anyone pressing anything; a server that goes away is reported, never replaced by
// the folder.
#include "AppWiring.h"
#include "Gbk.h"
#include "LocalHttpServer.h"
#include "PgServerFixture.h"
#include "PgShopStore.h"
#include "ProductTable.h"
#include "Scanner.h"
#include "ShopSettings.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

namespace {

constexpr int kStockColumn = 4;

// One till: a folder of its own whose settings name the shared database.
struct Till {
    QTemporaryDir dir;
    std::unique_ptr<AppWiring> wiring;

    Till(const std::string& connection, const std::string& name, bool scanSale = false)
    {
        ShopSettings settings;
        settings.connection = connection;
        settings.till = name;
        if (scanSale)
            settings.setOption(AppWiring::kScanSaleOption, "1");
        if (ShopSettingsFile::Write(dir.path().toStdString(), settings).ok())
            wiring = std::make_unique<AppWiring>(RunDirectory(dir.path().toStdString()),
                                                 OnlineServices::Settings{LocalHttpServer::unreachableBase().toStdString(), "", QString()});
    }
    MainWindow& window() { return wiring->mainWindow(); }
    ProductListAccess& list() { return wiring->mainWindow().productList(); }
    bool start()
    {
        window().show();
        return QTest::qWaitForWindowActive(&window());
    }
    QString stockOf(int row) { return toQString(list().cellText(row, kStockColumn)); }
    template <typename T>
    T* child(const char* name) { return window().findChild<T*>(QLatin1String(name)); }
};

// Handles each modal window as it opens: a script for the named ones, message boxes are
// noted and closed, anything else is closed.
struct ModalDriver {
    std::map<QString, std::function<void(QWidget*)>> scripts;
    QStringList messages;
    QTimer timer;

    ModalDriver()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal->property("scripted").toBool())
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                messages << box->text();
                box->accept();
                return;
            }
            if (auto script = scripts.find(modal->objectName()); script != scripts.end()) {
                // Run outside this timer's slot: a script that opens a message box would
                // otherwise keep the timer from firing again to close it.
                modal->setProperty("scripted", true); // left to its script
                QTimer::singleShot(0, modal, [run = std::move(script->second), modal] { run(modal); });
                scripts.erase(script);
                return;
            }
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        timer.start();
    }
};

void sellFromWindow(Till& till, int row, const QString& quantity, ModalDriver& driver)
{
    driver.scripts[QStringLiteral("SalesOutboundWindow")] = [quantity](QWidget* window) {
        auto* box = window->findChild<QLineEdit*>(QStringLiteral("QuantityBox"));
        box->setText(quantity);
        window->findChild<QPushButton*>(QStringLiteral("SaleConfirmButton"))->click();
        // A refused sale leaves the window open for another try; the test gives up instead.
        if (window->isVisible())
            qobject_cast<QDialog*>(window)->reject();
    };
    till.list().selectRow(row);
    till.child<QPushButton>("SalesOutboundButton")->click();
}

} // namespace

class TestSharedDatabase : public QObject {
    Q_OBJECT

private:
    PgServerFixture server_;
    bool serverUp_ = false;
    int databases_ = 0;

    // A new database holding three products, each with 10 in stock.
    std::string stockedShop()
    {
        const std::string connection = server_.createDatabase("tills" + std::to_string(++databases_));
        PgShopStore setup(PgSettings{connection});
        for (const char* item : {"A-1", "B-2", "C-3"})
            if (!setup.add(NewProduct{gbk("商品") + item, item, 2.5, gbk("个"), 10, ""}).ok())
                return {};
        return connection;
    }

private slots:
    void initTestCase()
    {
        if (!PgServerFixture::available())
            QSKIP("no PostgreSQL server for this run (postgresql-15)");
        serverUp_ = server_.start();
        QVERIFY2(serverUp_, qPrintable(server_.error()));
    }
    void cleanupTestCase()
    {
        if (serverUp_)
            server_.stop();
    }

    void twoTillsSellFromOneStock()
    {
        const std::string connection = stockedShop();
        QVERIFY(!connection.empty());
        Till first(connection, "前台一号");
        Till second(connection, "前台二号");
        QVERIFY(first.wiring && second.wiring);
        ModalDriver driver;
        QVERIFY(first.start());
        QVERIFY(second.start());
        QTRY_COMPARE(first.list().rowCount(), 3);
        QTRY_COMPARE(second.list().rowCount(), 3);
        // The folder was never used for the shop.
        QVERIFY(!QFile::exists(QString::fromStdString(productTablePath(first.dir.path().toStdString()))));

        sellFromWindow(first, 1, QStringLiteral("3"), driver);
        QCOMPARE(driver.messages.value(0), QStringLiteral("出库成功！"));
        QCOMPARE(first.stockOf(1), QStringLiteral("7"));
        QTRY_COMPARE(second.stockOf(1), QStringLiteral("7"));

        sellFromWindow(second, 1, QStringLiteral("2"), driver);
        QTRY_COMPARE(first.stockOf(1), QStringLiteral("5"));

        PgShopStore check(PgSettings{connection});
        const auto days = check.days();
        QVERIFY(days.ok());
        QCOMPARE(days.value.size(), size_t(1));
        const auto lines = check.dayLines(days.value[0]);
        QCOMPARE(lines.value.size(), size_t(2));
        QCOMPARE(lines.value[0].at(3), std::string("3"));
        QCOMPARE(lines.value[1].at(3), std::string("2"));
    }

    // What the user looks at stays: the search result and the selected product, with the other
    // till's change in them; while a modal window is open the list waits for it to close.
    void refreshKeepsSearchAndSelectionAndWaitsForModalWindows()
    {
        const std::string connection = stockedShop();
        QVERIFY(!connection.empty());
        Till till(connection, "");
        QVERIFY(till.wiring);
        ModalDriver driver;
        QVERIFY(till.start());
        QTRY_COMPARE(till.list().rowCount(), 3);
        till.child<QLineEdit>("SearchBox")->setText(QStringLiteral("c-3"));
        till.child<QPushButton>("SearchButton")->click();
        QCOMPARE(till.list().rowCount(), 1);
        const int32_t shown = till.list().rowBookmark(0);

        PgShopStore other(PgSettings{connection}, "other");
        ProductChange change;
        change.stock = 42;
        QVERIFY(other.modify(shown, change).ok());
        QTRY_COMPARE(till.stockOf(0), QStringLiteral("42"));
        QCOMPARE(till.list().rowCount(), 1);
        QCOMPARE(till.list().selectedRow(), 0);
        QCOMPARE(till.list().rowBookmark(0), shown);

        // While the records window is open, another till's change must wait for it to close.
        QString stockWhileOpen;
        driver.scripts[QStringLiteral("SalesRecordsWindow")] = [&](QWidget* records) {
            change.stock = 7;
            if (other.modify(shown, change).ok()) {
                QTest::qWait(300); // the notice has arrived by now
                stockWhileOpen = till.stockOf(0);
            }
            qobject_cast<QDialog*>(records)->reject();
        };
        till.child<QPushButton>("SalesRecordsButton")->click();
        QCOMPARE(stockWhileOpen, QStringLiteral("42"));
        QTRY_COMPARE(till.stockOf(0), QStringLiteral("7"));
        QCOMPARE(till.list().rowCount(), 1);
    }

    // A scanned item number sells from the database too, and the success goes to the status bar,
    // so no box swallows the next scan.
    void scannedSaleOnTheDatabase()
    {
        const std::string connection = stockedShop();
        QVERIFY(!connection.empty());
        PgShopStore other(PgSettings{connection}, "other");
        QVERIFY(other.add(NewProduct{gbk("扫码商品"), "SCAN7", 4, gbk("个"), 10, ""}).ok());
        Till till(connection, "", true);
        QVERIFY(till.wiring);
        ModalDriver driver;
        QVERIFY(till.start());
        QTRY_COMPARE(till.list().rowCount(), 4);
        auto* search = till.child<QLineEdit>("SearchBox");
        search->setFocus();
        QTRY_VERIFY(search->hasFocus());

        Scanner scanner;
        scanner.type(QStringLiteral("scan7\r2\r"));
        // After the sale the list shows every product again, the scanned one last.
        QTRY_VERIFY_WITH_TIMEOUT(scanner.done() && search->hasFocus() && till.stockOf(3) == QStringLiteral("8"), 20000);
        QCOMPARE(till.list().rowCount(), 4);
        QCOMPARE(driver.messages, QStringList());
        QCOMPARE(till.window().statusBar()->currentMessage(), QStringLiteral("出库成功！"));
        const auto rows = other.search("SCAN7");
        QCOMPARE(rows.value.size(), size_t(1));
        QCOMPARE(rows.value[0].stock, 8);
    }

    void serverGoneIsReportedNeverReplacedByTheFolder()
    {
        const std::string connection = stockedShop();
        QVERIFY(!connection.empty());
        Till till(connection, "");
        QVERIFY(till.wiring);
        ModalDriver driver;
        QVERIFY(till.start());
        QTRY_COMPARE(till.list().rowCount(), 3);

        server_.stop();
        sellFromWindow(till, 0, QStringLiteral("1"), driver);
        QVERIFY(!driver.messages.isEmpty());
        QVERIFY2(driver.messages.last().contains(QStringLiteral("数据库")), qPrintable(driver.messages.last()));
        QCOMPARE(till.stockOf(0), QStringLiteral("10"));
        QVERIFY(!QFile::exists(QString::fromStdString(productTablePath(till.dir.path().toStdString()))));

        // The next action after the server is back connects again.
        QVERIFY2(server_.restart(), qPrintable(server_.error()));
        driver.messages.clear();
        sellFromWindow(till, 0, QStringLiteral("1"), driver);
        QCOMPARE(driver.messages.value(0), QStringLiteral("出库成功！"));
        QCOMPARE(till.stockOf(0), QStringLiteral("9"));
    }
};

QTEST_MAIN(TestSharedDatabase)
#include "tst_shareddatabase.moc"
