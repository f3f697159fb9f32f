// The 备份数据 / 恢复数据 commands and the backup at closing over scripted dialogs and a real
// folder: what is asked, what is told, and what lands on disk for each answer.
#include "ArchiveBuilder.h"
#include "BackupCommands.h"
#include "FakeClock.h"
#include "FakeDialogs.h"
#include "FolderPresence.h"
#include "ShopArchive.h"
#include "ShopBackup.h"
#include "Resources.h"
#include "ShopFolder.h"

#include <QTest>

#include <deque>

namespace {

// FakeDialogs with the two path dialogs answering from queues; empty queues cancel.
struct PathDialogs : FakeDialogs {
    // Answers for the save dialogs, used front first, one per dialog; a test that sets one answer
    // gets an empty string (a cancel) for any second dialog.
    std::deque<std::string> savePaths;
    std::deque<std::string> openPaths;
    std::vector<std::string> proposed;   // what each save dialog proposed
    // Counts open dialogs, so the restore test can show that a refusal for another running copy
    // comes before any file is asked for.
    int openRequests = 0;

    std::string chooseSavePath(const std::string& proposedPath, const std::string&, const std::string&) override
    {
        proposed.push_back(proposedPath);
        return take(savePaths);
    }
    std::string chooseOpenPath(const std::string&, const std::string&) override
    {
        ++openRequests;
        return take(openPaths);
    }
    // Pops the front answer so each dialog uses up its own; an empty queue returns an empty string
    // without touching the deque.
    static std::string take(std::deque<std::string>& answers)
    {
        if (answers.empty())
            return {};
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Boxes hold GBK text; converting to UTF-8 lets tests match UTF-8 literals, and an empty
    // string when no box was shown lets the empty-prefix checks pass.
    std::string lastText() const { return boxes.empty() ? std::string() : gbkToUtf8(boxes.back().text); }
};

// A seeded shop folder with a fake clock and fake dialogs; presence is declared before commands,
// so commands, which holds a reference to it, is destroyed first.
struct Shop : ShopFolder {
    FakeClock clock;
    PathDialogs dialogs;
    std::unique_ptr<FolderPresence> presence;
    std::unique_ptr<BackupCommands> commands;

    bool start()
    {
        // One sales line in a day file for the clock's date, so a backup of this shop holds the
        // table and exactly one day file, reported as 1 天.
        if (!write() || !writeFile("2016-05-01.jl", gbk("零售客户qwerdesfd可乐 - K001qwerdesfd3qwerdesfd2qwerdesfd6 元qwerdesfd\r\n")))
            return false;
        // Marks this folder as in use by this copy, which a second FolderPresence on the same
        // directory can detect.
        presence = std::make_unique<FolderPresence>(runDirectory());
        commands = std::make_unique<BackupCommands>(runDirectory(), dialogs, clock, *presence);
        return true;
    }
};

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

class TestBackupCommands : public QObject {
    Q_OBJECT

private slots:
    // The proposed name joins the fake clock's time as year-month-day-hourminutesecond,
    // 2016-05-01-090703, under 备份, but the archive goes only where the dialog answered.
    void backUpWritesWhereTheUserChose()
    {
        Shop shop;
        QVERIFY(shop.start());
        QTemporaryDir elsewhere;
        const std::string chosen = elsewhere.filePath(QStringLiteral("店里.tar.gz")).toStdString();
        shop.dialogs.savePaths = {chosen};
        shop.commands->backUp();

        QCOMPARE(shop.dialogs.proposed.size(), size_t(1));
        QCOMPARE(QString::fromStdString(shop.dialogs.proposed[0]),
                 shop.dir.filePath(QStringLiteral("备份/orvanto-备份-2016-05-01-090703.tar.gz")));
        const ShopArchiveContents contents = UnpackShopArchive(chosen);
        QVERIFY2(contents.problem.empty(), gbkToUtf8(contents.problem).c_str());
        // Index order is checked: the seed table first, then the day file.
        QCOMPARE(contents.files.size(), size_t(2));
        QCOMPARE(contents.files[0].bytes, shop.readFile(QString::fromUtf8(kShopTableFileName)));
        QCOMPARE(contents.files[1].bytes, shop.readFile("2016-05-01.jl"));
        QVERIFY2(contains(shop.dialogs.lastText(), "备份成功") && contains(shop.dialogs.lastText(), "1 天的销售记录"),
                 shop.dialogs.lastText().c_str());
    }

