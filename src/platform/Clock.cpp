// The real clock: the local time zone of the machine, read once per call.
#include "Clock.h"

#include <ctime>

LocalDateTime SystemClock::now() const
{
    std::time_t seconds = std::time(nullptr);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour, parts.tm_min, parts.tm_sec};
}
