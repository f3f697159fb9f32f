// orvanto-bench: times our operations on a generated product table next to a peer doing the
// same work (SQLite, a bare Qt window), in one run, and checks that both sides produced the
// same texts. Any failed check ends the run with exit code 1, so the smoke size is a real test.
#include "BenchTable.h"
#include "ReadCounter.h"
#include "SqlitePeer.h"

#include "Clock.h"
#include "Conversions.h"
#include "Dialogs.h"
#include "ExportListToWorkbook.h"
#include "OnlineServices.h"
#include "Gbk.h"
#include "ProductList.h"
#include "ProductListView.h"
#include "ProductReport.h"
#include "ProductSearch.h"
#include "ProductTable.h"
#include "RecordStore.h"
#include "ReportGrid.h"
#include "SaleIntent.h"
#include "SalesChartData.h"
#include "SalesDayFile.h"
#include "SalesOutbound.h"
#include "XlsWorkbook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Handed to execve, so each child the launcher starts gets this process's environment as it was
// when the launcher forked, including QT_QPA_PLATFORM if main set it.
extern char** environ;

namespace {

// ---- plumbing --------------------------------------------------------------------------

class QuietDialogs : public Dialogs {
public:
    // Counts message boxes; opening the table must show none, and each missed search must show
    // exactly one.
    int informed = 0;
    void inform(const std::string&, const std::string&, MessageIcon) override { ++informed; }
    // Always agrees, so a sale's confirmation goes through without anyone answering.
    bool confirm(const std::string&, const std::string&) override { return true; }
    // Takes the suggested name as it is, so an export needs no prompt.
    std::string saveFileName(const std::string& initialName, const std::string&, const std::string&) override
    {
        return initialName;
    }
    std::string chooseFolder(const std::string&) override { return {}; }
    void setWaitCursor(bool) override {}
};

class FixedClock : public Clock {
public:
    // The same moment in every run, so the sale section always writes the same day file name.
    LocalDateTime now() const override { return {2026, 12, 13, 10, 30, 0}; }
};

// Drops progress updates, so the export timings hold only the export's own work.
class NoProgress : public ExportProgress {
public:
    void setMaximum(int) override {}
    void setPosition(int) override {}
};

using Clock_ = std::chrono::steady_clock;

// Uses the monotonic clock, so a change to the wall clock during a run cannot bend a figure.
double msSince(Clock_::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock_::now() - start).count();
}

double timeMs(const std::function<void()>& work)
{
    const auto start = Clock_::now();
    work();
    return msSince(start);
}

// Sorts a copy, so the caller's samples keep their order; {3, 1, 2} gives 2, and {4, 1, 3, 2}
// gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Total of failed checks; main ends with exit code 1 when it is not zero.
int failures = 0;

// Counts the failure and goes on, so one run reports every failed check instead of only the first.
void check(bool ok, const std::string& what)
{
    if (!ok) {
        ++failures;
        std::fprintf(stderr, "CHECK FAILED: %s\n", what.c_str());
    }
}

// Counts paints of a widget, so a run can wait for the frame that follows a change.
class PaintCounter : public QObject {
public:
    // Processes events until the next paint; false if none comes within five seconds.
    bool waitForPaint()
    {
        // Counts only paints that arrive after the call, not those already seen.
        const int before = paints_;
        QElapsedTimer timer;
        timer.start();
        // Events are taken in slices of at most 5 ms, so the loop looks at the count and the
        // deadline often.
        while (paints_ == before && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return paints_ != before;
    }

protected:
    // Returning false lets the paint reach the viewport; the filter only counts it.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints_;
        return false;
    }

private:
    int paints_ = 0;
};

// ---- the list's rows next to the peer's ------------------------------------------------

PeerRows listRows(const ProductList& list)
{
    // Flattens the list row by row: one bookmark per row and every column's text in order, the
    // same layout the peer fills.
    PeerRows rows;
    for (int r = 0; r < list.rowCount(); ++r) {
        rows.bookmarks.push_back(list.rowBookmark(r));
        for (int c = 0; c < list.columnCount(); ++c)
            rows.cells.push_back(list.cellText(r, c));
    }
    return rows;
}

