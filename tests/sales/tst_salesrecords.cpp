// The records window's logic over real day files in a temporary run directory.
#include "FakeDialogs.h"
#include "Gbk.h"
#include "SalesRecords.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Converts a UTF-8 literal to GBK bytes, so the expected labels and fields compare byte for byte
// with what SalesRecords reads from the day files and produces.
QByteArray g(const char* utf8)
{
    return QByteArray::fromStdString(gbk(utf8));
}

// Builds one stored sale of five fields, each followed by the separator "qwerdesfd", then CRLF.
// Customer, product and price are fixed, so only quantity and amount vary between test rows.
QByteArray sale(const QByteArray& quantity, const QByteArray& amount)
{
    QByteArray out;
    for (const QByteArray& field : {g("零售客户"), g("测试商品 - K001"), g("25 元"), quantity, amount})
        out += field + "qwerdesfd";
    return out + "\r\n";
}

// Sales lines joined the way appends join them: one empty line between two sales.
QByteArray day(const QList<QByteArray>& sales)
{
    QByteArray out;
    for (const QByteArray& s : sales)
        out += (out.isEmpty() ? QByteArray() : QByteArray("\r\n")) + s;
    return out;
}

} // namespace

class TestSalesRecords : public QObject {
    Q_OBJECT

private:
    // Held through a pointer so init can put a fresh directory in place before each test; the
    // replaced QTemporaryDir removes its own directory when destroyed.
    std::unique_ptr<QTemporaryDir> dir_;
    // Shared by every SalesRecords that records() builds; tests queue confirm answers here and
    // read back the message boxes it recorded.
    FakeDialogs dialogs_;

