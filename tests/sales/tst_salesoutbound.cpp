// The outbound window's logic on a real seed table and real day files.
#include "ErrorCodes.h"
#include "FileCalls.h"
#include "SalesFixture.h"
#include "SalesOutbound.h"

#include <QDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

// Lets the quantity box colour be used as a QTest data column.
Q_DECLARE_METATYPE(Colour)

namespace {

// Another process holding a lock on the whole table file until dropped, as a second running
// copy in the middle of a long operation would.
class ForeignLock {
public:
    // Drops the lock on destruction, so a failed test does not leave the child process holding the
    // table.
    ~ForeignLock() { drop(); }

    // fcntl record locks held by one process never block that same process, so the lock is taken
    // in a forked child. The child places a non-blocking write lock over the whole file (l_len 0
    // reaches the end) and reports the result through the ready pipe. It then waits on the hold
    // pipe until the parent closes its end.
    bool take(const QString& path)
    {
        int ready[2], hold[2];
        if (::pipe(ready) != 0 || ::pipe(hold) != 0)
            return false;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
            struct flock whole{};
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            // Holds 1 only when both the open and the lock succeeded.
            const char locked = fd >= 0 && ::fcntl(fd, F_SETLK, &whole) == 0;
            (void)!::write(ready[1], &locked, 1);
            char none;
            (void)!::read(hold[0], &none, 1); // returns once the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        // The parent keeps the write end of the hold pipe. Closing it gives the child end-of-file
        // and lets it exit, which releases the lock.
        release_ = hold[1];
        char locked = 0;
        (void)!::read(ready[0], &locked, 1);
        ::close(ready[0]);
        // If the child wrote nothing, the read returns end-of-file, locked stays 0 and take
        // reports failure.
        return locked == 1;
    }

    // Closing the hold pipe lets the child exit, and waitpid reaps it, so the lock is gone when
    // drop returns. A second call does nothing, because release_ is then -1.
    void drop()
    {
        if (release_ < 0)
            return;
        ::close(release_);
        release_ = -1;
        ::waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
};

// Message boxes that run a step when one is shown (the box is where the user would wait).
class HookedDialogs : public FakeDialogs {
public:
    // Runs after the fake has recorded the box, so a test can change conditions at the moment the
    // message would be shown.
    std::function<void()> onInform;
    void inform(const std::string& text, const std::string& title, MessageIcon icon) override
    {
        FakeDialogs::inform(text, title, icon);
        if (onInform)
            onInform();
    }
};

} // namespace

class TestSalesOutbound : public QObject {
    Q_OBJECT

private:
    // Both are created per test. cleanup resets sale_ before f_, so the sale goes before the
    // fixture whose store, list, day file and dialogs it was built on.
    std::unique_ptr<SalesFixture> f_;
    std::unique_ptr<SalesOutbound> sale_;

    // Opens the window logic with `row` selected in the list.
    void openSale(int row)
    {
        f_->list.selectRow(row);
        sale_ = std::make_unique<SalesOutbound>(f_->store, f_->list, f_->dayFile, f_->dialogs);
        sale_->PrefillSale();
    }

private slots:
    void init()
    {
        f_ = std::make_unique<SalesFixture>();
        QVERIFY(f_->open());
        // Confirms that row 0 is K001, so the row indexes the tests use map to known products.
        QCOMPARE(f_->list.cellText(0, 1), std::string("K001"));
    }
    void cleanup()
    {
        sale_.reset();
        f_.reset();
    }

    void k001SaleEndToEnd()
    {
        openSale(0);
        // The defaults are one piece at the product's price, with the customer text the fixture
        // supplies.
        QCOMPARE(QByteArray::fromStdString(sale_->productText()), g("测试商品 - K001"));
        QCOMPARE(QByteArray::fromStdString(sale_->priceText()), g("25 元"));
        QCOMPARE(QByteArray::fromStdString(sale_->amountText()), g("25 元"));
        QCOMPARE(QByteArray::fromStdString(sale_->customerText()), g("零售客户"));
        QCOMPARE(sale_->quantityText(), std::string("1"));
        QCOMPARE(sale_->quantityBackground(), SalesOutbound::NormalColour);

        QVERIFY(sale_->ConfirmSale());
        QCOMPARE(f_->dayBytes(), salesLine(g("零售客户"), g("测试商品 - K001"), g("25 元"), "1", g("25 元")));
        QCOMPARE(f_->stockOf("K001"), 99);
        QCOMPARE(f_->lastBox(), QStringLiteral("出库成功！"));
        QVERIFY(f_->dialogs.boxes.back().title.empty()); // "信息："
        QCOMPARE(f_->list.cellText(0, 4), std::string("99"));
        sale_->RestoreSelection();
        QCOMPARE(f_->list.selectedRow(), 0);
    }

