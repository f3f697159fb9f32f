// orvanto_saleworker <run directory> <sales> <quantity> [<kill at sale> <kill at step> | pause <ms>]
// Another running copy selling product K001 of the table in the run directory, one whole
// SalesOutbound sale after another, on the day 2016-05-01. Says "ready", then "sold <i>" after
// each sale reported as "出库成功！". With a kill point it SIGKILLs itself when sale <kill at sale>
// (1-based) reaches step <kill at step> (SaleIntent.h); sale 0 means while settling before sale 1.
// With 0 sales it only settles, as a copy does at start. A sale refused by another copy's lock is
// tried again. With a pause it waits that long inside each sale, between storing its line and
// writing its stock (as a slow disk would), and again after it, as a till does between customers.
// Exit codes: 0 done, 1 bad arguments or table, 3 a sale was not reported as done.
#include "FakeDialogs.h"
#include "Gbk.h"
#include "ProductList.h"
#include "RecordStore.h"
#include "SaleIntent.h"
#include "SalesDayFile.h"
#include "SalesOutbound.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

class FixedDay : public Clock {
public:
    LocalDateTime now() const override { return {2016, 5, 1, 9, 7, 3}; }
};

int killSale = -1;
int killStep = -1;
int currentSale = 0;

int pauseMs = 0;

void pauseAt(int step)
{
    if (step == saleSteps::WriteMarked)
        ::usleep(useconds_t(pauseMs) * 1000);
}

void stopAt(int step)
{
    if (currentSale == killSale && step == killStep)
        ::raise(SIGKILL);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: %s <run directory> <sales> <quantity> [<kill at sale> <kill at step>]\n",
                     argv[0]);
        return 1;
    }
    const std::string directory = argv[1];
    const int sales = std::atoi(argv[2]);
    const std::string quantity = argv[3];
    if (argc == 6 && std::string(argv[4]) == "pause") {
        pauseMs = std::atoi(argv[5]);
        saleSteps::reached = pauseAt;
    } else if (argc == 6) {
        killSale = std::atoi(argv[4]);
        killStep = std::atoi(argv[5]);
        saleSteps::reached = stopAt;
    }
    RecordStore store;
    // Opening locks the whole table for a moment and fails at once when another copy does too.
    bool opened = false;
    for (int attempt = 0; attempt < 500 && !opened; ++attempt) {
        opened = store.OpenTable(directory + "/商品数据库.edb", gbk("数据库"));
        if (!opened)
            ::usleep(10000);
    }
    if (!opened || !store.SetCurrentTable(gbk("数据库")))
        return 1;
    FakeDialogs dialogs;
    ProductList list(store, dialogs);
    list.createColumns();
    list.reload();
    FixedDay clock;
    SalesDayFile day(directory, clock);
    std::printf("ready\n");
    std::fflush(stdout);
    if (sales == 0) {
        SettleInterruptedSales(store, directory);
        return 0;
    }
    for (currentSale = 1; currentSale <= sales; ++currentSale) {
        // Refused at once by another copy's lock (nothing stored, or a list that could not load):
        // the user would press 确定 again.
        int refusals = 0;
        for (;;) {
            int row = -1;
            for (int r = 0; r < list.rowCount(); ++r)
                if (list.cellText(r, 1) == "K001")
                    row = r;
            list.selectRow(row);
            if (row >= 0) {
                SalesOutbound sale(store, list, day, dialogs);
                sale.PrefillSale();
                sale.setQuantityText(quantity);
                if (sale.ConfirmSale())
                    break;
            } else {
                list.reload();
            }
            if (++refusals == 200) {
                std::fprintf(stderr, "sale %d refused 200 times: %s\n", currentSale,
                             dialogs.boxes.empty() ? "" : toQString(dialogs.boxes.back().text).toStdString().c_str());
                return 3;
            }
            ::usleep(5000);
        }
        if (dialogs.boxes.empty() || dialogs.boxes.back().text != gbk("出库成功！")) {
            std::fprintf(stderr, "sale %d: %s\n", currentSale,
                         dialogs.boxes.empty() ? "no message" : toQString(dialogs.boxes.back().text).toStdString().c_str());
            return 3;
        }
        std::printf("sold %d\n", currentSale);
        std::fflush(stdout);
        if (pauseMs > 0)
            ::usleep(useconds_t(pauseMs) * 1000);
    }
    return 0;
}
