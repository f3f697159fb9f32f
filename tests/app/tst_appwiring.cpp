// The wiring the program runs, over a temporary run directory: each toolbar button of the real
// main window opens the window it names, found by its object name and closed again; the low-stock
// level goes from its window into the settings file and back at the next start.
#include "AppWiring.h"
#include "LocalHttpServer.h"
#include "ProductTable.h"
#include "Resources.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QDir>
#include <QSpinBox>
#include <QTreeView>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QMenu>

namespace {

// The program over a run directory, fresh unless one is given; the maker's site is one nobody answers at.
struct Program {
    QTemporaryDir dir;
    std::string path;
    AppWiring wiring;

    explicit Program(const QString& runDirectory = QString())
        : path(runDirectory.isEmpty() ? dir.path().toStdString() : runDirectory.toStdString()),
          wiring(RunDirectory(path), {LocalHttpServer::unreachableBase().toStdString(), "", QString()})
    {
    }

    bool start()
    {
        wiring.mainWindow().show();
        return QTest::qWaitForWindowActive(&wiring.mainWindow());
    }
    QAction* moreAction(const char* name)
    {
        auto* more = wiring.mainWindow().findChild<QToolButton*>(QStringLiteral("MoreButton"));
        return more && more->menu() ? more->menu()->findChild<QAction*>(QLatin1String(name)) : nullptr;
    }
};

// Answers the low-stock window as a user would: sets the check box, types the level, then
// presses 确定 or 取消. Any other window that opens is noted with its text and closed.
struct LowStockAnswer {
    bool enable = false;
    QString typed;
    bool ok = true;
    QStringList others;
    QTimer timer;

    LowStockAnswer()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (modal->objectName() != QStringLiteral("LowStockWindow")) {
                others << modal->property("text").toString();
                modal->close();
                return;
            }
            auto* enabled = modal->findChild<QCheckBox*>(QStringLiteral("LowStockEnabledBox"));
            if (enabled->isChecked() != enable)
                QTest::mouseClick(enabled, Qt::LeftButton, {}, QPoint(8, enabled->height() / 2)); // on the box
            if (!typed.isEmpty()) {
                auto* box = modal->findChild<QSpinBox*>(QStringLiteral("LowStockLevelBox"));
                box->setFocus();
                box->selectAll();
                QTest::keyClicks(box, typed);
            }
            QTest::mouseClick(modal->findChild<QPushButton*>(ok ? "LowStockOkButton" : "LowStockCancelButton"),
                              Qt::LeftButton);
        });
        timer.start();
    }
};

QString settingsPath(const std::string& runDirectory)
{
    return QString::fromStdString(runDirectory) + QStringLiteral("/orvanto.ini");
}

QByteArray settingsFile(const std::string& runDirectory)
{
    QFile file(settingsPath(runDirectory));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool hasSettingsFile(const std::string& runDirectory)
{
    return QFile::exists(settingsPath(runDirectory));
}

// What opened modally while a button was pressed: its object name (or class when it has
// none) and caption. Each window found is closed at once, so the press returns.
struct ModalWatch {
    QStringList opened;
    QStringList captions;
    QTimer timer;

    ModalWatch()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            opened << (modal->objectName().isEmpty() ? QString::fromLatin1(modal->metaObject()->className())
                                                     : modal->objectName());
            captions << modal->windowTitle();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        timer.start();
    }
};

} // namespace

class TestAppWiring : public QObject {
    Q_OBJECT

private slots:
    void theTableOpensInTheRunDirectory()
    {
        Program program;
        QVERIFY(program.start());
        QCOMPARE(program.wiring.runDirectory().path(), program.dir.path().toStdString());
        QVERIFY(QFile::exists(QString::fromStdString(productTablePath(program.dir.path().toStdString()))));
        QVERIFY(program.wiring.mainWindow().productList().rowCount() > 0);
    }

    void eachButtonOpensItsWindow_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption"); // empty: not checked

