// The lazy loader against real shared libraries: a found library gives working functions, every
// way of failing gives null and says why, and racing first users open it once.
#include "LazyLibrary.h"

#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Maths {
    double (*cosine)(double) = nullptr;
    double (*squareRoot)(double) = nullptr;
};

std::atomic<int> binds{0};

bool bindMaths(LibrarySymbols& s, Maths& m)
{
    ++binds;
    return s.resolve("cos", m.cosine) && s.resolve("sqrt", m.squareRoot);
}

bool bindWithMissing(LibrarySymbols& s, Maths& m)
{
    return s.resolve("cos", m.cosine) && s.resolve("orvanto_no_such_function", m.squareRoot);
}

bool refuseSetUp(LibrarySymbols& s, Maths& m)
{
    s.resolve("cos", m.cosine);
    return false;
}

} // namespace

class TestLazyLibrary : public QObject {
    Q_OBJECT
private slots:
    void resolvesTheTable()
    {
        const LazyLibrary<Maths> maths("libm.so.6", bindMaths);
        const Maths* m = maths.get();
        QVERIFY(m);
        QCOMPARE(m->cosine(0.0), 1.0);
        QCOMPARE(m->squareRoot(9.0), 3.0);
        QVERIFY(maths.error().empty());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("soname");
        QTest::addColumn<int>("bind");
        QTest::addColumn<QString>("error");
        QTest::newRow("no such library") << "liborvanto-none.so.9" << 0 << "liborvanto-none.so.9";
        QTest::newRow("a symbol is missing") << "libm.so.6" << 1 << "missing symbol orvanto_no_such_function";
        QTest::newRow("set-up refused") << "libm.so.6" << 2 << "the library could not be set up";
    }
    void failures()
    {
        QFETCH(QString, soname);
        QFETCH(int, bind);
        QFETCH(QString, error);
        const QByteArray name = soname.toUtf8();
        const LazyLibrary<Maths>::Bind binders[] = {bindMaths, bindWithMissing, refuseSetUp};
        const LazyLibrary<Maths> library(name.constData(), binders[bind]);
        QVERIFY(!library.get());
        QVERIFY(!library.get()); // a failure is final, not retried on every use
        QVERIFY2(QString::fromStdString(library.error()).contains(error), library.error().c_str());
    }

    // Threads that all make the first call at once: one of them binds, all see the same table.
    void opensOnceAcrossThreads()
    {
        binds = 0;
        const LazyLibrary<Maths> maths("libm.so.6", bindMaths);
        std::atomic<bool> go{false};
        std::vector<const Maths*> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); ++i) {
            threads.emplace_back([&, i] {
                while (!go)
                    std::this_thread::yield();
                seen[i] = maths.get();
            });
        }
        go = true;
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(binds.load(), 1);
        QVERIFY(seen[0]);
        for (const Maths* m : seen)
            QCOMPARE(m, seen[0]);
    }
};

QTEST_GUILESS_MAIN(TestLazyLibrary)
#include "tst_lazylibrary.moc"
