// The wiring the program runs, over a temporary run directory: each toolbar button of the real
// main window opens the window it names, found by its object name and closed again.
#include "AppWiring.h"
#include "LocalHttpServer.h"
#include "ProductTable.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QMenu>

namespace {

// The program over a fresh run directory; the maker's site is one nobody answers at.
struct Program {
    QTemporaryDir dir;
    AppWiring wiring{RunDirectory(dir.path().toStdString()),
                     {LocalHttpServer::unreachableBase().toStdString(), "", QString()}};

    bool start()
    {
        wiring.mainWindow().show();
        return QTest::qWaitForWindowActive(&wiring.mainWindow());
    }
};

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
    }
};

QTEST_MAIN(TestAppWiring)

#include "tst_appwiring.moc"
