// orvanto_storeworker mix <table> <worker> <operations> <seed> <log>
// orvanto_storeworker append <table> <worker> <limit>
// orvanto_storeworker sell <table> <bookmark> <count>
// A second (third, fourth...) process on one table. "mix" runs random appends, changes, deletions,
// purges, reads and bookmark lookups, and logs each change only after the store reported success,
// then a line of counts. "append" says "ready", then appends and acknowledges each appended record
// on stdout, until killed or <limit> records are in. "sell" lowers the stock of one record by 1,
// <count> times, the way a sale does, and prints how many of those the store acknowledged.
// Exit codes: 0 done, 1 bad arguments, 2 the table did not open, 3 an unexpected store code.
#include "ErrorCodes.h"
#include "RecordStore.h"
#include "WorkerRecords.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace workload;

namespace {

void writeLine(int fd, const std::string& line)
{
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            std::_Exit(3);
        done += static_cast<size_t>(n);
    }
}

// Opening needs a moment without any lock of the other workers on the file.
bool openShared(RecordStore& store, const std::string& path)
{
    for (int attempt = 0; attempt < 5000; ++attempt) {
        if (store.OpenTable(path, ""))
            return true;
        if (store.LastErrorCode() != StoreError::LockViolation)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200 + attempt % 7 * 100));
    }
    return false;
}

struct Own {
    int seq;
    int32_t bookmark; // 0: not known (the current record moved before it could be read)
    int version;
    bool live;
};

struct Counts {
    std::map<std::string, long> n;
    void add(const char* key) { ++n[key]; }
    std::string line() const
    {
        std::string out = "S";
        for (const auto& [k, v] : n)
            out += " " + k + "=" + std::to_string(v);
        return out;
    }
};