    // Row 2 is K003, at 199. The reload after a sale selects row 0, and RestoreSelection brings
    // the sold row back.
    void laterRowIsSelectedAgainAfterTheReload()
    {
        openSale(2);
        QVERIFY(sale_->ConfirmSale());
        // A refused sale in unstoredLineRefusesTheSale leaves this count at 1, so a confirmed sale
        // adds exactly one reload.
        QCOMPARE(f_->seen.reloads, 2);
        QCOMPARE(f_->list.selectedRow(), 0); // what the reload does
        sale_->RestoreSelection();
        QCOMPARE(f_->list.selectedRow(), 2);
        QCOMPARE(f_->stockOf("K003"), 198);
        QCOMPARE(f_->stockOf("K001"), 100);
    }

    // With only low stock shown, the sale's reload keeps the list to those rows, and the sold
    // product is found again among them.
    void saleKeepsOnlyLowStockShown()
    {
        f_->list.setLowStockLevel(199); // K001 holds 100, K003 199
        f_->list.setLowStockOnly(true);
        QCOMPARE(f_->list.rowCount(), 2);
        openSale(1);
        QCOMPARE(QByteArray::fromStdString(sale_->productText()), g("测试商品 - K003"));
        QVERIFY(sale_->ConfirmSale());
        QCOMPARE(f_->stockOf("K003"), 198);
        QCOMPARE(f_->list.rowCount(), 2);
        QCOMPARE(f_->list.cellText(1, 4), std::string("198"));
        sale_->RestoreSelection();
        QCOMPARE(f_->list.selectedRow(), 1);
        QCOMPARE(f_->list.cellText(1, 1), std::string("K003"));
    }

    // Quantity typed over the default, then confirmed.
    void quantity_data()
    {
        QTest::addColumn<QByteArray>("quantity");
        QTest::addColumn<QByteArray>("amount");
        QTest::addColumn<Colour>("background");
        QTest::addColumn<int>("stockAfter");
        // The amount is the price, 25, times the quantity, and the stock goes down by the
        // quantity. A quantity above the stock turns the box red but still sells, leaving -1.
        // Empty or non-numeric text counts as 0, and a negative quantity raises the stock.
        QTest::newRow("two") << QByteArray("2") << g("50 元") << SalesOutbound::NormalColour << 98;
        QTest::newRow("equal to the stock stays white") << QByteArray("100") << g("2500 元") << SalesOutbound::NormalColour << 0;
        QTest::newRow("over the stock: red, sold anyway") << QByteArray("101") << g("2525 元") << SalesOutbound::WarningColour << -1;
        QTest::newRow("empty") << QByteArray() << g("0 元") << SalesOutbound::NormalColour << 100;
        QTest::newRow("return of three") << QByteArray("-3") << g("-75 元") << SalesOutbound::NormalColour << 103;
        QTest::newRow("not a number") << QByteArray("x") << g("0 元") << SalesOutbound::NormalColour << 100;
    }
    void quantity()
    {
        QFETCH(QByteArray, quantity);
        QFETCH(QByteArray, amount);
        QFETCH(Colour, background);
        QFETCH(int, stockAfter);
        openSale(0);
        sale_->setQuantityText(quantity.toStdString());
        QCOMPARE(QByteArray::fromStdString(sale_->amountText()), amount);
        QCOMPARE(sale_->quantityBackground(), background);
        QVERIFY(sale_->ConfirmSale());
        // The day line keeps the quantity text exactly as typed, even when it is empty or "x".
        QCOMPARE(f_->dayBytes(), salesLine(g("零售客户"), g("测试商品 - K001"), g("25 元"), quantity, amount));
        QCOMPARE(f_->stockOf("K001"), stockAfter);
    }