        QTest::newRow("sale") << "SalesOutboundButton" << "SalesOutboundWindow" << "";
        QTest::newRow("records") << "SalesRecordsButton" << "SalesRecordsWindow" << "";
        QTest::newRow("new product") << "NewProductButton" << "ProductEditorWindow" << "新建商品";
        QTest::newRow("modify product") << "ModifyProductButton" << "ProductEditorWindow" << "修改商品信息";
        QTest::newRow("print") << "PrintReportButton" << "PrintPreviewWindow" << "打印预览";
        QTest::newRow("export") << "ExportButton" << "ExportWindow" << "";
        QTest::newRow("about") << "AboutButton" << "AboutWindow" << "";
        QTest::newRow("delete asks first") << "DeleteProductButton" << "QMessageBox" << "";
    }

    void eachButtonOpensItsWindow()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        Program program;
        QVERIFY(program.start());
        const int rows = program.wiring.mainWindow().productList().rowCount();
        QVERIFY(rows > 0);
        auto* pressed = program.wiring.mainWindow().findChild<QPushButton*>(button);
        QVERIFY(pressed && pressed->isEnabled());

        ModalWatch watch;
        QTest::mouseClick(pressed, Qt::LeftButton);

        QCOMPARE(watch.opened, QStringList{window});
        if (!caption.isEmpty())
            QCOMPARE(watch.captions.first(), caption);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(program.wiring.mainWindow().productList().rowCount(), rows); // nothing saved or deleted
    }

    // The 更多 menu's entries open their windows the same way the toolbar buttons do.
    void eachMenuActionOpensItsWindow_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::newRow("sales chart") << "SalesChartAction" << "SalesChartWindow" << "销售图表";
        QTest::newRow("database settings") << "DatabaseSettingsAction" << "DatabaseSettingsWindow" << "数据库设置";
        // No database is set in a fresh folder: each move command says so in a box.
        QTest::newRow("import without a database") << "ImportFolderAction" << "QMessageBox" << "导入本机数据";
        QTest::newRow("export without a database") << "ExportFolderAction" << "QMessageBox" << "导出数据库到文件夹";
        QTest::newRow("low stock settings") << "LowStockSettingsAction" << "LowStockWindow" << "库存预警设置";
        QTest::newRow("automatic backup") << "AutoBackupAction" << "AutoBackupDialog" << "自动备份设置";
    }
    void eachMenuActionOpensItsWindow()
    {
        QFETCH(QString, action);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        Program program;
        QVERIFY(program.start());
        auto* more = program.wiring.mainWindow().findChild<QToolButton*>(QStringLiteral("MoreButton"));
        QVERIFY(more && more->isEnabled() && more->menu());
        auto* entry = more->menu()->findChild<QAction*>(action);
        QVERIFY(entry && more->menu()->actions().contains(entry));

        ModalWatch watch;
        entry->trigger();

        QCOMPARE(watch.opened, QStringList{window});
        QCOMPARE(watch.captions.first(), caption);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!QFile::exists(program.dir.filePath(QStringLiteral("orvanto.ini")))); // nothing saved
    }

    // With none of the extras switched on, using the program leaves the folder holding what it
    // always held: the table, byte for byte as the seed after looking and searching, and nothing else.
    void everyFeatureOffLeavesTheFolderAsItWas()
    {
        Program program;
        QVERIFY(program.start());
        MainWindow& window = program.wiring.mainWindow();
        window.findChild<QLineEdit*>(QStringLiteral("SearchBox"))->setText(QStringLiteral("K002"));
        window.findChild<QPushButton*>(QStringLiteral("SearchButton"))->click();
        QCOMPARE(window.productList().rowCount(), 1);
        auto* more = window.findChild<QToolButton*>(QStringLiteral("MoreButton"));
        for (const char* name : {"ScanSaleAction", "LowStockOnlyAction"}) {
            QAction* entry = more->menu()->findChild<QAction*>(QLatin1String(name));
            QVERIFY(entry && !entry->isChecked());
        }
        window.close();

        const QDir folder(program.dir.path());
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("商品数据库.edb")});
        QFile table(folder.filePath(QStringLiteral("商品数据库.edb")));
        QVERIFY(table.open(QIODevice::ReadOnly));
        QCOMPARE(table.readAll(), QByteArray::fromStdString(ProductSeedFile()));
    }

    void lowStockLevelIsKept_data()
    {
        QTest::addColumn<QByteArray>("before"); // the settings file at start; null: none
        QTest::addColumn<bool>("enable");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("level");         // in the running program afterwards; -1: none
        QTest::addColumn<QByteArray>("after");  // null: no file
        QTest::addColumn<int>("levelAtRestart");
        QTest::addColumn<bool>("told");         // the user hears that it was not kept

        const QByteArray none;
        const QByteArray kept("[database]\nconnection=\ntill=\nlow_stock=150\n");
        QTest::newRow("set in a fresh shop") << none << true << "150" << true << 150 << kept << 150 << false;
        QTest::newRow("cancelled: nothing written") << none << true << "150" << false << -1 << none << -1 << false;
        QTest::newRow("confirmed while off: nothing written") << none << false << "" << true << -1 << none << -1 << false;
        QTest::newRow("changed") << kept << true << "3" << true << 3
                                 << QByteArray("[database]\nconnection=\ntill=\nlow_stock=3\n") << 3 << false;
        QTest::newRow("switched off: the line goes") << kept << false << "" << true << -1
                                                     << QByteArray("[database]\nconnection=\ntill=\n") << -1 << false;
        QTest::newRow("the same level again: the file is left as it is")
            << QByteArray("low_stock=150\n") << true << "" << true << 150 << QByteArray("low_stock=150\n") << 150 << false;
        QTest::newRow("other settings stay")
            << QByteArray("[database]\nconnection=\ntill=前台一号\nnewer=1\n") << true << "0" << true << 0
            << QByteArray("[database]\nconnection=\ntill=前台一号\nnewer=1\nlow_stock=0\n") << 0 << false;
        QTest::newRow("a damaged value is no level")
            << QByteArray("low_stock=-5\n") << false << "" << true << -1 << QByteArray("low_stock=-5\n") << -1 << false;
        QTest::newRow("a file that cannot be read is not written over")
            << QByteArray("low_stock=9\n\xff\xfe\n") << true << "20" << true << 20
            << QByteArray("low_stock=9\n\xff\xfe\n") << -1 << true;
    }
    void lowStockLevelIsKept()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, enable);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(int, level);
        QFETCH(QByteArray, after);
        QFETCH(int, levelAtRestart);
        QFETCH(bool, told);
        const auto asLevel = [](int n) { return n < 0 ? std::nullopt : std::optional<int32_t>(n); };
        QTemporaryDir dir;
        const std::string path = dir.path().toStdString();
        if (!before.isNull()) {
            QFile file(settingsPath(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        {
            Program program(dir.path());
            {
                // A settings file that cannot be read is told at start: it might have named the
                // shop's database.
                ModalWatch atStart;
                if (told) {
                    program.start(); // the message takes the activation this waits for
                    QTRY_COMPARE(atStart.opened, QStringList{"QMessageBox"});
                } else {
                    QVERIFY(program.start());
                    QCOMPARE(atStart.opened, QStringList());
                }
            }
            LowStockAnswer answer;
            answer.enable = enable;
            answer.typed = typed;
            answer.ok = ok;
            program.moreAction("LowStockSettingsAction")->trigger();
            QCOMPARE(answer.others.size(), told ? 1 : 0);
            if (told)
                QVERIFY(answer.others.first().startsWith(QStringLiteral("库存预警设置只在本次运行中有效")));
            QCOMPARE(program.wiring.mainWindow().lowStockLevel(), asLevel(level));
            QCOMPARE(program.moreAction("LowStockOnlyAction")->isEnabled(), level >= 0);
            QCOMPARE(hasSettingsFile(path), !after.isNull());
            QCOMPARE(settingsFile(path), after);
        }
        Program restarted(dir.path());
        {
            ModalWatch atStart;
            restarted.start();
            QTRY_VERIFY(restarted.wiring.mainWindow().productList().rowCount() > 0);
        }
        QCOMPARE(restarted.wiring.mainWindow().lowStockLevel(), asLevel(levelAtRestart));
        QCOMPARE(restarted.moreAction("LowStockOnlyAction")->isEnabled(), levelAtRestart >= 0);
        QVERIFY(!restarted.moreAction("LowStockOnlyAction")->isChecked());
        // The level read at start marks the rows: K001 holds 100, the others 199 and 200.
        auto* list = restarted.wiring.mainWindow().findChild<QTreeView*>(QStringLiteral("ProductList"));
        QCOMPARE(list->model()->rowCount(), 4);
        QCOMPARE(list->model()->index(0, 4).data(Qt::ForegroundRole).isValid(),
                 levelAtRestart >= 100);
        QCOMPARE(list->model()->index(3, 4).data(Qt::ForegroundRole).isValid(), levelAtRestart >= 200);
        QCOMPARE(settingsFile(path), after); // starting reads, never writes
    }
};

QTEST_MAIN(TestAppWiring)

#include "tst_appwiring.moc"