    // A shop kept elsewhere (the shared database) comes in as a source: its files are archived,
    // not the run directory's.
    void backUpFromAnotherSource()
    {
        Shop shop;
        QVERIFY(shop.start());
        ShopFolder elsewhere;
        QVERIFY(elsewhere.write());
        QVERIFY(elsewhere.writeFile("2016-07-01.jl", "x"));
        // The source replaces what backUp archives; the lambda captures elsewhere by reference,
        // which stays alive until the test ends, past the backUp call.
        shop.commands->setSource([&](const std::string& path, const LocalDateTime& now) {
            return WriteBackup(ReadQuietFolder(elsewhere.runDirectory()), path, now);
        });
        const std::string chosen = shop.dir.filePath(QStringLiteral("b.tar.gz")).toStdString();
        shop.dialogs.savePaths = {chosen};
        shop.commands->backUp();
        const ShopArchiveContents contents = UnpackShopArchive(chosen);
        QCOMPARE(contents.files.size(), size_t(2));
        // Only the other folder's day file is present, so the run directory's 2016-05-01.jl was
        // not archived.
        QCOMPARE(contents.files[1].name, "2016-07-01.jl");
        QVERIFY(contains(shop.dialogs.lastText(), "备份成功"));
    }

    void backUpCancelledOrRefused_data()
    {
        QTest::addColumn<QString>("answer"); // empty: cancelled; relative paths lie under the shop
        QTest::addColumn<QString>("told");   // start of the box; empty: no box at all
        QTest::newRow("cancelled") << QString() << QString();
        // The relative answer is resolved under the shop folder, whose no/such/folder parents do
        // not exist, so writing fails.
        QTest::newRow("folder that does not exist") << "no/such/folder/b.tar.gz" << QStringLiteral("备份失败！");
    }
    void backUpCancelledOrRefused()
    {
        QFETCH(QString, answer);
        QFETCH(QString, told);
        Shop shop;
        QVERIFY(shop.start());
        if (!answer.isEmpty())
            shop.dialogs.savePaths = {shop.dir.filePath(answer).toStdString()};
        shop.commands->backUp();
        // For the cancelled row told is empty, so this comparison of an empty prefix passes on its
        // own; the box count below is what proves no box appeared.
        QCOMPARE(QString::fromStdString(shop.dialogs.lastText()).left(told.size()), told);
        QCOMPARE(shop.dialogs.boxes.size(), size_t(told.isEmpty() ? 0 : 1));
        // Neither answer may leave anything in 备份, not even a partial archive.
        QVERIFY(QDir(shop.dir.filePath(QStringLiteral("备份"))).isEmpty());
    }

