// The desktop's "open" action: a web address goes to the default browser, a file to whatever
// the desktop starts it with. Returns at once; whether the desktop managed is not our business.
#pragma once

#include <string>

class Shell {
public:
    virtual ~Shell() = default;

    virtual void openAddress(const std::string& address) = 0; // ASCII web address
    virtual void openFile(const std::string& path) = 0;       // file-system path (UTF-8)
};
