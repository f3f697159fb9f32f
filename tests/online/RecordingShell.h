// Shell stand-in that only writes down what would have been opened.
#pragma once

#include "Shell.h"

#include <string>
#include <vector>

class RecordingShell : public Shell {
public:
    std::vector<std::string> addresses;
    std::vector<std::string> files;

    void openAddress(const std::string& address) override { addresses.push_back(address); }
    void openFile(const std::string& path) override { files.push_back(path); }
};