    void computeAmount_data()
    {
        QTest::addColumn<QByteArray>("price");
        QTest::addColumn<QByteArray>("quantity");
        QTest::addColumn<QByteArray>("amount");
        // The price is read from its leading number, so the unit is ignored. Full-width digits and
        // point count as ASCII ones, 19.9 times 3 gives 59.7, and an empty price gives 0.
        QTest::newRow("price with unit") << g("25 元") << QByteArray("2") << g("50 元");
        QTest::newRow("decimal price") << QByteArray("19.9") << QByteArray("3") << g("59.7 元");
        QTest::newRow("empty price") << QByteArray() << QByteArray("3") << g("0 元");
        QTest::newRow("full-width digits") << g("１２．５") << QByteArray("2") << g("25 元");
    }
    void computeAmount()
    {
        QFETCH(QByteArray, price);
        QFETCH(QByteArray, quantity);
        QFETCH(QByteArray, amount);
        openSale(0);
        sale_->setQuantityText(quantity.toStdString());
        sale_->setPriceText(price.toStdString());
        QCOMPARE(QByteArray::fromStdString(sale_->amountText()), amount);
    }

    void typedAmountIsRecordedAsTyped()
    {
        openSale(0);
        sale_->setQuantityText("2");
        sale_->setAmountText(gbk("45 元"));
        sale_->setCustomerText(gbk("老王"));
        QVERIFY(sale_->ConfirmSale());
        QCOMPARE(f_->dayBytes(), salesLine(g("老王"), g("测试商品 - K001"), g("25 元"), "2", g("45 元")));
        QCOMPARE(f_->stockOf("K001"), 98);
    }

    void zeroStockTurnsRedOnlyWhenTheQuantityChanges()
    {
        // Sets row 0's stock to 0 directly in the store through its bookmark, then reloads the
        // list so the sale sees zero.
        f_->store.GoToBookmark(f_->list.rowBookmark(0));
        QVERIFY(f_->store.ModifyRecord({{}, {}, {}, {}, FieldValue::intValue(0)}));
        f_->list.reload();
        openSale(0);
        // The default quantity of 1 already exceeds a stock of 0, yet the box stays normal until
        // the quantity is written again.
        QCOMPARE(sale_->quantityBackground(), SalesOutbound::NormalColour);
        sale_->setQuantityText("1");
        QCOMPARE(sale_->quantityBackground(), SalesOutbound::WarningColour);
    }

    void spinner_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QByteArray>("result");
        // The spinner runs from 1 to 100 and wraps at both ends. An empty or out-of-range start
        // jumps to 1 going up and to 100 going down, so 500 down gives 100 and -3 up gives 1.
        QTest::newRow("up") << QByteArray("5") << true << QByteArray("6");
        QTest::newRow("down") << QByteArray("5") << false << QByteArray("4");
        QTest::newRow("up from 100 wraps to 1") << QByteArray("100") << true << QByteArray("1");
        QTest::newRow("down from 1 wraps to 100") << QByteArray("1") << false << QByteArray("100");
        QTest::newRow("up from empty") << QByteArray() << true << QByteArray("1");
        QTest::newRow("down from empty") << QByteArray() << false << QByteArray("100");
        QTest::newRow("down from a typed 500") << QByteArray("500") << false << QByteArray("100");
        QTest::newRow("up from -3") << QByteArray("-3") << true << QByteArray("1");
    }
    void spinner()
    {
        QFETCH(QByteArray, start);
        QFETCH(bool, up);
        QFETCH(QByteArray, result);
        openSale(0);
        sale_->setQuantityText(start.toStdString());
        up ? sale_->SpinUp() : sale_->SpinDown();
        QCOMPARE(QByteArray::fromStdString(sale_->quantityText()), result);
        // The write runs the amount and the stock check like a typed change.
        QCOMPARE(sale_->amountText(), RealToText(25.0 * result.toInt()) + gbk(" 元"));
        QCOMPARE(sale_->quantityBackground(), SalesOutbound::NormalColour);
    }

