// The shared-database lines of the benchmark: the PostgreSQL store at 100,000 products over a
// Unix socket (reload, search, sale) next to the SQLite peer on the same products, then four
// till processes selling the same ten products at once (nothing lost, p50/p99 latency) and the
// time from a sale in one till to another till's reloaded list showing it.
// The server is a private one (initdb/pg_ctl as in the tests) unless ORVANTO_BENCH_PG names one.
#include "BenchTable.h"
#include "SqlitePeer.h"

#include "Conversions.h"
#include "Gbk.h"
#include "PgChangeListener.h"
#include "PgServerFixture.h"
#include "PgShopStore.h"
#include "ShopTransfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <numeric>

namespace {

using Steady = std::chrono::steady_clock;

// Times one call of work on the steady clock in milliseconds with fractions; any result the work
// produces leaves through what it captures by reference.
double timeMs(const std::function<void()>& work)
{
    const auto start = Steady::now();
    work();
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// Takes the values by copy, so sorting leaves the caller's vector in recorded order; an empty
// vector gives 0.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Picks the nearest rank, p × (n − 1) rounded. With 7 runs and p = 0.5 that is 3 + 0.5,
    // truncated to index 3, the middle run. p = 1.0 gives the largest value, and the min keeps the
    // index inside the vector.
    const size_t i = std::min(values.size() - 1, static_cast<size_t>(p * double(values.size() - 1) + 0.5));
    return values[i];
}

// Counts the failed checks over the whole run; a failed check does not stop the measurements, and
// main's closing line and exit code read this count.
int failures = 0;

void check(bool ok, const std::string& what)
{
    if (!ok) {
        ++failures;
        std::fprintf(stderr, "CHECK FAILED: %s\n", what.c_str());
    }
}

// The list's six texts per row, as the SQLite peer gives them.
PeerRows listTexts(const std::vector<ProductRow>& rows)
{
    // Price cells get the same GBK unit suffix that SqlitePeer::collect appends, so the reload
    // comparison can require byte-equal cells.
    static const std::string yuan = gbk(" 元");
    PeerRows out;
    out.cells.reserve(rows.size() * 6);
    for (const ProductRow& r : rows) {
        out.cells.push_back(r.name);
        out.cells.push_back(r.itemNumber);
        out.cells.push_back(FloatToText(r.price) + yuan);
        out.cells.push_back(r.unit);
        out.cells.push_back(IntegerToText(r.stock));
        out.cells.push_back(r.remarks);
        out.bookmarks.push_back(r.bookmark);
    }
    return out;
}

// Each sale is one unit of the given bookmark with fixed receipt texts; only the bookmark and the
// till name differ between callers.
Sale benchSale(int32_t bookmark, const std::string& till)
{
    Sale s;
    s.bookmark = bookmark;
    s.quantity = 1;
    s.day = "2026-12-13";
    s.texts = {gbk("零售客户"), gbk("商品 - K00001"), gbk("25 元"), "1", gbk("25 元")};
    s.till = till;
    return s;
}

// A till process: sells `count` times round the bookmarks, prints one latency (ms) per line.
int runTill(const std::string& connection, const QStringList& bookmarks, int count, const std::string& name)
{
    // Each till process opens its own store under its own name. Exit code 1 means it could not
    // open, 2 means at least one sale failed, and 0 means every sale succeeded.
    PgShopStore store(PgSettings{connection}, name);
    if (!store.open().ok())
        return 1;
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        // Goes round the bookmarks in turn, so with ten bookmarks and 1000 sales each product gets
        // exactly 100 sales from this till.
        const int32_t b = bookmarks[i % bookmarks.size()].toInt();
        bool ok = false;
        const double ms = timeMs([&] { ok = store.sell(benchSale(b, name)).ok(); });
        if (!ok)
            ++failed;
        // Prints one latency per line on stdout, failed sales included; the parent parses these
        // lines after the process ends.
        std::printf("%.3f\n", ms);
    }
    return failed == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // This is the child mode started by the concurrency section: program, --till, connection,
    // comma-joined bookmarks, sale count and till name, six arguments in that order.
    if (args.size() == 6 && args[1] == "--till")
        return runTill(args[2].toStdString(), args[3].split(','), args[4].toInt(), args[5].toStdString());

    const bool smoke = args.contains("--smoke");
    // --smoke shrinks every size so the run stays short; the 100,000-product table is only used
    // without it.
    const int productCount = smoke ? 2000 : 100000;
    const int runs = smoke ? 2 : 7;
    const int tills = 4, salesPerTill = smoke ? 50 : 1000;

