// The local clock, behind an interface so tests can fix the day a sale lands in.
#pragma once

struct LocalDateTime {
    int year = 0;
    int month = 1;  // 1-12
    int day = 1;    // 1-31
    int hour = 0;   // 0-23
    int minute = 0;
    int second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0; // one reading: all components belong together
};

class SystemClock : public Clock {
public:
    LocalDateTime now() const override;
};
