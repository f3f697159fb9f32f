// A clock that always reads the time it was given.
#pragma once

#include "Clock.h"

class FakeClock : public Clock {
public:
    LocalDateTime time{2016, 5, 1, 9, 7, 3};
    LocalDateTime now() const override { return time; }
};