// Names the first difference, or gives an empty text.
std::string firstDifference(const PeerRows& ours, const PeerRows& peer)
{
    // The row counts are compared first, so that a length mismatch is reported before any cell is
    // indexed.
    if (ours.bookmarks.size() != peer.bookmarks.size())
        return "row counts " + std::to_string(ours.bookmarks.size()) + " and " + std::to_string(peer.bookmarks.size());
    if (ours.cells.size() != peer.cells.size())
        return "cell counts differ";
    for (size_t r = 0; r < ours.bookmarks.size(); ++r) {
        if (ours.bookmarks[r] != peer.bookmarks[r])
            return "bookmark of row " + std::to_string(r);
        // Six cells per row are assumed, so the cell at row r, column c sits at r * 6 + c; row 2,
        // column 3 is cell 15. Texts are turned from GBK to UTF-8 so the message can be read.
        for (size_t c = 0; c < 6; ++c)
            if (ours.cells[r * 6 + c] != peer.cells[r * 6 + c])
                return "row " + std::to_string(r) + " column " + std::to_string(c) + ": \"" +
                       gbkToUtf8(ours.cells[r * 6 + c]) + "\" vs \"" + gbkToUtf8(peer.cells[r * 6 + c]) + "\"";
    }
    return {};
}

// ---- start-up children -----------------------------------------------------------------

struct ChildRun {
    // Wall time from just before the fork to the end of wait4.
    double ms = 0;
    // ru_maxrss as the launcher's wait4 reports it, in kilobytes on Linux.
    long maxRssKb = 0;
    // Stays -1 when the child never ran or the pipe exchange failed.
    int status = -1;
};

// Linux hands a child the peak RSS of the memory it was forked from (the mm replaced by
// execve counts towards ru_maxrss), so children are started by a launcher forked while this
// process is still small; it reports each child's wall time, ru_maxrss and exit status.
class Launcher {
public:
    void start()
    {
        // requests carries argument lists to the launcher, and replies carries ChildRun records
        // back.
        int requests[2], replies[2];
        if (::pipe(requests) != 0 || ::pipe(replies) != 0)
            return;
        // The forked launcher keeps the read end of requests and the write end of replies, and
        // serves until this side closes its end.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(requests[1]);
            ::close(replies[0]);
            serve(requests[0], replies[1]);
            ::_exit(0);
        }
        ::close(requests[0]);
        ::close(replies[1]);
        // The parent keeps only the write end of requests and the read end of replies.
        out_ = requests[1];
        in_ = replies[0];
    }
    // out_ is closed before waitpid: the launcher then reads end of file and leaves serve. Waiting
    // first would block forever.
    ~Launcher()
    {
        if (out_ >= 0)
            ::close(out_);
        if (in_ >= 0)
            ::close(in_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }

    // arguments[0] is the program.
    ChildRun run(const std::vector<std::string>& arguments)
    {
        // Each argument is sent with its NUL ending; {"/x/a", "d"} becomes "/x/a\0d\0" with a size
        // of 7, sent as four length bytes and then the text.
        ChildRun result;
        std::string request;
        for (const std::string& a : arguments)
            request += a + '\0';
        const uint32_t size = static_cast<uint32_t>(request.size());
        // Any pipe failure gives a default ChildRun with status -1, which the start-up checks then
        // report.
        if (out_ < 0 || !writeAll(out_, &size, sizeof size) || !writeAll(out_, request.data(), size)
            || !readAll(in_, &result, sizeof result))
            return ChildRun{};
        return result;
    }

private:
    // Loops because a pipe write may take only part of the data; a write of zero or an error gives
    // false.
    static bool writeAll(int fd, const void* data, size_t n)
    {
        const char* p = static_cast<const char*>(data);
        while (n > 0) {
            const ssize_t w = ::write(fd, p, n);
            if (w <= 0)
                return false;
            p += w;
            n -= static_cast<size_t>(w);
        }
        return true;
    }
    // A read of 0 at end of file gives false, and in serve that ends the loop.
    static bool readAll(int fd, void* data, size_t n)
    {
        char* p = static_cast<char*>(data);
        while (n > 0) {
            const ssize_t r = ::read(fd, p, n);
            if (r <= 0)
                return false;
            p += r;
            n -= static_cast<size_t>(r);
        }
        return true;
    }
    // Runs in the launcher: it reads one request at a time, starts that child, waits for it, and
    // writes back a raw ChildRun. The raw bytes match on both sides because both sides are the
    // same program.
    static void serve(int in, int out)
    {
        uint32_t size = 0;
        while (readAll(in, &size, sizeof size)) {
            std::string request(size, '\0');
            if (!readAll(in, request.data(), size))
                return;
            std::vector<char*> argv;
            // Steps from one NUL to the next, so each argv entry points into request, which lives
            // until the iteration ends.
            for (size_t i = 0; i < request.size(); i += std::strlen(request.data() + i) + 1)
                argv.push_back(request.data() + i);
            argv.push_back(nullptr);
            ChildRun run;
            // Taken before the fork, so the time includes fork, exec and the child's whole run.
            const auto start = Clock_::now();
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::execve(argv[0], argv.data(), environ);
                ::_exit(127);
            }
            int status = 0;
            struct rusage usage {};
            // wait4 gives the exit status and the resource usage of this child alone.
            if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
                run.ms = msSince(start);
                run.maxRssKb = usage.ru_maxrss;
                // A signal becomes 128 plus its number, the way shells report it, so a child
                // killed by signal 9 reads 137.
                run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (!writeAll(out, &run, sizeof run))
                return;
        }
    }

    // -1 until start has forked; the destructor then waits only for a real launcher.
    pid_t pid_ = -1;
    // Both descriptors stay -1 if either pipe fails, so run returns a default ChildRun and the
    // destructor closes nothing.
    int out_ = -1;
    int in_ = -1;
};