    PgServerFixture server;
    std::string connection = qEnvironmentVariable("ORVANTO_BENCH_PG").toStdString();
    if (connection.empty()) {
        if (!PgServerFixture::available()) {
            std::fprintf(stderr, "no PostgreSQL server binaries (postgresql-15): nothing measured\n");
            // Missing server binaries count as a failure only for a full run, not for a smoke run.
            return smoke ? 0 : 1;
        }
        if (!server.start()) {
            std::fprintf(stderr, "server: %s\n", qPrintable(server.error()));
            return 1;
        }
        connection = server.createDatabase("bench");
    }

    QTemporaryDir temp;
    const std::string folder = temp.path().toStdString() + "/run";
    QDir().mkpath(QString::fromStdString(folder));
    std::string error;
    std::vector<BenchProduct> products = makeBenchProducts(productCount);
    if (!writeBenchTable(folder, products, error)) {
        std::fprintf(stderr, "table: %s\n", error.c_str());
        return 1;
    }
    SqlitePeer peer;
    if (!peer.create(temp.path().toStdString() + "/products.db", products, error)) {
        std::fprintf(stderr, "sqlite: %s\n", error.c_str());
        return 1;
    }

    PgShopStore store(PgSettings{connection}, "bench");
    if (StoreResult<> o = store.open(); !o.ok()) {
        std::fprintf(stderr, "database: %s\n", gbkToUtf8(o.error).c_str());
        return 1;
    }
    StoreResult<TransferReport> imported;
    // Times the import of the written folder into PostgreSQL; the check then requires the reported
    // product count to equal the number written.
    const double importMs = timeMs([&] { imported = ImportFolder(store, folder); });
    check(imported.ok() && imported.value.products == productCount, "the folder imports: " + gbkToUtf8(imported.error));
    std::string ignored;
    // ANALYZE gives PostgreSQL's planner statistics on the freshly imported rows before any query
    // is timed; its result is ignored.
    store.session().exec("ANALYZE", ignored);

    std::printf("\norvanto-bench-pg: %d products over a Unix socket, medians of %d runs; search index: %s\n\n",
                productCount, runs, store.searchIndexed() ? "pg_trgm" : "none (scan)");
    std::printf("%-44s %10s %10s %7s\n", "line", "PostgreSQL", "SQLite", "ratio");
    // The ratio is PostgreSQL time over SQLite time, so a value below 1 means PostgreSQL was
    // faster; a zero SQLite time prints 0 instead of dividing.
    auto line = [](const std::string& what, double ours, double theirs, const std::string& note = {}) {
        std::printf("%-44s %8.2f ms %7.2f ms %6.2fx  %s\n", what.c_str(), ours, theirs, theirs > 0 ? ours / theirs : 0,
                    note.c_str());
    };
    std::printf("%-44s %8.0f ms\n", "import the folder (one transaction)", importMs);

    // ---- reload ----
    {
        std::vector<double> ours, theirs;
        PeerRows pgRows, peerRows;
        for (int r = 0; r < runs; ++r) {
            // The PostgreSQL side is timed including the conversion to list texts, which matches
            // the SQLite side, where reload builds the same texts.
            ours.push_back(timeMs([&] {
                auto rows = store.allRows();
                check(rows.ok(), "reload");
                pgRows = listTexts(rows.value);
            }));
            theirs.push_back(timeMs([&] { check(peer.reload(peerRows), "SQLite reload"); }));
        }
        // Only the last run's rows are compared, because each run overwrites them.
        check(pgRows.cells == peerRows.cells && pgRows.bookmarks == peerRows.bookmarks, "reload rows equal SQLite's");
        line("reload: all rows -> list texts", percentile(ours, 0.5), percentile(theirs, 0.5));
    }

    // ---- search ----
    for (const std::string& key : {std::string("k12"), std::string("q7z")}) {
        std::vector<double> ours, theirs;
        PeerRows pgRows, peerRows;
        for (int r = 0; r < runs; ++r) {
            ours.push_back(timeMs([&] {
                auto rows = store.search(key);
                check(rows.ok(), "search");
                pgRows = listTexts(rows.value);
            }));
            theirs.push_back(timeMs([&] { check(peer.search(key, peerRows), "SQLite search"); }));
        }
        // Searches compare bookmarks only, in order; the printed row count is PostgreSQL's.
        check(pgRows.bookmarks == peerRows.bookmarks, "search \"" + key + "\" finds SQLite's rows");
        line("search \"" + key + "\"", percentile(ours, 0.5), percentile(theirs, 0.5),
             std::to_string(pgRows.bookmarks.size()) + " rows");
    }