int runMix(const std::string& path, int worker, int operations, unsigned seed, const std::string& logPath)
{
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    RecordStore store;
    if (log < 0 || !openShared(store, path))
        return 2;
    std::mt19937 random(seed * 7919u + static_cast<unsigned>(worker));
    std::vector<Own> own;
    Counts c;
    int nextSeq = 0;
    int unexpected = 0;
    auto expect = [&](const char* what, int code) {
        if (code == StoreError::LockViolation) {
            c.add("lock13");
            return;
        }
        if (code == StoreError::NoCurrentRecord) {
            c.add("refused60");
            return;
        }
        ++unexpected;
        writeLine(log, std::string("E ") + what + " " + std::to_string(code));
    };
    auto pickOwn = [&]() -> Own* {
        std::vector<Own*> known;
        for (Own& o : own)
            if (o.live && o.bookmark > 0)
                known.push_back(&o);
        return known.empty() ? nullptr : known[random() % known.size()];
    };
    // Finds one of its own records by bookmark; false when it should not go on.
    auto lookUp = [&](const Own& o) {
        if (store.GoToBookmark(o.bookmark))
            return true;
        if (store.LastErrorCode() == 0) {
            c.add("lookupMissed"); // its own live record was not found
            writeLine(log, "X " + std::to_string(o.seq));
        } else {
            expect("GoToBookmark", store.LastErrorCode());
        }
        return false;
    };

    for (int op = 0; op < operations; ++op) {
        const unsigned dice = random() % 100;
        if (dice < 30 || own.empty()) {
            const int seq = nextSeq;
            const Content content = make(worker, seq, 0);
            if (!store.AddRecord(values(content))) {
                expect("AddRecord", store.LastErrorCode());
                continue;
            }
            ++nextSeq;
            c.add("appends");
            // The new record is current; check it still is before trusting GetBookmark.
            int32_t bookmark = store.GetBookmark();
            if (bookmark <= 0 || !store.GoToBookmark(bookmark) || store.ReadField(1).bytes != content.name) {
                c.add("appendNotConfirmed");
                bookmark = 0;
            }
            own.push_back({seq, bookmark, 0, true});
            writeLine(log, "A " + std::to_string(seq) + " " + std::to_string(bookmark));
        } else if (dice < 55) {
            Own* o = pickOwn();
            if (!o || !lookUp(*o))
                continue;
            // As a sale does: read the stock of the record found, then write the changed record.
            const FieldValue stock = store.ReadField(5);
            if (store.LastErrorCode() == 0 && stock.integer != o->version)
                c.add("staleRead"); // the slot was taken over between the lookup and the read
            if (!store.ModifyRecord(values(make(worker, o->seq, o->version + 1)))) {
                expect("ModifyRecord", store.LastErrorCode());
                continue;
            }
            ++o->version;
            c.add("modifies");
            writeLine(log, "M " + std::to_string(o->seq) + " " + std::to_string(o->version));
        } else if (dice < 65) {
            Own* o = pickOwn();
            if (!o || !lookUp(*o))
                continue;
            if (!store.DeleteRecord()) {
                expect("DeleteRecord", store.LastErrorCode());
                continue;
            }
            o->live = false;
            c.add("deletes");
            writeLine(log, "D " + std::to_string(o->seq));
        } else if (dice < 70) {
            if (store.PurgeDeleted())
                c.add("purges");
            else
                expect("PurgeDeleted", store.LastErrorCode());
        } else if (dice < 85) {
            const int count = store.RecordCount();
            if (count <= 0) {
                if (store.LastErrorCode())
                    expect("RecordCount", store.LastErrorCode());
                continue;
            }
            std::string slot;
            if (!store.ReadSlots(1 + static_cast<int>(random() % count), 1, slot)) {
                if (store.LastErrorCode() != StoreError::RecordReadFailed) // the table shrank since RecordCount
                    expect("ReadSlots", store.LastErrorCode());
                continue;
            }
            c.add("reads");
            Content content;
            if (slot.size() == 92 && i32(slot.data()) != 0 && !parseSlot(slot.data(), content)
                && content.name.rfind("w", 0) == 0) {
                c.add("tornRead");
                writeLine(log, "T " + content.name);
            }
        } else {
            Own* o = pickOwn();
            if (!o)
                continue;
            if (!lookUp(*o))
                continue;
            c.add("lookups");
            const FieldValue name = store.ReadField(1);
            if (store.LastErrorCode() == 0 && name.bytes != recordName(worker, o->seq))
                c.add("staleRead");
        }
    }
    c.n["unexpected"] = unexpected;
    writeLine(log, c.line());
    ::close(log);
    return unexpected == 0 ? 0 : 3;
}

int runAppend(const std::string& path, int worker, int limit)
{
    RecordStore store;
    if (!openShared(store, path))
        return 2;
    writeLine(1, "ready");
    for (int seq = 0; seq < limit; ++seq) {
        if (!store.AddRecord(values(make(worker, seq, 0))))
            return 3;
        writeLine(1, std::to_string(seq));
    }
    return 0;
}

int runSell(const std::string& path, int32_t bookmark, int count)
{
    RecordStore store;
    if (!openShared(store, path))
        return 2;
    int sold = 0;
    for (int i = 0; i < count; ++i) {
        if (!store.GoToBookmark(bookmark) || !store.HoldCurrentRecord())
            continue; // another copy held the table for too long: refused, not lost
        const FieldValue stock = store.ReadField(5);
        bool ok = store.LastErrorCode() == 0;
        if (ok) {
            std::vector<FieldValue> change(5);
            change[4] = FieldValue::doubleValue(static_cast<double>(stock.integer) - 1);
            ok = store.ModifyRecord(change);
        }
        store.ReleaseCurrentRecord();
        if (ok)
            ++sold;
    }
    writeLine(1, std::to_string(sold));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "mix" && argc == 7)
        return runMix(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), static_cast<unsigned>(std::atoll(argv[5])), argv[6]);
    if (mode == "append" && argc == 5)
        return runAppend(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (mode == "sell" && argc == 5)
        return runSell(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    std::fprintf(stderr, "usage: %s mix <table> <worker> <operations> <seed> <log>\n"
                         "       %s append <table> <worker> <limit>\n"
                         "       %s sell <table> <bookmark> <count>\n", argv[0], argv[0], argv[0]);
    return 1;
}
