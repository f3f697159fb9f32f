// Opening pages and the installer on a desktop that cannot: the user is told, with the address
// or path as text that can be selected and copied, and nothing is said when opening worked.
#include "DesktopShell.h"
#include "FakeDialogs.h"
#include "Gbk.h"
#include "OnlineServices.h"
#include "RecordingShell.h"
#include "TellingShell.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

// A folder that stands for a desktop's programs: empty, as on a machine without xdg-utils, or
// holding an xdg-open that only writes down what it was asked to open.
class Desktop {
public:
    explicit Desktop(bool withOpener)
    {
        if (!withOpener)
            return;
        QFile opener(bin_.filePath("xdg-open"));
        opener.open(QIODevice::WriteOnly);
        opener.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + bin_.filePath("opened").toUtf8() + "'\n");
        opener.close();
        opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
    }

    QString bin() const { return bin_.path(); }
    QString opened() const
    {
        QFile file(bin_.filePath("opened"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryDir bin_;
};

// While it lives, this process finds no opener either, so no test here starts a real browser.
class NoOpenerHere {
public:
    NoOpenerHere()
        : path_(qgetenv("PATH"))
    {
        qputenv("PATH", desktop_.bin().toLocal8Bit());
    }
    ~NoOpenerHere() { qputenv("PATH", path_); }

private:
    Desktop desktop_{false};
    QByteArray path_;
};

} // namespace

class TestShell : public QObject {
    Q_OBJECT

    QProcess xvfb_;
    QString display_;

private slots:
    // One X display for the children, if this machine has Xvfb.
    void initTestCase()
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty())
            return;
        xvfb_.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        if (xvfb_.waitForReadyRead(20000))
            display_ = ":" + QString::fromLatin1(xvfb_.readAllStandardOutput()).trimmed();
    }

    void cleanupTestCase()
    {
        xvfb_.terminate();
        xvfb_.waitForFinished();
    }

    void theUserIsToldWhatCouldNotBeOpened_data()
    {
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("told"); // empty: nothing

        const QString address = "http://www.example.com/html/soft/mianfeivornexa.html";
        const QString path = "/tmp/运行目录/erp(1).exe";
        QTest::newRow("page opened") << false << true << QString();
        QTest::newRow("page not opened") << false << false << "无法打开网页，请手动访问：\r\n" + address;
        QTest::newRow("installer started") << true << true << QString();
        QTest::newRow("installer not started") << true << false << "无法启动更新程序，请手动运行：\r\n" + path;
    }

    void theUserIsToldWhatCouldNotBeOpened()
    {
        QFETCH(bool, file);
        QFETCH(bool, opens);
        QFETCH(QString, told);
        RecordingShell desktop;
        desktop.opens = opens;
        std::vector<std::string> messages;
        TellingShell shell(desktop, [&](const std::string& text) { messages.push_back(text); });

        const bool opened = file ? shell.openFile("/tmp/运行目录/erp(1).exe")
                                 : shell.openAddress("http://www.example.com/html/soft/mianfeivornexa.html");

        QCOMPARE(opened, opens);
        QCOMPARE(desktop.addresses.size() + desktop.files.size(), size_t(1));
        QCOMPARE(messages.size(), size_t(told.isEmpty() ? 0 : 1));
        if (!told.isEmpty())
            QCOMPARE(toQString(messages.front()), told);
    }

    void theDesktopSaysWhetherItCouldOpen_data()
    {
        QTest::addColumn<bool>("withOpener");
        QTest::addColumn<bool>("file");
        QTest::newRow("address, no opener") << false << false;
        QTest::newRow("file, no opener") << false << true;
        QTest::newRow("address, xdg-open") << true << false;
        QTest::newRow("file, xdg-open") << true << true;
    }

    // The real shell on an X display, in a child whose PATH is the desktop's folder.
    void theDesktopSaysWhetherItCouldOpen()
    {
        QFETCH(bool, withOpener);
        QFETCH(bool, file);
        if (display_.isEmpty())
            QSKIP("no X display: Xvfb is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath("erp(1).exe");
        QFile(path).open(QIODevice::WriteOnly);
        const QString address = "http://www.example.com/?VNXLTE1.0";
        Desktop desktop(withOpener);

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("BROWSER");
        environment.remove("DEFAULT_BROWSER");
        environment.insert("PATH", desktop.bin());
        environment.insert("DISPLAY", display_);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        child.setProcessEnvironment(environment);
        child.start(ORVANTO_SHELL_OPEN_CHILD, {file ? "file" : "address", file ? path : address});
        QVERIFY(child.waitForFinished(60000));

        QCOMPARE(child.exitCode(), withOpener ? 0 : 1);
        if (withOpener)
            QTRY_COMPARE(desktop.opened(), file ? QUrl::fromLocalFile(path).toString() : address);
        else
            QVERIFY2(child.readAllStandardError().contains("Unable to detect"), "Qt found no opener");
    }

    // The program's own wiring: a link clicked on such a desktop raises a box whose text,
    // address included, can be selected.
    void aLinkThatCannotOpenShowsItsAddressToCopy()
    {
        NoOpenerHere noOpener;
        FakeDialogs dialogs;
        const std::string site = "http://www.orvanto-test.example";
        OnlineServices online(dialogs, RunDirectory(QDir::tempPath().toStdString()), {site, "", QString()});
        QString text;
        Qt::TextInteractionFlags flags;
        QString name;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                flags = box->textInteractionFlags();
                name = box->objectName();
                box->accept();
            }
        });

        online.statusBarPressed();

        QCOMPARE(name, QString("SelectableMessageBox"));
        QCOMPARE(text, QString::fromStdString("无法打开网页，请手动访问：\n" + site + "/?VNXLTE1.0"));
        QVERIFY(flags.testFlag(Qt::TextSelectableByMouse));
        QVERIFY(flags.testFlag(Qt::TextSelectableByKeyboard));
        QVERIFY(dialogs.boxes.empty());
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