    // Leaving a box rewrites its text as a clean number; only a real change recomputes the amount.
    void leavingABox_data()
    {
        QTest::addColumn<bool>("priceBox");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QByteArray>("after");
        // The price is rewritten as its leading number with six significant digits (1234567
        // becomes 1.23457e+006), and zero or no number leaves it empty. The quantity keeps its
        // leading integer, is capped at 32767, and zero empties it.
        QTest::newRow("price loses its unit") << true << g("25 元") << QByteArray("25");
        QTest::newRow("price without a number empties") << true << g("元") << QByteArray();
        QTest::newRow("price zero empties") << true << QByteArray("0.0") << QByteArray();
        QTest::newRow("price to single precision") << true << QByteArray("19.90") << QByteArray("19.9");
        QTest::newRow("price six digits") << true << QByteArray("1234567") << QByteArray("1.23457e+006");
        QTest::newRow("price already clean") << true << QByteArray("12.5") << QByteArray("12.5");
        QTest::newRow("quantity clean") << false << QByteArray("12") << QByteArray("12");
        QTest::newRow("quantity clamped") << false << QByteArray("99999") << QByteArray("32767");
        QTest::newRow("quantity negative clamped") << false << QByteArray("-9999") << QByteArray("-9999");
        QTest::newRow("quantity zero empties") << false << QByteArray("-0") << QByteArray();
        QTest::newRow("quantity leading integer") << false << QByteArray("7-1") << QByteArray("7");
    }
    void leavingABox()
    {
        QFETCH(bool, priceBox);
        QFETCH(QByteArray, typed);
        QFETCH(QByteArray, after);
        openSale(0);
        if (priceBox)
            sale_->setPriceText(typed.toStdString());
        else
            sale_->setQuantityText(typed.toStdString());
        // The amount gets a marker text. The amount keeps it only if leaving the box leaves the
        // text unchanged. For example, "12.5" stays and keeps the marker, while "25 元" becomes
        // "25" and the amount is recomputed.
        sale_->setAmountText("typed");
        priceBox ? sale_->PriceBoxLeft() : sale_->QuantityBoxLeft();
        const std::string text = priceBox ? sale_->priceText() : sale_->quantityText();
        QCOMPARE(QByteArray::fromStdString(text), after);
        QCOMPARE(sale_->amountText() == "typed", typed == after);
    }

    // Leaving without ConfirmSale writes no day file, changes no stock and shows no box.
    void closingRecordsNothing()
    {
        openSale(1);
        sale_->setQuantityText("5");
        sale_->RestoreSelection();
        QCOMPARE(f_->list.selectedRow(), 1);
        QVERIFY(!QFile::exists(f_->dayPath));
        QCOMPARE(f_->stockOf("K002"), 200);
        QVERIFY(f_->dialogs.boxes.empty());
    }