    void restore_data()
    {
        QTest::addColumn<QString>("archive");  // "good", "bad", or empty for a cancelled dialog
        QTest::addColumn<bool>("otherCopy");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<QString>("told");     // a part of the last box; empty: no box at all
        QTest::newRow("confirmed") << "good" << false << true << true << QStringLiteral("数据恢复成功");
        QTest::newRow("declined") << "good" << false << false << false << QStringLiteral("确定要恢复吗");
        QTest::newRow("another copy running") << "good" << true << true << false << QStringLiteral("另一个窗口");
        QTest::newRow("archive with a link") << "bad" << false << true << false
                                             << QStringLiteral("不属于本程序数据的内容");
        QTest::newRow("cancelled") << QString() << false << true << false << QString();
    }
    void restore()
    {
        QFETCH(QString, archive);
        QFETCH(bool, otherCopy);
        QFETCH(bool, confirmed);
        QFETCH(bool, restored);
        QFETCH(QString, told);
        Shop shop;
        QVERIFY(shop.start());
        QTemporaryDir archives;
        const QString path = archives.filePath(QStringLiteral("b.tar.gz"));
        std::string problem;
        // writeArchive can put a symbolic link entry into a tar, which the restore must reject as
        // not belonging to the program's data.
        if (archive == "bad")
            QVERIFY(writeArchive(path, {{kShopTableFileName, ProductSeedFile()},
                                        {"2016-06-03.jl", {}, AE_IFLNK, "/etc/passwd"}}));
        else
            QVERIFY(fixtures::writeBytes(path, PackShopArchive({{kShopTableFileName, ProductSeedFile()},
                                                                {"2016-06-01.jl", "a"},
                                                                {"2016-06-02.jl", "b"}},
                                                               0, problem)));
        if (!archive.isEmpty())
            shop.dialogs.openPaths = {path.toStdString()};
        // One answer for the confirmation question; rows that never reach it leave it unused.
        shop.dialogs.confirmAnswers = {confirmed};
        std::unique_ptr<FolderPresence> other;
        // A second FolderPresence on the same directory stands for another copy of the program
        // running on it.
        if (otherCopy)
            other = std::make_unique<FolderPresence>(shop.runDirectory());
        // Every refused, declined or cancelled row must leave the folder listing identical to this
        // snapshot.
        const QStringList before = shop.entries();

        QCOMPARE(shop.commands->restore(), restored);
        QVERIFY2(QString::fromStdString(shop.dialogs.lastText()).contains(told), shop.dialogs.lastText().c_str());
        QCOMPARE(shop.dialogs.boxes.empty(), told.isEmpty());
        QCOMPARE(shop.dialogs.openRequests, otherCopy ? 0 : 1);
        if (!restored) {
            QCOMPARE(shop.entries(), before);
            return;
        }
        // What the confirmation showed, and what is there now.
        const std::string question = gbkToUtf8(shop.dialogs.boxes[0].text);
        QVERIFY2(contains(question, "种商品") && contains(question, "2016-06-01.jl") && contains(question, "2016-06-02.jl")
                     && contains(question, "共 2 天"),
                 question.c_str());
        QVERIFY(shop.dialogs.boxes[0].question);
        QCOMPARE(shop.readFile("2016-06-01.jl"), "a");
        // The shop's old day file is gone from the folder but kept in 恢复前数据- followed by the
        // clock's time, as moved aside, not deleted.
        QVERIFY(!QFile::exists(shop.dir.filePath("2016-05-01.jl")));
        QVERIFY(QFile::exists(shop.dir.filePath(QStringLiteral("恢复前数据-2016-05-01-090703/2016-05-01.jl"))));
    }

    // The backup at closing keeps the newest ones of its own names, and touches nothing else.
    void backupAtCloseKeepsTheNewest()
    {
        Shop shop;
        QVERIFY(shop.start());
        const QString folder = shop.dir.filePath(QStringLiteral("备份"));
        QVERIFY(QDir().mkpath(folder));
        // Keeping 2 with the new 090703 backup leaves it and 090000; both April archives go, while
        // names not matching the dated pattern stay, even one that shares the orvanto-备份- prefix.
        const QStringList older = {"orvanto-备份-2016-04-01-080000.tar.gz", "orvanto-备份-2016-04-30-235959.tar.gz",
                                   "orvanto-备份-2016-05-01-090000.tar.gz"};
        for (const QString& name : older + QStringList{"我的备份.tar.gz", "orvanto-备份-旧.tar.gz"})
            QVERIFY(fixtures::writeBytes(folder + "/" + name, "old"));

        shop.commands->backUpAtClose(2);
        QCOMPARE(sorted(QDir(folder).entryList(QDir::Files)),
                 sorted({"orvanto-备份-2016-05-01-090000.tar.gz", "orvanto-备份-2016-05-01-090703.tar.gz",
                         "我的备份.tar.gz", "orvanto-备份-旧.tar.gz"}));
        QVERIFY(UnpackShopArchive((folder + "/orvanto-备份-2016-05-01-090703.tar.gz").toStdString()).problem.empty());
        QVERIFY(shop.dialogs.boxes.empty());

        // Moving the clock a minute gives any new backup a different name, so a file written
        // despite the off setting would raise the count to 5.
        shop.clock.time.minute = 8;
        shop.commands->backUpAtClose(0); // off: nothing written, nothing deleted
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 4);
    }
};

// No widgets are needed: every dialog here is answered by PathDialogs.
QTEST_GUILESS_MAIN(TestBackupCommands)
#include "tst_backupcommands.moc"