// ---- the table of figures ----------------------------------------------------------------

struct Line {
    std::string name;      // script name; empty when the line has no peer
    // The row's text in the printed table.
    std::string what;
    double ours = 0;
    double peer = 0;       // 0: no peer
    // The peer's label, printed next to its figure.
    std::string peerName;
    std::string unit = "ms";
    std::string note;
};

// Fewer decimals as values grow: 123.4 prints as "123", 12.34 as "12.3", and 1.234 as "1.23".
std::string format(double value)
{
    char buffer[32];
    if (value >= 100)
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
    else if (value >= 10)
        std::snprintf(buffer, sizeof buffer, "%.1f", value);
    else
        std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

// Other work on the machine stretches wall times, so the figures carry the load they ran under.
std::string loadAverage()
{
    // The first three fields of /proc/loadavg are the 1-, 5- and 15-minute averages.
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    const QList<QByteArray> fields = file.readAll().split(' ');
    // "unknown" when the file cannot be read or has fewer than three fields.
    return fields.size() >= 3 ? (fields[0] + " " + fields[1] + " " + fields[2]).toStdString() : "unknown";
}

// One row per Line; "-" stands in the peer and ratio columns when peer is 0, so no division by
// zero happens.
void printTable(const std::vector<Line>& lines, int products, int runs, int startupRuns)
{
    std::printf("\norvanto-bench: %d products, medians of %d runs (start-up: %d runs), load average %s\n\n",
                products, runs, startupRuns, loadAverage().c_str());
    std::printf("%-40s %10s %10s %9s  %-18s %s\n", "operation", "ours", "peer", "ours/peer", "peer", "note");
    std::printf("%s\n", std::string(110, '-').c_str());
    for (const Line& l : lines) {
        const std::string ours = format(l.ours) + " " + l.unit;
        const std::string peer = l.peer > 0 ? format(l.peer) + " " + l.unit : "-";
        const std::string ratio = l.peer > 0 ? format(l.ours / l.peer) : "-";
        std::printf("%-40s %10s %10s %9s  %-18s %s\n", l.what.c_str(), ours.c_str(), peer.c_str(), ratio.c_str(),
                    l.peerName.c_str(), l.note.c_str());
    }
    std::printf("\n");
}

struct Options {
    std::string only;       // one section, or all
    std::string writeTable; // only write the run directory there, for profiling the start-up child
    // Table size; parse allows only 100 to 100000.
    int products = 100000;
    int runs = 7;
    int startupRuns = 5;
    bool smoke = false;
};

// Flags are read left to right, so later ones win: "--smoke --products 5000" keeps 5000 products
// with the smoke run counts. A flag that lacks its value, or an unknown flag, prints the usage
// text and makes main exit with 2.
std::optional<Options> parse(int argc, char* argv[])
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--smoke") {
            o.smoke = true;
            o.products = 1000;
            o.runs = 3;
            o.startupRuns = 1;
        } else if (a == "--products" && i + 1 < argc) {
            // atoi gives 0 for a non-number, which the range check below then rejects.
            o.products = std::atoi(argv[++i]);
        } else if (a == "--write-table" && i + 1 < argc) {
            o.writeTable = argv[++i];
        } else if (a == "--only" && i + 1 < argc) {
            o.only = argv[++i];
        } else if (a == "--runs" && i + 1 < argc) {
            o.runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--startup-runs" && i + 1 < argc) {
            o.startupRuns = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr,
                         "usage: orvanto-bench [--smoke] [--products N] [--runs N] [--startup-runs N]\n"
                         "                     [--only reload|search|lookup|sale|chart|export|online|startup] [--write-table DIR]\n");
            return std::nullopt;
        }
    }
    // The upper bound is the largest count for which the generator's item numbers stay unique.
    if (o.products < 100 || o.products > 100000) {
        std::fprintf(stderr, "--products must lie in 100 .. 100000\n");
        return std::nullopt;
    }
    return o;
}