    // ---- one till selling ----
    {
        std::vector<double> sales;
        // Sells the first product 200 times, or 20 in smoke, which lowers its stock before the
        // concurrency section reads its starting stocks.
        const int32_t b = products.front().bookmark;
        for (int i = 0; i < (smoke ? 20 : 200); ++i)
            sales.push_back(timeMs([&] { check(store.sell(benchSale(b, "bench")).ok(), "sale"); }));
        std::printf("%-44s %8.2f ms   p99 %.2f ms\n", "sale: stock and line, one transaction (p50)",
                    percentile(sales, 0.5), percentile(sales, 0.99));
    }

    // ---- four till processes on the same ten products ----
    {
        QStringList bookmarks;
        std::vector<int32_t> before;
        // The first ten rows in allRows order become the shared products. Their stocks are read
        // after the single-till sales, so those sales are not counted as lost.
        const auto rowsBefore = store.allRows().value;
        for (int i = 0; i < 10; ++i) {
            bookmarks << QString::number(rowsBefore[size_t(i)].bookmark);
            before.push_back(rowsBefore[size_t(i)].stock);
        }
        std::vector<std::unique_ptr<QProcess>> children;
        const auto start = Steady::now();
        for (int t = 0; t < tills; ++t) {
            auto p = std::make_unique<QProcess>();
            // Starts this same executable in till mode. All children run at once, so the wall time
            // includes process start-up.
            p->start(app.applicationFilePath(), {"--till", QString::fromStdString(connection), bookmarks.join(','),
                                                 QString::number(salesPerTill), "till-" + QString::number(t)});
            children.push_back(std::move(p));
        }
        std::vector<double> latencies;
        for (auto& p : children) {
            // Waits with no time limit; each child's output is read only after it exits, in start
            // order.
            p->waitForFinished(-1);
            check(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, "a till process sold without failure");
            for (const QByteArray& l : p->readAllStandardOutput().split('\n'))
                if (!l.isEmpty())
                    latencies.push_back(l.toDouble());
        }
        const double wallMs = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
        const auto rowsAfter = store.allRows().value;
        int64_t lost = 0;
        for (int i = 0; i < 10; ++i)
            lost += int64_t(rowsAfter[size_t(i)].stock) - (before[size_t(i)] - tills * salesPerTill / 10);
        check(lost == 0, "no sale lost");
        std::printf("%-44s %8.2f ms   p99 %.2f ms, %d sales in %.0f ms, lost: %lld\n",
                    (std::to_string(tills) + " tills x " + std::to_string(salesPerTill) + " sales, latency p50").c_str(),
                    percentile(latencies, 0.5), percentile(latencies, 0.99), int(latencies.size()), wallMs,
                    static_cast<long long>(lost));
    }

    // ---- a sale in one till until another till's list shows it ----
    {
        // A second store stands in for another till; it reloads its rows whenever the listener
        // reports a change.
        PgShopStore other(PgSettings{connection}, "other");
        PgChangeListener listener(PgSettings{connection});
        bool listening = false;
        QObject::connect(&listener, &PgChangeListener::ready, [&] { listening = true; });
        check(listener.start(), "the listener starts");
        QElapsedTimer wait;
        wait.start();
        // Pumps the event loop in 5 ms slices for up to 10 seconds until the listener signals
        // ready, so no sale is made before it listens.
        while (!listening && wait.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        check(listening, "the listener listens");
        bool seen = false;
        int32_t expected = 0;
        const int32_t b = products.back().bookmark;
        // A change counts as seen only when the other store's reload shows the last product with
        // exactly the stock value from the latest sale, so a notice of an earlier sale does not
        // end the wait.
        QObject::connect(&listener, &PgChangeListener::changed, [&] {
            for (const ProductRow& r : other.allRows().value)
                if (r.bookmark == b && r.stock == expected)
                    seen = true;
        });
        std::vector<double> delays;
        for (int i = 0; i < (smoke ? 3 : 15); ++i) {
            seen = false;
            QElapsedTimer timer;
            timer.start();
            const auto sold = store.sell(benchSale(b, "bench"));
            // expected takes the value the sale returns, and the changed handler compares that
            // value with the row's stock.
            expected = sold.value;
            while (!seen && timer.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            check(seen, "the other till saw the sale");
            // A sale not seen within 5 seconds still records its full wait as a delay.
            delays.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        // The max is percentile 1.0, the largest delay.
        std::printf("%-44s %8.2f ms   (max %.2f ms; target 200 ms)\n", "sale -> other till's reloaded list (p50)",
                    percentile(delays, 0.5), percentile(delays, 1.0));
    }

    std::printf("\n%s\n", failures ? "CHECKS FAILED" : "all checks passed");
    // Returns exit code 1 if any check failed anywhere in the run, and 0 otherwise.
    return failures ? 1 : 0;
}
