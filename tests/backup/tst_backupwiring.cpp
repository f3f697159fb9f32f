// Backup and restore as the program wires them, on the offscreen platform with the real dialogs:
// the setting of the backup at closing, the backup it makes, and a restore through the 更多 menu
// that reloads the list from the restored table.
#include "AppWiring.h"
#include "LocalHttpServer.h"
#include "ProductField.h"
#include "Resources.h"
#include "ShopArchive.h"
#include "ShopFolder.h"
#include "ShopSettings.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

struct Program {
    QTemporaryDir dir;
    bool prepared = true; // what the folder held before the program started
    AppWiring wiring;

    // prepare fills the run directory before the program starts on it.
    explicit Program(const std::function<bool(const std::string&)>& prepare = {})
        : prepared(!prepare || prepare(dir.path().toStdString()))
        , wiring(RunDirectory(dir.path().toStdString()),
                 {LocalHttpServer::unreachableBase().toStdString(), "", QString()})
    {
    }

    bool start()
    {
        wiring.mainWindow().show();
        return QTest::qWaitForWindowActive(&wiring.mainWindow());
    }
    std::string runDirectory() const { return dir.path().toStdString(); }
    void trigger(const char* action)
    {
        auto* more = wiring.mainWindow().findChild<QToolButton*>(QStringLiteral("MoreButton"));
        more->menu()->findChild<QAction*>(QString::fromLatin1(action))->trigger();
    }
    QStringList entries() const
    {
        return sorted(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
};

// Answers each modal window as it opens, in order; what it saw is kept by class name and text.
struct Answers {
    std::vector<std::function<void(QWidget*)>> steps;
    QStringList seen;
    QTimer timer;
    QPointer<QWidget> last; // a window at the address of a closed one is a new one

    explicit Answers(std::vector<std::function<void(QWidget*)>> s) : steps(std::move(s))
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal == last || seen.size() >= int(steps.size()))
                return;
            last = modal;
            auto* box = qobject_cast<QMessageBox*>(modal);
            seen << QString::fromLatin1(modal->metaObject()->className()) + ": " + (box ? box->text() : QString());
            steps[size_t(seen.size() - 1)](modal);
        });
        timer.start();
    }
};

void clickOk(QWidget* modal)
{
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        box->button(QMessageBox::Ok)->click();
}

std::function<void(QWidget*)> openFile(const QString& path)
{
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    };
}

std::function<void(QWidget*)> keepBackups(int kept)
{
    return [kept](QWidget* modal) {
        modal->findChild<QSpinBox*>(QStringLiteral("AutoBackupBox"))->setValue(kept);
        modal->findChild<QPushButton*>(QStringLiteral("AutoBackupOkButton"))->click();
    };
}

} // namespace

class TestBackupWiring : public QObject {
    Q_OBJECT

private slots:
    void backupsOffLeaveNoFile()
    {
        Program program;
        QVERIFY(program.start());
        program.wiring.mainWindow().close();
        QCOMPARE(program.entries(), QStringList{QString::fromUtf8(kShopTableFileName)});
    }

    void backupAtClosingAsSet()
    {
        Program program;
        QVERIFY(program.start());
        {
            Answers answers({keepBackups(2)});
            program.trigger("AutoBackupAction");
            QCOMPARE(answers.seen.size(), 1);
        }
        QCOMPARE(ShopSettingsFile::Read(program.runDirectory()).settings.option("auto_backup"), "2");

        program.wiring.mainWindow().close();
        const QStringList kept = QDir(program.dir.filePath(QStringLiteral("备份"))).entryList(QDir::Files);
        QCOMPARE(kept.size(), 1);
        QVERIFY(kept[0].startsWith(QStringLiteral("orvanto-备份-")));
        QVERIFY(UnpackShopArchive(program.dir.filePath(QStringLiteral("备份/") + kept[0]).toStdString()).problem.empty());

        Answers off({keepBackups(0)});
        program.trigger("AutoBackupAction");
        QCOMPARE(ShopSettingsFile::Read(program.runDirectory()).settings.option("auto_backup"), "");
    }

    // With a database named in the settings, the database is what a backup archives (here one
    // that cannot be reached, so the backup fails instead of archiving the folder), and a restore
    // into the folder is refused before any file is asked for.
    void aShopInTheDatabase()
    {
        Program program([](const std::string& run) {
            ShopSettings settings;
            settings.connection = "host=" + run + "/no-server dbname=shop";
            return ShopSettingsFile::Write(run, settings).ok();
        });
        QVERIFY(program.prepared);
        {
            Answers answers({clickOk}); // the list cannot be read: the server's reason
            program.wiring.mainWindow().show();
            QTRY_COMPARE(answers.seen.size(), 1);
        }
        const QStringList before = program.entries();
        {
            Answers answers({clickOk});
            program.trigger("RestoreAction");
            QCOMPARE(answers.seen.size(), 1);
            QVERIFY2(answers.seen[0].contains(QStringLiteral("共享数据库")), qPrintable(answers.seen[0]));
        }
        QTemporaryDir archives;
        const QString path = archives.filePath(QStringLiteral("b.tar.gz"));
        Answers answers({[&](QWidget* modal) {
                             auto* dialog = qobject_cast<QFileDialog*>(modal);
                             QVERIFY(dialog);
                             dialog->selectFile(path);
                             static_cast<QDialog*>(dialog)->accept();
                         },
                         clickOk});
        program.trigger("BackupAction");
        QCOMPARE(answers.seen.size(), 2);
        QVERIFY2(answers.seen[1].contains(QStringLiteral("备份失败")), qPrintable(answers.seen[1]));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(program.entries(), before + QStringList{QStringLiteral("备份")});
    }

    void restoreReloadsTheList()
    {
        Program program;
        QVERIFY(program.start());
        ProductListAccess& list = program.wiring.mainWindow().productList();
        const int rows = list.rowCount();
        QVERIFY(rows > 1);

        // A backup of a shop with one product left.
        ShopFolder other;
        RecordStore store;
        QVERIFY(other.open(store));
        const int count = store.RecordCount();
        for (int i = 1; i < count; ++i) {
            QVERIFY(store.GoToRecord(i));
            QVERIFY(store.DeleteRecord());
        }
        QVERIFY(store.PurgeDeleted());
        QTemporaryDir archives;
        const QString path = archives.filePath(QStringLiteral("b.tar.gz"));
        std::string problem;
        QVERIFY(fixtures::writeBytes(
            path, PackShopArchive({{kShopTableFileName, other.readFile(QString::fromUtf8(kShopTableFileName))}}, 0, problem)));

        Answers answers({openFile(path), clickOk, clickOk});
        program.trigger("RestoreAction");
        QCOMPARE(answers.seen.size(), 3);
        QVERIFY2(answers.seen[1].contains(QStringLiteral("1 种商品")), qPrintable(answers.seen[1]));
        QVERIFY2(answers.seen[2].contains(QStringLiteral("数据恢复成功")), qPrintable(answers.seen[2]));
        QCOMPARE(list.rowCount(), 1); // read through the store from the restored file, not the one set aside
    }
};

QTEST_MAIN(TestBackupWiring)
#include "tst_backupwiring.moc"
