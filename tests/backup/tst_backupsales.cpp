// Backups taken while another copy of the program sells (a child process making real sales), and
// after a copy died half-way through a sale: every archive restores to a table and day files
// that agree, the units sold making up exactly what the stock went down by.
#include "ChildProcess.h"
#include "FolderPresence.h"
#include "SaleIntent.h"
#include "ShopBackup.h"
#include "ShopFolder.h"
#include "ShopRestore.h"

#include <QTest>

namespace {

constexpr int kStartStock = 100; // K001 in the seed table
const LocalDateTime kNow{2016, 5, 1, 18, 0, 0};

// Another copy selling K001: with a pause after each sale, or killed at a step of one sale.
struct Seller : ChildProcess {
    Seller(const ShopFolder& shop, int sales, int quantity, int pauseMs)
        : ChildProcess({ORVANTO_SALEWORKER, shop.runDirectory(), std::to_string(sales), std::to_string(quantity),
                        "pause", std::to_string(pauseMs)})
    {
    }
    Seller(const ShopFolder& shop, int sales, int quantity, int killSale, int killStep)
        : ChildProcess({ORVANTO_SALEWORKER, shop.runDirectory(), std::to_string(sales), std::to_string(quantity),
                        std::to_string(killSale), std::to_string(killStep)})
    {
    }
};

struct Restored {
    int stock = 0;
    int sold = 0;
    QString problem;
};

// The archive restored into an empty folder of its own, read back.
Restored restoreArchive(const QString& archive)
{
    Restored out;
    const ShopArchiveContents contents = UnpackShopArchive(archive.toStdString());
    if (!contents.problem.empty()) {
        out.problem = QString::fromStdString(gbkToUtf8(contents.problem));
        return out;
    }
    QTemporaryDir target;
    FolderPresence mark(target.path().toStdString());
    const RestoreOutcome restored = RestoreShopFiles(target.path().toStdString(), contents.files, mark, kNow);
    if (!restored.restored) {
        out.problem = QString::fromStdString(gbkToUtf8(restored.problem));
        return out;
    }
    out.stock = stockIn(target.path().toStdString(), "K001");
    out.sold = unitsSoldIn(target.path().toStdString());
    return out;
}

} // namespace

class TestBackupSales : public QObject {
    Q_OBJECT

private slots:
    void backupsWhileAnotherCopySells()
    {
        ShopFolder shop;
        QVERIFY(shop.write());
        QTemporaryDir archives;
        constexpr int kSales = 150;
        // The seller pauses between a sale's line and its stock write, where a copy taken without
        // the sale's lock would hold the one without the other, and after each sale, as at a till:
        // selling without a break it would hold its record nearly all the time.
        Seller seller(shop, kSales, 2, 5);
        QVERIFY(seller.started());
        std::string line;
        QVERIFY(seller.readLine(line));
        QCOMPARE(line, "ready");

        // Backups one after another, never waiting for the seller, for as long as it sells (its day
        // file tells, without a lock), then one more after it.
        QStringList taken;
        bool selling = true;
        for (int i = 0; selling && i < 20000; ++i) {
            selling = unitsSoldIn(shop.runDirectory()) < kSales * 2;
            const QString path = archives.filePath(QStringLiteral("b%1.tar.gz").arg(i));
            const BackupOutcome outcome = BackUpFolder(shop.runDirectory(), path.toStdString(), kNow);
            QVERIFY2(outcome.written, gbkToUtf8(outcome.problem).c_str());
            taken << path;
        }
        QVERIFY(exitedCleanly(seller.wait()));

        int lastSold = 0;
        for (const QString& path : taken) {
            const Restored restored = restoreArchive(path);
            QVERIFY2(restored.problem.isEmpty(), qPrintable(restored.problem));
            QCOMPARE(restored.sold, kStartStock - restored.stock);
            QVERIFY(restored.sold >= lastSold); // later backups never lose a sale
            lastSold = restored.sold;
        }
        QCOMPARE(lastSold, kSales * 2);
    }

    // A copy killed at each step of its second sale: the backup settles what it left first.
    void backupAfterACopyDied_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("sold"); // units the archive holds
        const struct { const char* name; int step; int sold; } steps[] = {
            {"intent written", saleSteps::IntentWritten, 3},
            {"day renamed", saleSteps::DayRenamed, 6},
            {"write marked", saleSteps::WriteMarked, 6},
            {"stock written", saleSteps::StockWritten, 6},
            {"stock synced", saleSteps::StockSynced, 6},
            {"intent removed", saleSteps::IntentRemoved, 6},
        };
        for (const auto& s : steps)
            QTest::newRow(s.name) << s.step << s.sold;
    }
    void backupAfterACopyDied()
    {
        QFETCH(int, step);
        QFETCH(int, sold);
        ShopFolder shop;
        QVERIFY(shop.write());
        {
            Seller killed(shop, 3, 3, 2, step);
            QVERIFY(killed.started());
            QVERIFY(killedBySigkill(killed.wait()));
        }
        QTemporaryDir archives;
        const QString path = archives.filePath(QStringLiteral("b.tar.gz"));
        const BackupOutcome outcome = BackUpFolder(shop.runDirectory(), path.toStdString(), kNow);
        QVERIFY2(outcome.written, gbkToUtf8(outcome.problem).c_str());
        const Restored restored = restoreArchive(path);
        QVERIFY2(restored.problem.isEmpty(), qPrintable(restored.problem));
        QCOMPARE(restored.sold, sold);
        QCOMPARE(restored.stock, kStartStock - sold);
        // The shop itself was settled, not only its copy.
        QCOMPARE(stockIn(shop.runDirectory(), "K001"), kStartStock - sold);
        QVERIFY(!AnyInterruptedSale(shop.runDirectory()));
    }
};

QTEST_GUILESS_MAIN(TestBackupSales)
#include "tst_backupsales.moc"
