// The "数据库设置" form offscreen, driven by control names, over real settings files and a real
// private server: it starts from the file, 保存 writes exactly the chosen settings, 取消 writes
// nothing, and a connection test never holds the window, not even against a frozen server.
#include "DatabaseSettingsWindow.h"
#include "FileBytes.h"
#include "PgServerFixture.h"
#include "ShopSettings.h"

#include "FakeDialogs.h"
#include "Gbk.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Used as the QTRY timeout only.
constexpr int kWaitMs = 60000; // only a guard against a hang, never a speed figure

// The window over a run directory that may hold a settings file already.
struct Form {
    // Each Form has its own temporary directory, so the tests never see each other's settings
    // files.
    QTemporaryDir dir;
    FakeDialogs dialogs;
    std::unique_ptr<DatabaseSettingsWindow> window;

    QString ini() const { return QString::fromStdString(ShopSettingsFile::PathIn(dir.path().toStdString())); }
    bool open(bool present = false, const std::string& bytes = {})
    {
        // With present set, the given bytes are written as the settings file before the window
        // reads it; the call fails if the directory is unusable or the write fails.
        if (!dir.isValid() || (present && !fixtures::writeBytes(ini(), bytes)))
            return false;
        // The window gets the fake dialogs, so its message boxes are recorded in dialogs.boxes,
        // not shown.
        window = std::make_unique<DatabaseSettingsWindow>(dialogs, dir.path().toStdString());
        window->show();
        // Waiting for exposure makes sure the later clicks reach a mapped window.
        return QTest::qWaitForWindowExposed(window.get());
    }
    // Finds a control by object name; a missing or renamed control gives nullptr, which the
    // callers dereference.
    template <typename T> T* find(const char* name) const { return window->findChild<T*>(QString::fromLatin1(name)); }
    QRadioButton* choice(bool database) const { return find<QRadioButton>(database ? "DatabaseChoice" : "FolderChoice"); }
    QLineEdit* connection() const { return find<QLineEdit>("ConnectionBox"); }
    QLineEdit* till() const { return find<QLineEdit>("TillBox"); }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }
    QString status() const { return find<QLabel>("ConnectionStatus")->text(); }

    // Clicks on the round mark: a choice's row is wider than its mark and text.
    void choose(bool database) const
    {
        QRadioButton* button = choice(database);
        // The mark sits at the left end of the button, about as wide as the button is high, so
        // (h/2, h/2) lands on it.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->height() / 2, button->height() / 2));
    }
    static void type(QLineEdit* box, const QString& text)
    {
        // Select all and Delete empty the box first, so the typed text replaces what was there.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        // keyClicks takes ASCII only; a typed Chinese name arrives as key events with its text.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
};

// The lowstock line is not one the form edits; the folder saving case expects it to survive.
const std::string kShopFile = "[database]\nconnection=host=shop dbname=orvanto\ntill=甲\nlowstock=5\n";

} // namespace

// Lets std::string serve as a test-data column type.
Q_DECLARE_METATYPE(std::string)

class TestDatabaseSettingsWindow : public QObject {
    Q_OBJECT

private:
    PgServerFixture server_;
    bool serverUp_ = false;

private slots:
    void initTestCase()
    {
        // Without the binaries the server tests skip; with them, a failed start fails the whole
        // run, with the fixture's reason.
        if (PgServerFixture::available()) {
            serverUp_ = server_.start();
            QVERIFY2(serverUp_, qPrintable(server_.error()));
        }
    }
    void cleanupTestCase() { server_.stop(); }

    void everyControlIsNamed()
    {
        Form form;
        QVERIFY(form.open());
        QCOMPARE(form.window->objectName(), QStringLiteral("DatabaseSettingsWindow"));
        QCOMPARE(form.window->windowTitle(), QStringLiteral("数据库设置"));
        QCOMPARE(form.choice(false)->text(), QStringLiteral("本机文件夹（默认）"));
        QCOMPARE(form.choice(true)->text(), QStringLiteral("PostgreSQL 数据库"));
        QCOMPARE(form.button("TestConnectionButton")->text(), QStringLiteral("测试连接"));
        QCOMPARE(form.button("SaveButton")->text(), QStringLiteral("保存"));
        QCOMPARE(form.button("CancelButton")->text(), QStringLiteral("取消"));
        // Every child widget needs an object name, and every line edit and button an accessible
        // name as well; the message names the offending control.
        for (QWidget* control : form.window->findChildren<QWidget*>()) {
            QVERIFY2(!control->objectName().isEmpty(), control->metaObject()->className());
            if (qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractButton*>(control))
                QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        }
    }

