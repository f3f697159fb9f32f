// orvanto_dayworker <run directory> <worker> <lines>
// Another running copy recording sales on the same day (2016-05-01): says "ready", then appends
// <lines> sales lines and acknowledges each on stdout once AppendSalesLine has reported it stored.
// Exit codes: 0 done, 1 bad arguments, 3 an append failed.
#include "SalesDayFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class FixedDay : public Clock {
public:
    LocalDateTime now() const override { return {2016, 5, 1, 9, 7, 3}; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <run directory> <worker> <lines>\n", argv[0]);
        return 1;
    }
    FixedDay clock;
    SalesDayFile day(argv[1], clock);
    const std::string worker = argv[2];
    const int lines = std::atoi(argv[3]);
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 0; i < lines; ++i) {
        const std::string n = std::to_string(i);
        if (!day.AppendSalesLine("w" + worker, "p" + n, "1.5", n, "a" + worker + "-" + n))
            return 3;
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
    return 0;
}