    // A failed check here ends only this helper, but Qt Test still marks the calling test as
    // failed.
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir_->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // A new SalesRecords each call, so each test starts from what is on disk in the temporary
    // directory.
    SalesRecords records() { return SalesRecords(dir_->path().toStdString(), dialogs_); }

private slots:
    // Qt Test runs init before every test function, so each one gets an empty directory and a
    // default-constructed FakeDialogs with nothing carried over.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        dialogs_ = FakeDialogs();
    }

    // Each row gives the whole bytes of a day file and the label, item count and amount total the
    // records logic must derive from it.
    void totals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("label");
        QTest::addColumn<int>("count");
        QTest::addColumn<float>("total");
        // 1 + 3 = 4 items and 25 + 75 = 100.
        QTest::newRow("two K001 sales") << day({sale("1", g("25 元")), sale("3", g("75 元"))})
                                        << g("该天共售出商品： 4 件，总金额： 100 元") << 4 << 100.0f;
        // The second line splits into only three pieces, so it adds nothing; only the first sale's
        // 2 items and 50 count.
        QTest::newRow("a three-piece line adds nothing")
            << day({sale("2", g("50 元")), "aqwerdesfdbqwerdesfd3qwerdesfd\r\n"})
            << g("该天共售出商品： 2 件，总金额： 50 元") << 2 << 50.0f;
        // Quantities and amounts are signed: 5 + (-3) = 2 items and 125 + (-75) = 50.
        QTest::newRow("a return lowers the count") << day({sale("5", g("125 元")), sale("-3", g("-75 元"))})
                                                   << g("该天共售出商品： 2 件，总金额： 50 元") << 2 << 50.0f;
        // 1234567.5 fits in a float exactly, but the label prints six significant digits in
        // exponent form: 1.23457e+006.
        QTest::newRow("six digits of the total")
            << day({sale("1", g("1234567 元")), sale("1", g("0.5 元"))})
            << g("该天共售出商品： 2 件，总金额： 1.23457e+006 元") << 2 << 1234567.5f;
        // Above 2^24 = 16777216 a float step is 2, so 16777216 + 1 ties and rounds to even, back
        // to 16777216.
        QTest::newRow("single precision loses the unit past 2^24")
            << day({sale("1", g("16777216 元")), sale("1", g("1 元"))})
            << g("该天共售出商品： 2 件，总金额： 1.67772e+007 元") << 2 << 16777216.0f;
        // Rounded at every step: a sum kept in double would reach 16777218 here.
        QTest::newRow("each step is rounded")
            << day({sale("1", g("16777216 元")), sale("1", g("1 元")), sale("1", g("1 元"))})
            << g("该天共售出商品： 3 件，总金额： 1.67772e+007 元") << 3 << 16777216.0f;
        // Text that is not a number counts 0 in both totals, and so does an empty field; the
        // second sale has five empty fields.
        QTest::newRow("non-numbers count 0") << day({sale("abc", g("元")), sale(QByteArray(), QByteArray())})
                                             << g("该天共售出商品： 0 件，总金额： 0 元") << 0 << 0.0f;
        // The quantity is read as an integer, so "2.9" counts 2, while the amount keeps its
        // fraction, 72.5.
        QTest::newRow("decimal quantity counts its integer part") << day({sale("2.9", g("72.5 元"))})
                                                                  << g("该天共售出商品： 2 件，总金额： 72.5 元") << 2 << 72.5f;
        QTest::newRow("0-byte day") << QByteArray() << g("无当天销售记录") << 0 << 0.0f;
        // Blank lines hold no sale, so they give the same result as an empty file.
        QTest::newRow("only empty lines") << QByteArray("\r\n\r\n") << g("无当天销售记录") << 0 << 0.0f;
    }
    // Open selects the only day file. Delete stays enabled whenever a day is selected, even one
    // with no sales.
    void totals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, label);
        QFETCH(int, count);
        QFETCH(float, total);
        writeFile(QStringLiteral("2016-05-01.jl"), bytes);
        SalesRecords r = records();
        r.Open();
        QCOMPARE(r.selectedDay(), std::string("2016-05-01.jl"));
        QCOMPARE(QByteArray::fromStdString(r.totalText()), label);
        QCOMPARE(r.DayItemCount(), count);
        QCOMPARE(r.DayAmountTotal(), total);
        QVERIFY(r.deleteEnabled());
    }

    void rowsShowThePiecesAsStored()
    {
        // The first line is a normal sale, the second has three pieces and the third has six.
        writeFile(QStringLiteral("2016-05-01.jl"),
                  day({sale("1", g("25 元")), "aqwerdesfdbqwerdesfdc\r\n", "1qwerdesfd2qwerdesfd3qwerdesfd4qwerdesfd5qwerdesfd6qwerdesfd\r\n"}));
        SalesRecords r = records();
        r.Open();
        QCOMPARE(r.rows().size(), size_t(3));
        // Row fields keep the stored GBK bytes as they are.
        QCOMPARE(r.rows()[0], (SalesRecords::Row{gbk("零售客户"), gbk("测试商品 - K001"), gbk("25 元"), "1", gbk("25 元")}));
        // A short line is padded with empty strings.
        QCOMPARE(r.rows()[1], (SalesRecords::Row{"a", "b", "c", "", ""}));
        // A line with more than five pieces keeps only the first five.
        QCOMPARE(r.rows()[2], (SalesRecords::Row{"1", "2", "3", "4", "5"}));
    }

    // Only regular files named *.jl whose names do not start with a dot are days. The hidden file,
    // the temporary file, the .txt file and the directory named folder.jl are all left out.
    void daysAreFilesNamedJlInNameOrder()
    {
        // Written out of name order, so the expected list shows that Open sorts them.
        writeFile(QStringLiteral("2016-05-02.jl"), sale("2", g("50 元")));
        writeFile(QStringLiteral("2016-05-01.jl"), sale("1", g("25 元")));
        writeFile(QStringLiteral(".hidden.jl"), sale("9", g("9 元")));
        writeFile(QStringLiteral(".2016-05-03.jl.4242.tmp"), sale("9", g("9 元")));
        writeFile(QStringLiteral("notes.txt"), "x");
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("folder.jl")));
        SalesRecords r = records();
        r.Open();
        QCOMPARE(r.dayFiles(), (std::vector<std::string>{"2016-05-01.jl", "2016-05-02.jl"}));
        QCOMPARE(r.selectedDay(), std::string("2016-05-01.jl")); // the oldest day is shown first
        QCOMPARE(r.DayItemCount(), 1);
        // Open must leave the wait cursor balanced.
        QCOMPARE(dialogs_.waitCursorDepth, 0);

        r.ShowDay("2016-05-02.jl");
        QCOMPARE(QByteArray::fromStdString(r.totalText()), g("该天共售出商品： 2 件，总金额： 50 元"));
        // An empty name clears the view: no rows, delete disabled and the no-records label.
        r.ShowDay(std::string());
        QVERIFY(r.rows().empty());
        QVERIFY(!r.deleteEnabled());
        QCOMPARE(QByteArray::fromStdString(r.totalText()), g("无当天销售记录"));
    }

    void noDaysAtAll()
    {
        SalesRecords r = records();
        r.Open();
        QVERIFY(r.dayFiles().empty());
        QVERIFY(r.selectedDay().empty());
        // With no day selected there is nothing to delete.
        QVERIFY(!r.deleteEnabled());
        QCOMPARE(QByteArray::fromStdString(r.totalText()), g("无当天销售记录"));
    }

    void unreadableDayShowsEmptyButCanBeDeleted()
    {
        writeFile(QStringLiteral("2016-05-01.jl"), sale("1", g("25 元")));
        SalesRecords r = records();
        r.Open();
        // The file is removed after Open listed it, so ShowDay keeps the name selected but reads
        // nothing.
        QVERIFY(QFile::remove(dir_->filePath(QStringLiteral("2016-05-01.jl"))));
        r.ShowDay("2016-05-01.jl"); // gone meanwhile: nothing to read
        QVERIFY(r.rows().empty());
        QCOMPARE(QByteArray::fromStdString(r.totalText()), g("无当天销售记录"));
        QVERIFY(r.deleteEnabled());
    }

    void deleteDay_data()
    {
        // The single answer the fake dialogs give to the confirm question.
        QTest::addColumn<bool>("answer");
        QTest::newRow("cancel keeps the day") << false;
        QTest::newRow("OK deletes the day") << true;
    }
    void deleteDay()
    {
        QFETCH(bool, answer);
        writeFile(QStringLiteral("2016-05-01.jl"), sale("1", g("25 元")));
        writeFile(QStringLiteral("2016-05-02.jl"), sale("2", g("50 元")));
        SalesRecords r = records();
        r.Open();
        // Queued before DeleteDay, which asks exactly one question, about the selected first day.
        dialogs_.confirmAnswers.push_back(answer);
        r.DeleteDay();

        QCOMPARE(dialogs_.boxes.size(), size_t(1));
        // The question names the day without its .jl extension.
        QCOMPARE(toQString(dialogs_.boxes[0].text), QStringLiteral("您确定要删除： 2016-05-01 的商品记录？"));
        QCOMPARE(toQString(dialogs_.boxes[0].title), QStringLiteral("删除记录："));
        QVERIFY(dialogs_.boxes[0].question);
        QCOMPARE(QFile::exists(dir_->filePath(QStringLiteral("2016-05-01.jl"))), !answer);
        QVERIFY(QFile::exists(dir_->filePath(QStringLiteral("2016-05-02.jl"))));
        if (answer) {
            // A confirmed delete rereads the list and leaves nothing selected, even though another
            // day remains.
            QCOMPARE(r.dayFiles(), std::vector<std::string>{"2016-05-02.jl"});
            QVERIFY(r.selectedDay().empty());
            QVERIFY(r.rows().empty());
            QVERIFY(!r.deleteEnabled());
            QCOMPARE(QByteArray::fromStdString(r.totalText()), g("无当天销售记录"));
        } else {
            // A cancel keeps the list, the selection and the rows as they were.
            QCOMPARE(r.dayFiles().size(), size_t(2));
            QCOMPARE(r.selectedDay(), std::string("2016-05-01.jl"));
            QCOMPARE(r.rows().size(), size_t(1));
        }
    }

    void deletingTheOnlyDayLeavesNothing()
    {
        writeFile(QStringLiteral("2016-05-01.jl"), sale("1", g("25 元")));
        SalesRecords r = records();
        r.Open();
        // No answer is queued here and the file is still deleted, so with an empty queue the fake
        // dialogs confirm.
        r.DeleteDay();
        QVERIFY(r.dayFiles().empty());
        QVERIFY(!r.deleteEnabled());
        QCOMPARE(QByteArray::fromStdString(r.totalText()), g("无当天销售记录"));
        // Nothing else is left in the directory, hidden files included.
        QVERIFY(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
};

// The records logic needs no widgets, so no GUI application is created.
QTEST_GUILESS_MAIN(TestSalesRecords)
#include "tst_salesrecords.moc"