// A day file of `lines` sales as the program writes them, replacing whatever was there.
bool writeDayFile(const std::string& path, int lines)
{
    const std::string mark(FieldMark);
    std::string content;
    for (int i = 0; i < lines; ++i) {
        if (i > 0)
            content += "\r\n";
        // Five fields per line: customer, name with an item number, price, a quantity of 2, and a
        // total. The chart check relies on that quantity of 2.
        content += gbk("零售客户") + mark + gbk("海天酱油500ml - K") + std::to_string(10000 + i) + mark +
                   gbk("12.5 元") + mark + "2" + mark + gbk("25 元") + mark + "\r\n";
    }
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content.data(), qint64(content.size())) == qint64(content.size());
}

// The longest the window thread's event loop goes without turning while the banner asks a site
// that takes the request and never answers (a socket that listens but never accepts), and how
// long closing the online services takes with that fetch still open.
Line silentFetchStall(Dialogs& dialogs, const std::string& runDirectory)
{
    // The address's port is left 0, so bind takes any free loopback port, and getsockname then
    // reads back which port it was.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Listening without ever calling accept lets the kernel finish the connection up to the
    // backlog, so the fetch connects, sends its request and never gets a reply.
    const bool listening = listener >= 0 && ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
                           && ::listen(listener, 8) == 0
                           && ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    check(listening, "a silent local site listens");
    const std::string site = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    // Half a second of the event loop with a 1 ms timer; work runs at its start.
    auto worstGap = [](const std::function<void()>& work) {
        // Each 1 ms tick records how long it has been since the previous tick; the largest such
        // gap is the worst stall.
        double worst = 0;
        auto last = Clock_::now();
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            worst = std::max(worst, msSince(last));
            last = Clock_::now();
        });
        // Queued to run at the start of the loop, so any time the work blocks shows up as a gap
        // between ticks.
        QTimer::singleShot(0, work);
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        tick.start();
        loop.exec();
        // The time since the last tick counts as well, so a block that lasts to the end of the
        // half second is not missed.
        return std::max(worst, msSince(last));
    };
    // The same loop with nothing to do: what the machine's own scheduling costs.
    const double idle = worstGap([] {});
    // The online services are given the silent site's address, so loadBanner starts a fetch that
    // never completes.
    auto online = std::make_unique<OnlineServices>(dialogs, RunDirectory(runDirectory),
                                                   OnlineServices::Settings{site, "", QString()});
    QLabel box;
    const double worst = worstGap([&] { online->loadBanner(&box); });
    check(online->bannerLoading(), "the silent site keeps the banner waiting");
    // Destroys the services while the fetch is still open, timing how long closing takes in that
    // state.
    const double closeMs = timeMs([&] { online.reset(); });
    if (listener >= 0)
        ::close(listener);
    return {"fetch_stall", "worst event-loop stall, silent site", worst, 0, "", "ms",
            "idle loop " + format(idle) + " ms; closing during the fetch " + format(closeMs) + " ms"};
}

