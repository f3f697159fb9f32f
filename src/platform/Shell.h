// The desktop's "open" action: a web address goes to the default browser, a file to whatever
// the desktop starts it with. Returns at once, with false when the desktop has no way to open it.
#pragma once

#include <string>

class Shell {
public:
    virtual ~Shell() = default;

    virtual bool openAddress(const std::string& address) = 0; // ASCII web address
    virtual bool openFile(const std::string& path) = 0;       // file-system path (UTF-8)
};
