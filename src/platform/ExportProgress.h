// Where a long run reports how far it got: the export window's progress bar in the program, a
// recorder in tests. Positions count from 0 up to the maximum last set.
#pragma once

class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual void setPosition(int position) = 0;
};