// The chart's figures over a year of days of `linesPerDay` sales each, read afresh every run.
Line salesChartOverAYear(int runs, int linesPerDay)
{
    // The temporary directory and its 365 day files are removed when dir goes out of scope.
    QTemporaryDir dir;
    const std::string runDirectory = dir.path().toStdString();
    const QDate first(2016, 1, 1);
    for (int d = 0; d < 365; ++d) {
        // One file per day, named by its date in yyyy-MM-dd form, so that listing the directory
        // finds the whole year.
        const std::string name = first.addDays(d).toString(QStringLiteral("yyyy-MM-dd")).toStdString() + ".jl";
        check(writeDayFile(runDirectory + "/" + name, linesPerDay), "day file written");
    }
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        times.push_back(timeMs([&] {
            // Built inside the timed work, so every run lists and reads the files again.
            const SalesChartData data(runDirectory);
            // Each line sells 2 pieces, so the last day should hold 2 * linesPerDay pieces.
            check(data.days().size() == 30 && data.days().back().pieces == 2 * linesPerDay,
                  "the chart holds the last 30 days with every piece");
        }));
    }
    return {"chart", "sales chart, 365 days of " + std::to_string(linesPerDay) + " lines", median(times), 0, "",
            "ms", "lists the year, reads the last 30 days"};
}

} // namespace