    void itStartsFromTheFile_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<bool>("database");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("till");
        QTest::addColumn<QString>("status");
        QTest::newRow("no file: the folder") << false << std::string() << false << "" << "" << "";
        QTest::newRow("a database") << true << kShopFile << true << "host=shop dbname=orvanto" << "甲" << "";
        // A connection holding a password is not taken: the folder stays chosen, the box stays
        // empty, the till is still read, and the status shows the refusal text.
        QTest::newRow("a password in the file")
            << true << std::string("connection=host=shop password=secret\ntill=乙\n") << false << "" << "乙"
            << toQString(ShopSettingsFile::PasswordRefusedText());
    }
    void itStartsFromTheFile()
    {
        QFETCH(bool, present);
        QFETCH(std::string, bytes);
        QFETCH(bool, database);
        QFETCH(QString, connection);
        QFETCH(QString, till);
        QFETCH(QString, status);
        Form form;
        QVERIFY(form.open(present, bytes));

        // Exactly one of the two choices is checked.
        QVERIFY(form.choice(database)->isChecked());
        QVERIFY(!form.choice(!database)->isChecked());
        QCOMPARE(form.connection()->text(), connection);
        QCOMPARE(form.till()->text(), till);
        QCOMPARE(form.status(), status);
        // Only a database has a connection to enter and test.
        QCOMPARE(form.connection()->isEnabled(), database);
        QCOMPARE(form.button("TestConnectionButton")->isEnabled(), database);
        // Switching to the other choice must flip both enabled states.
        form.choose(!database);
        QCOMPARE(form.connection()->isEnabled(), !database);
        QCOMPARE(form.button("TestConnectionButton")->isEnabled(), !database);
    }

    void saving_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<std::string>("before");
        QTest::addColumn<bool>("database");
        QTest::addColumn<QString>("connection"); // typed; empty: left as it is
        QTest::addColumn<QString>("till");       // typed; empty: left as it is
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("presentAfter");
        QTest::addColumn<std::string>("after");

        QTest::newRow("a database on a new till")
            << false << std::string() << true << "host=192.168.1.10 dbname=orvanto user=shop" << "前台一号" << true
            << true << std::string("[database]\nconnection=host=192.168.1.10 dbname=orvanto user=shop\ntill=前台一号\n");
        // Choosing the folder over an existing file empties the connection and keeps the till and
        // lowstock lines in place.
        QTest::newRow("folder over a file clears the connection")
            << true << kShopFile << false << "" << "" << true << true
            << std::string("[database]\nconnection=\ntill=甲\nlowstock=5\n");
        // With the folder chosen and nothing typed, no file is created.
        QTest::newRow("folder, nothing set: no file") << false << std::string() << false << "" << "" << true << false
                                                      << std::string();
        // A typed password is refused: the window stays and the file keeps its old bytes.
        QTest::newRow("password refused, window stays")
            << true << kShopFile << true << "host=shop dbname=orvanto password=secret" << "" << false << true << kShopFile;
    }
    void saving()
    {
        QFETCH(bool, present);
        QFETCH(std::string, before);
        QFETCH(bool, database);
        QFETCH(QString, connection);
        QFETCH(QString, till);
        QFETCH(bool, saved);
        QFETCH(bool, presentAfter);
        QFETCH(std::string, after);
        Form form;
        QVERIFY(form.open(present, before));

        form.choose(database);
        if (!connection.isEmpty())
            Form::type(form.connection(), connection);
        if (!till.isEmpty())
            Form::type(form.till(), till);
        QTest::mouseClick(form.button("SaveButton"), Qt::LeftButton);

        // A save always shows exactly one box: the saved text or the refusal text.
        QCOMPARE(form.dialogs.boxes.size(), size_t(1));
        QCOMPARE(form.dialogs.boxes[0].text,
                 saved ? gbk("设置已保存，重新启动程序后生效。") : ShopSettingsFile::PasswordRefusedText());
        // A save hides the window and accepts it; a refusal leaves it open, and the result stays
        // Rejected.
        QCOMPARE(form.window->isVisible(), !saved);
        QCOMPARE(form.window->result(), saved ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(QFile::exists(form.ini()), presentAfter);
        // The rows give empty bytes where no file should exist, so this also checks the case of no
        // file.
        QCOMPARE(fixtures::readBytes(form.ini()), after);
    }

    void cancelWritesNothing_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<std::string>("before");
        QTest::newRow("no file") << false << std::string();
        QTest::newRow("a database set") << true << kShopFile;
    }
    void cancelWritesNothing()
    {
        QFETCH(bool, present);
        QFETCH(std::string, before);
        Form form;
        QVERIFY(form.open(present, before));
        // Every field is changed before cancelling, so any write would show in the file.
        form.choose(true);
        Form::type(form.connection(), QStringLiteral("service=elsewhere"));
        Form::type(form.till(), QStringLiteral("二号"));

        QTest::mouseClick(form.button("CancelButton"), Qt::LeftButton);

        QVERIFY(!form.window->isVisible());
        QCOMPARE(form.window->result(), int(QDialog::Rejected));
        QVERIFY(form.dialogs.boxes.empty());
        QCOMPARE(QFile::exists(form.ini()), present);
        QCOMPARE(fixtures::readBytes(form.ini()), before);
    }

    // The test runs on its own thread: here the window is closed while the server is frozen.
    void aFrozenServerDoesNotHoldTheWindow()
    {
        // Needs the private server.
        if (!serverUp_)
            QSKIP("no PostgreSQL server for this run (postgresql-15)");
        // The database is created before the freeze, since creating it needs a live server.
        const std::string connection = server_.createDatabase("frozen");
        Form form;
        QVERIFY(form.open());
        form.choose(true);
        Form::type(form.connection(), QString::fromStdString(connection));
        server_.freeze(true);

        QTest::mouseClick(form.button("TestConnectionButton"), Qt::LeftButton);

        // While the attempt runs, the button is disabled and the status says it is connecting;
        // cancelling must close the window at once all the same.
        QVERIFY(!form.button("TestConnectionButton")->isEnabled());
        QCOMPARE(form.status(), QStringLiteral("正在连接数据库……"));
        QTest::mouseClick(form.button("CancelButton"), Qt::LeftButton);
        QVERIFY(!form.window->isVisible());
        // The window is destroyed while the server is still frozen; the server is thawed only
        // afterwards, so the later tests and stop() find it running.
        form.window.reset();
        server_.freeze(false);
        QVERIFY(form.dialogs.boxes.empty());
        QVERIFY(!QFile::exists(form.ini()));
    }

    void testingTheConnection_data()
    {
        // "%1" is replaced by the connection string of a database created for the row.
        QTest::addColumn<QString>("connection"); // "%1": the server's database
        QTest::addColumn<bool>("runs");          // false: answered at once, no thread
        QTest::addColumn<QString>("says");
        QTest::newRow("the shop's server") << "%1" << true << "连接成功（PostgreSQL ";
        QTest::newRow("no such database") << "nosuch" << true << "连接失败：";
        // A password is refused before any connection is made, so the button never disables.
        QTest::newRow("a password") << "%1 password=secret" << false << toQString(ShopSettingsFile::PasswordRefusedText());
    }
    void testingTheConnection()
    {
        QFETCH(QString, connection);
        QFETCH(bool, runs);
        QFETCH(QString, says);
        if (!serverUp_)
            QSKIP("no PostgreSQL server for this run (postgresql-15)");
        // The static counter gives each row a new name (window1, window2, ...), because CREATE
        // DATABASE fails on a name that already exists.
        static int databases = 0;
        const QString database = QString::fromStdString(server_.createDatabase("window" + std::to_string(++databases)));
        Form form;
        QVERIFY(form.open());
        form.choose(true);
        Form::type(form.connection(),
                   connection == "nosuch" ? QString::fromStdString(server_.connectionString("nosuch"))
                                          : connection.arg(database));
        QPushButton* test = form.button("TestConnectionButton");

        QTest::mouseClick(test, Qt::LeftButton);

        // Straight after the click, the button is disabled only when an attempt runs in the
        // background.
        QCOMPARE(test->isEnabled(), !runs);
        // The button comes back on when the attempt ends; kWaitMs only guards against a hang.
        QTRY_VERIFY_WITH_TIMEOUT(test->isEnabled(), kWaitMs);
        // Only the beginning is fixed; the server version or error text that follows varies.
        QVERIFY2(form.status().startsWith(says), qPrintable(form.status()));
        QVERIFY(form.dialogs.boxes.empty());
        QVERIFY(!QFile::exists(form.ini())); // testing saves nothing
    }
};

QTEST_MAIN(TestDatabaseSettingsWindow)
#include "tst_databasesettingswindow.moc"
