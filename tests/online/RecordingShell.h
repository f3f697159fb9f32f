// Shell stand-in that only writes down what would have been opened, and answers as a desktop
// with (opens) or without a way to open it.
#pragma once

#include "Shell.h"

#include <string>
#include <vector>

class RecordingShell : public Shell {
public:
    std::vector<std::string> addresses;
    std::vector<std::string> files;
    bool opens = true;

    bool openAddress(const std::string& address) override
    {
        addresses.push_back(address);
        return opens;
    }
    bool openFile(const std::string& path) override
    {
        files.push_back(path);
        return opens;
    }
};