int main(int argc, char* argv[])
{
    // Before anything grows: children inherit the launcher's size, not this process's.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Started before QApplication and before the table exists, so the launcher is forked while
    // this process is still small.
    Launcher launcher;
    launcher.start();
    QApplication app(argc, argv);
    const std::optional<Options> parsed = parse(argc, argv);
    if (!parsed)
        return 2;
    const Options o = *parsed;

    QTemporaryDir temp;
    // With --write-table the table goes to the given directory and the run stops once it is
    // written; otherwise it goes to a fresh directory under temp.
    const std::string runDirectory = o.writeTable.empty() ? temp.path().toStdString() + "/run" : o.writeTable;
    QDir().mkpath(QString::fromStdString(runDirectory));

    // ---- the table, twice ----------------------------------------------------------------
    std::string error;
    std::vector<BenchProduct> products = makeBenchProducts(o.products);
    double writeMs = 0;
    {
        const auto start = Clock_::now();
        // writeBenchTable also stores each product's bookmark in products; the SQLite peer and the
        // lookup section use those bookmarks.
        if (!writeBenchTable(runDirectory, products, error)) {
            std::fprintf(stderr, "table: %s\n", error.c_str());
            return 1;
        }
        writeMs = msSince(start);
    }
    if (!o.writeTable.empty())
        return 0;
    // Created only after the table, so the peer's rows carry the bookmarks the store gave out.
    SqlitePeer peer;
    if (!peer.create(temp.path().toStdString() + "/products.db", products, error)) {
        std::fprintf(stderr, "sqlite: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "table of %d products written in %.0f ms\n", o.products, writeMs);

    RecordStore store;
    QuietDialogs dialogs;
    openProductTable(runDirectory, store, dialogs);
    // A table that opens cleanly shows no box and holds exactly the generated count.
    check(dialogs.informed == 0 && store.RecordCount() == o.products, "the generated table opens");
    ProductList list(store, dialogs);
    list.createColumns();
    ProductSearch search(store, list, dialogs);

    std::vector<Line> lines;
    // An empty --only runs every section.
    auto wanted = [&o](const char* section) { return o.only.empty() || o.only == section; };
    double reloadMs = 0;

    // ---- reload --------------------------------------------------------------------------
    if (wanted("reload") || wanted("startup")) {
        std::vector<double> ours, theirs;
        PeerRows peerRows;
        int64_t readsPerReload = 0;
        for (int r = 0; r < o.runs; ++r) {
            const int64_t before = preadCalls();
            ours.push_back(timeMs([&] { list.reload(); }));
            // Only the last run's pread count is kept for the note.
            readsPerReload = preadCalls() - before;
            theirs.push_back(timeMs([&] { check(peer.reload(peerRows), "SQLite reload"); }));
        }
        const std::string diff = firstDifference(listRows(list), peerRows);
        check(diff.empty(), "reload texts equal SQLite's: " + diff);
        check(list.rowCount() == o.products && list.selectedRow() == 0, "reload lists every product, row 0 selected");
        reloadMs = median(ours);
        if (wanted("reload"))
            lines.push_back({"reload", "reload: table -> list rows", reloadMs, median(theirs), "SQLite SELECT",
                             "ms", std::to_string(readsPerReload) + " preads"});

        // The same reload with a low-stock level and only the low rows shown; the filter is
        // then taken off again so the later sections see every row.
        if (wanted("reload")) {
            const int32_t level = 49;
            // Stock is drawn from 0 to 999, so stock <= 49 matches about 50 in 1000, roughly 5 %
            // of rows.
            const auto low = std::count_if(products.begin(), products.end(),
                                           [&](const BenchProduct& p) { return p.stock <= level; });
            list.setLowStockLevel(level);
            list.setLowStockOnly(true);
            std::vector<double> filtered;
            for (int r = 0; r < o.runs; ++r)
                filtered.push_back(timeMs([&] { list.reload(); }));
            // selectedRow is checked only when some row is shown.
            check(list.rowCount() == low && (low == 0 || list.selectedRow() == 0),
                  "the filtered reload lists exactly the low-stock products");
            list.setLowStockOnly(false);
            list.setLowStockLevel(std::nullopt);
            check(list.rowCount() == o.products, "every product is listed again without the filter");
            lines.push_back({"reload_low_stock", "reload, only stock <= " + std::to_string(level) + " shown",
                             median(filtered), 0, "", "ms",
                             std::to_string(low) + " of " + std::to_string(o.products) + " rows shown"});
        }
    }

    // ---- search --------------------------------------------------------------------------
    const std::string hitKey = "k12";  // item numbers K12xxx: 1 in 100
    const std::string missKey = "q7z"; // in no name and no item number
    if (wanted("search")) {
        // The check asserts that the peer's search plan reads the whole table and uses no index.
        const std::string plan = peer.searchPlan();
        check(plan.find("SCAN") != std::string::npos && plan.find("INDEX") == std::string::npos,
              "SQLite search scans the table (plan: " + plan + ")");
        std::vector<double> ours, theirs;
        PeerRows peerRows;
        for (int r = 0; r < o.runs; ++r) {
            // Reloaded before each run, so every search starts from the full list.
            list.reload();
            ours.push_back(timeMs([&] { search.run(hitKey, [] {}); }));
            theirs.push_back(timeMs([&] { check(peer.search(hitKey, peerRows), "SQLite search"); }));
        }
        const std::string diff = firstDifference(listRows(list), peerRows);
        check(diff.empty(), "search result texts equal SQLite's: " + diff);
        const int hits = list.rowCount();
        // With 100000 products, exactly 1000 item numbers begin with K12, and the check accepts
        // 501 to 1999 hits; a smoke run of 1000 accepts 6 to 19.
        check(hits > o.products / 200 && hits < o.products / 50, "the hit key matches about 1 %");
        lines.push_back({"search_hit", "search \"" + hitKey + "\": scan + show hits", median(ours), median(theirs),
                         "SQLite instr(lower)", "ms", std::to_string(hits) + " rows"});

        ours.clear();
        theirs.clear();
        const int boxesBefore = dialogs.informed;
        for (int r = 0; r < o.runs; ++r) {
            ours.push_back(timeMs([&] { search.run(missKey, [] {}); }));
            theirs.push_back(timeMs([&] { check(peer.search(missKey, peerRows), "SQLite search"); }));
        }
        // Each missed search shows one box and leaves the hit list in place.
        check(peerRows.bookmarks.empty() && dialogs.informed - boxesBefore == o.runs && list.rowCount() == hits,
              "the miss key matches nothing on both sides and leaves the list");
        lines.push_back({"search_miss", "search \"" + missKey + "\": scan, no match", median(ours), median(theirs),
                         "SQLite instr(lower)", "ms", "0 rows"});
    }

    // ---- bookmark lookups ----------------------------------------------------------------
    if (wanted("lookup")) {
        list.reload();
        std::vector<int32_t> bookmarks(static_cast<size_t>(o.products));
        // A fixed seed gives the same lookup order in every run; the same product can be drawn
        // more than once.
        uint64_t state = 42;
        for (int32_t& b : bookmarks) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            b = products[(state >> 33) % products.size()].bookmark;
        }
        bool found = true, peerFound = true;
        int64_t reads = 0;
        std::vector<double> ours, theirs;
        for (int r = 0; r < o.runs; ++r) {
            const int64_t before = preadCalls();
            ours.push_back(timeMs([&] {
                // The lookup is called before it is and-ed with found, so short-circuiting can
                // never skip a lookup after the first miss.
                for (int32_t b : bookmarks)
                    found = store.GoToBookmark(b) && found;
            }));
            reads = preadCalls() - before;
            theirs.push_back(timeMs([&] {
                for (int32_t b : bookmarks)
                    peerFound = peer.lookup(b) && peerFound;
            }));
        }
        check(found && peerFound, "every bookmark is found");
        // Goes to the last bookmark once more outside the timing to check where the store lands.
        store.GoToBookmark(bookmarks.back());
        check(store.GetBookmark() == bookmarks.back(), "GoToBookmark lands on its record");
        char note[64];
        std::snprintf(note, sizeof note, "%.1f preads per lookup", double(reads) / double(bookmarks.size()));
        lines.push_back({"lookup", std::to_string(bookmarks.size()) + " random GoToBookmark", median(ours),
                         median(theirs), "SQLite by key", "ms", note});
    }

    // ---- a sale --------------------------------------------------------------------------
    if (wanted("sale")) {
        FixedClock clock;
        SalesDayFile dayFile(runDirectory, clock);
        const std::string dayPath = runDirectory + "/" + dayFile.DayFileName();
        std::vector<double> sales, onScreen, appends, durable;
        const int row = o.products / 2;
        // The real list view on the model, as the main window has it, for the time to the next frame.
        ProductListView view;
        // The view shares the list's selection model; Qt does not delete a replaced selection
        // model, so the view's own one is deleted here by hand.
        view.setModel(list.model());
        QItemSelectionModel* ownSelection = view.selectionModel();
        view.setSelectionModel(list.selectionModel());
        delete ownSelection;
        QFont listFont(QStringLiteral("微软雅黑"));
        listFont.setPixelSize(14);
        view.setFont(listFont);
        // A fixed window size, so that each run lays out and paints the same number of rows.
        view.resize(1006, 535);
        PaintCounter paints;
        view.viewport()->installEventFilter(&paints);
        view.show();
        for (int r = 0; r < o.runs; ++r) {
            list.reload();
            list.selectRow(row);
            // Waits for the frame that shows the new selection, so that paint is not counted as
            // the sale's.
            paints.waitForPaint();
            // Column 4 is stock, in the order writeBenchTable gives the fields.
            const int32_t stockBefore = TextToInteger(list.cellText(row, 4));
            // Every run starts from a day file of exactly 1000 lines, so the sale's append always
            // meets the same file.
            check(writeDayFile(dayPath, 1000), "day file written");
            const auto start = Clock_::now();
            {
                // The sale's scope closes before the clock is read, so any work its destructor
                // does is timed too.
                SalesOutbound sale(store, list, dayFile, dialogs);
                sale.PrefillSale();
                check(sale.ConfirmSale(), "sale confirmed");
                sale.RestoreSelection();
            }
            sales.push_back(msSince(start));
            check(paints.waitForPaint(), "the list paints after the sale");
            onScreen.push_back(msSince(start));
            check(TextToInteger(list.cellText(row, 4)) == stockBefore - 1 && list.selectedRow() == row,
                  "the sale lowers the stock shown by one and reselects its row");
            // The sale adds exactly one line to the 1000 just written.
            check(ReadSalesDay(dayPath).size() == 1001, "the sale adds one line to a day of 1000");

            check(writeDayFile(dayPath, 1000), "day file written");
            // A bare append with no intent is the baseline that the durable cost below is measured
            // against.
            appends.push_back(timeMs([&] {
                dayFile.AppendSalesLine(gbk("零售客户"), "x", "1", "1", "1");
            }));
            // What a sale adds so a kill or a power cut cannot split it: the intent file (written,
            // synced, marked, removed) and the table's sync, around the same append.
            check(writeDayFile(dayPath, 1000), "day file written");
            const double withIntent = timeMs([&] {
                SaleIntent intent(runDirectory, list.rowBookmark(row), 1, 0);
                check(dayFile.AppendSalesLine(gbk("零售客户"), "x", "1", "1", "1", &intent), "append with intent");
                check(intent.markWriting() && store.FlushTable(), "intent marked and table synced");
                intent.markStockWritten();
                intent.remove();
            });
            // The durable extra cost is the intent-and-sync append minus the bare append of the
            // same run.
            durable.push_back(withIntent - appends.back());
        }
        lines.push_back({"sale", "sale end to end (day of 1000 lines)", median(sales), 0, "", "ms",
                         "of which day-file append " + format(median(appends)) + " ms, intent and table sync "
                             + format(median(durable)) + " ms"});
        lines.push_back({"sale_on_screen", "sale, then the list's next frame", median(onScreen), 0, "", "ms",
                         "relayout of the rows and one paint"});
    }

    // ---- sales chart -----------------------------------------------------------------------
    if (wanted("chart"))
        lines.push_back(salesChartOverAYear(o.runs, o.smoke ? 50 : 1000));

    // ---- export and report -----------------------------------------------------------------
    if (wanted("export")) {
        list.reload();
        NoProgress progress;
        const std::string sheet = gbk("Orvanto软件");
        const std::string xls = temp.path().toStdString() + "/export.xls";
        std::vector<double> full, report;
        bool fullWritten = false;
        ReportGrid grid;
        for (int r = 0; r < o.runs; ++r) {
            // Removed first, so every run writes a new file.
            QFile::remove(QString::fromStdString(xls));
            full.push_back(timeMs([&] { fullWritten = ExportListToWorkbook(list, xls, sheet, progress); }));
            report.push_back(timeMs([&] { BuildProductReport(list, grid); }));
        }
        check(fullWritten && QFileInfo(QString::fromStdString(xls)).size() > 0, "the whole list is exported");
        // The grid has two rows more than the list, and the list's last row appears at grid row
        // products, which leaves one more grid row after it.
        check(grid.rowCount() == o.products + 2 && grid.cellText(o.products, 1) == list.cellText(o.products - 1, 1),
              "the report grid holds every row and the summary");
        // Rounds up, with kXlsMaxRows - 1 list rows to a sheet: up to kXlsMaxRows - 1 rows use one
        // sheet, and one row more needs two.
        const int sheets = std::max(1, (o.products + kXlsMaxRows - 2) / (kXlsMaxRows - 1));
        lines.push_back({"", "export " + std::to_string(o.products) + " rows to .xls", median(full), 0, "", "ms",
                         "written on " + std::to_string(sheets) + (sheets == 1 ? " sheet" : " sheets")});
        lines.push_back({"", "report grid of " + std::to_string(o.products) + " rows", median(report), 0, "", "ms", ""});
    }

    if (wanted("online"))
        lines.push_back(silentFetchStall(dialogs, runDirectory));

    // ---- start-up ------------------------------------------------------------------------
    if (wanted("startup")) {
        const std::string dir = QCoreApplication::applicationDirPath().toStdString();
        // Both child programs are looked for in the same directory as this one.
        const std::string mainProgram = dir + "/orvanto-bench-startup";
        const std::string bareProgram = dir + "/orvanto-bench-bare";
        std::vector<double> mainMs, bareMs, mainRss, bareRss;
        for (int r = 0; r < o.startupRuns; ++r) {
            const ChildRun bare = launcher.run({bareProgram});
            // The bare window runs first and the main program second, and the main program is
            // given the run directory that holds the table.
            const ChildRun real = launcher.run({mainProgram, runDirectory});
            check(bare.status == 0, "bare window child exits with 0 (status " + std::to_string(bare.status) + ")");
            check(real.status == 0, "main window child exits with 0 (status " + std::to_string(real.status) + ")");
            bareMs.push_back(bare.ms);
            mainMs.push_back(real.ms);
            // ru_maxrss in kilobytes divided by 1024 gives MiB.
            bareRss.push_back(bare.maxRssKb / 1024.0);
            mainRss.push_back(real.maxRssKb / 1024.0);
        }
        const double bare = median(bareMs);
        char note[96];
        // With a bare median of 200 ms and a reload of 50 ms, the note reads 500 ms; reloadMs is 0
        // when the reload section did not run.
        std::snprintf(note, sizeof note, "limit 2 x (bare + reload) = %.0f ms", 2 * (bare + reloadMs));
        lines.push_back({"startup_time", "start-up to first frame, to exit", median(mainMs), bare, "bare QWidget",
                         "ms", note});
        lines.push_back({"startup_rss", "start-up peak RSS", median(mainRss), median(bareRss), "bare QWidget", "MiB",
                         "limit 1.5 x bare"});
    }

    printTable(lines, o.products, o.runs, o.startupRuns);
    // The lines that follow are meant for scripts: a ratio for each named line that has a peer, or
    // the bare figure for one that has none.
    for (const Line& l : lines) {
        if (l.name.empty())
            continue;
        if (l.peer > 0)
            std::printf("ratio %s %.3f\n", l.name.c_str(), l.ours / l.peer);
        else
            std::printf("ms %s %.2f\n", l.name.c_str(), l.ours);
    }
    // Any failed check gives exit code 1, even though the table is already printed.
    if (failures) {
        std::fprintf(stderr, "%d check(s) failed\n", failures);
        return 1;
    }
    std::printf("checks passed\n");
    return 0;
}