    // With a success notice, a recorded sale is told through it and no box opens; a refused
    // sale still shows its box and tells the notice nothing.
    void successNoticeTakesOnlyTheSuccess_data()
    {
        QTest::addColumn<bool>("dayFileBlocked"); // a directory where today's file goes
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("stock");
        QTest::newRow("recorded") << false << "出库成功！" << "" << 99;
        QTest::newRow("line not stored") << true << "" << "销售记录保存失败，库存未扣减，请检查磁盘后重试！" << 100;
    }
    // The notice is set before PrefillSale. A recorded sale is reported only through it, so
    // lastBox is empty. A refused sale still shows its box, and the notice is not called.
    void successNoticeTakesOnlyTheSuccess()
    {
        QFETCH(bool, dayFileBlocked);
        QFETCH(QString, notice);
        QFETCH(QString, box);
        QFETCH(int, stock);
        if (dayFileBlocked)
            QVERIFY(QDir(f_->dir.path()).mkdir(QStringLiteral("2016-05-01.jl")));
        f_->list.selectRow(0);
        SalesOutbound sale(f_->store, f_->list, f_->dayFile, f_->dialogs);
        QStringList told;
        sale.setSuccessNotice([&told](const std::string& text) { told << toQString(text); });
        sale.PrefillSale();
        QCOMPARE(sale.ConfirmSale(), !dayFileBlocked);
        QCOMPARE(told, notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(f_->lastBox(), box);
        QCOMPARE(f_->stockOf("K001"), stock);
    }

    // A sale that cannot be written to the day file must not lower the stock, and must say so.
    void unstoredLineRefusesTheSale_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("directory where the day file goes") << QStringLiteral("directory");
        QTest::newRow("disk full") << QStringLiteral("enospc");
        QTest::newRow("zero byte in today's file") << QStringLiteral("zero");
    }
    // Each fault stops the append. The stock stays at 100, the list gets no reload from the
    // refused sale, and an existing day keeps its earlier bytes.
    void unstoredLineRefusesTheSale()
    {
        QFETCH(QString, fault);
        const QByteArray earlier = salesLine(g("零售客户"), g("测试商品 - K001"), g("25 元"), "1", g("25 元"))
            + (fault == QLatin1String("zero") ? QByteArray(1, '\0') : QByteArray());
        if (fault == QLatin1String("directory")) {
            QVERIFY(QDir(f_->dir.path()).mkdir(QStringLiteral("2016-05-01.jl")));
        } else {
            QFile file(f_->dayPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        FileCalls calls;
        if (fault == QLatin1String("enospc"))
            calls.write = [](int, const void*, size_t) -> ssize_t { errno = ENOSPC; return -1; };

        f_->list.selectRow(0);
        SalesOutbound sale(f_->store, f_->list, f_->dayFile, f_->dialogs);
        sale.PrefillSale();
        {
            const filecalls::Override injected(calls);
            QVERIFY(!sale.ConfirmSale()); // the window stays open for another try
        }
        QCOMPARE(f_->lastBox(), QStringLiteral("销售记录保存失败，库存未扣减，请检查磁盘后重试！"));
        QCOMPARE(f_->stockOf("K001"), 100);
        QCOMPARE(f_->seen.reloads, 1);
        if (fault != QLatin1String("directory"))
            QCOMPARE(f_->dayBytes(), earlier);

        // Once the cause is gone the same window records the sale.
        SalesDayFile healthy(f_->dir.path().toStdString(), f_->clock);
        if (fault == QLatin1String("directory"))
            QVERIFY(QDir(f_->dayPath).removeRecursively());
        if (fault == QLatin1String("zero"))
            QVERIFY(QFile::remove(f_->dayPath));
        SalesOutbound retry(f_->store, f_->list, healthy, f_->dialogs);
        retry.PrefillSale();
        QVERIFY(retry.ConfirmSale());
        QCOMPARE(f_->stockOf("K001"), 99);
    }

    // The line is stored, then the table refuses the stock write (EIO): the store's text is
    // shown and the window closes; the sale stays in its intent file, and the stock follows
    // before the next sale.
    void failedStockWriteIsSettledBeforeTheNextSale()
    {
        // From the day's rename until the message box, the table refuses every write.
        static bool writesFail;
        // A static keeps its value from earlier calls, so it is reset here before each run.
        writesFail = false;
        // Only pwrite and rename are replaced. The rename that stores the day's line turns failure
        // on, so the line lands but the table's write of the new stock fails with EIO.
        static const FileCalls failWritesAfterRename{
            .pwrite = [](int fd, const void* data, size_t n, off_t offset) -> ssize_t {
                if (!writesFail)
                    return ::pwrite(fd, data, n, offset);
                errno = EIO;
                return -1;
            },
            .rename =
                [](const char* from, const char* to) {
                    writesFail = true;
                    return ::rename(from, to);
                },
        };
        HookedDialogs dialogs;
        // The message box turns writes back on, so whatever runs after it uses the table normally.
        dialogs.onInform = [] { writesFail = false; };

        f_->list.selectRow(0);
        SalesOutbound sale(f_->store, f_->list, f_->dayFile, dialogs);
        sale.PrefillSale();
        sale.setQuantityText("4");
        {
            const filecalls::Override injected(failWritesAfterRename);
            // ConfirmSale returns true here: the line is already stored, so the window closes even
            // though the stock write failed.
            QVERIFY(sale.ConfirmSale());
        }
        QCOMPARE(dialogs.boxes.size(), size_t(1));
        // Exactly one box is shown, with the store's text for a hardware fault, and no success
        // box.
        QCOMPARE(dialogs.boxes[0].text, StoreErrorText(StoreError::HardwareFault));
        const QByteArray line = salesLine(g("零售客户"), g("测试商品 - K001"), g("25 元"), "4", g("100 元"));
        QCOMPARE(f_->dayBytes(), line);
        QCOMPARE(f_->stockOf("K001"), 100);
        // One hidden intent file remains and holds the unfinished sale of 4 pieces.
        QCOMPARE(QDir(f_->dir.path()).entryList({QStringLiteral(".sale-*")}, QDir::Files | QDir::Hidden).size(), 1);

        f_->list.selectRow(0);
        SalesOutbound next(f_->store, f_->list, f_->dayFile, f_->dialogs);
        next.PrefillSale();
        // This sale first settles the intent and then makes its own: 100 - 4 - 1 = 95. The intent
        // file is removed.
        QVERIFY(next.ConfirmSale());
        QCOMPARE(f_->lastBox(), QStringLiteral("出库成功！"));
        QCOMPARE(f_->stockOf("K001"), 95);
        QCOMPARE(QDir(f_->dir.path()).entryList({QStringLiteral(".sale-*")}, QDir::Files | QDir::Hidden).size(), 0);
    }

    // Another copy holds the whole table: the sale is refused before anything is stored, with
    // the store's text, and the window stays open for another try.
    void lockedTableRefusesBeforeTheLine()
    {
        ForeignLock lock;
        // The foreign process now holds the table, so the store's lock attempt fails.
        QVERIFY(lock.take(f_->tablePath));
        f_->list.selectRow(0);
        SalesOutbound sale(f_->store, f_->list, f_->dayFile, f_->dialogs);
        sale.PrefillSale();
        QVERIFY(!sale.ConfirmSale());
        QCOMPARE(f_->lastBox(), QStringLiteral("加锁文件失败"));
        lock.drop();
        QVERIFY(!QFile::exists(f_->dayPath));
        QCOMPARE(f_->stockOf("K001"), 100);
        // The listing includes hidden files, so any intent or temporary file would appear. Only
        // the table file may be there.
        QCOMPARE(QDir(f_->dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("商品数据库.edb")});
    }

    void noSelectedRowWritesNoStock()
    {
        f_->store.GoToRecord(1); // a current record the sale must not touch
        // With no row selected, the product shows as " - " and the price and amount are empty.
        openSale(-1);
        QCOMPARE(QByteArray::fromStdString(sale_->productText()), QByteArray(" - "));
        QVERIFY(sale_->priceText().empty());
        QVERIFY(sale_->amountText().empty());
        sale_->setQuantityText("2");
        QVERIFY(!sale_->ConfirmSale());
        // The sale is refused with a box, and the checks below show that no product's stock
        // changed.
        QCOMPARE(f_->lastBox(), QStringLiteral("请先在商品列表中选择要出库的商品！"));
        QVERIFY(!QFile::exists(f_->dayPath));
        QCOMPARE(f_->stockOf("K001"), 100);
        QCOMPARE(f_->stockOf("K002"), 200);
        QCOMPARE(f_->stockOf("K003"), 199);
        QCOMPARE(f_->stockOf("K004"), 200);
        sale_->RestoreSelection();
        QCOMPARE(f_->list.selectedRow(), -1);
    }

    // Another running copy deleted the product while the window was open.
    void vanishedProductWritesNoStock()
    {
        openSale(1);
        // A second RecordStore on the same table stands in for another running copy. Deleting and
        // purging row 1's record leaves its bookmark pointing at nothing.
        RecordStore other;
        QVERIFY(other.OpenTable(f_->tablePath.toStdString(), std::string()));
        QVERIFY(other.GoToBookmark(f_->list.rowBookmark(1)));
        QVERIFY(other.DeleteRecord());
        QVERIFY(other.PurgeDeleted());
        QVERIFY(!sale_->ConfirmSale());
        // The sale finds its product gone: no day file is written and no remaining stock changes.
        QCOMPARE(f_->lastBox(), QStringLiteral("该商品已不存在，出库未完成！"));
        QVERIFY(!QFile::exists(f_->dayPath));
        QCOMPARE(f_->stockOf("K001"), 100);
        QCOMPARE(f_->stockOf("K003"), 199);
        QCOMPARE(f_->stockOf("K004"), 200);
    }

    void secondSaleOfTheDayReadsBackAsTwoLines()
    {
        openSale(0);
        QVERIFY(sale_->ConfirmSale());
        openSale(0);
        sale_->setQuantityText("3");
        QVERIFY(sale_->ConfirmSale());
        const auto lines = ReadSalesDay(f_->dayPath.toStdString());
        // Two lines are read back, because the empty line between the sales is skipped on reading.
        // The stock falls by 1 and then by 3: 100 - 1 - 3 = 96.
        QCOMPARE(lines.size(), size_t(2));
        QCOMPARE(lines[1][3], std::string("3"));
        QCOMPARE(QByteArray::fromStdString(lines[1][4]), g("75 元"));
        QCOMPARE(f_->stockOf("K001"), 96);
    }
};

QTEST_GUILESS_MAIN(TestSalesOutbound)
#include "tst_salesoutbound.moc"
