// The folder the program keeps its files in (the product table, the day files). Decided once at
// start-up and handed down as a value, so a test hands down a temporary folder instead.
// Invariant: the path never ends in a slash (except the root itself), so file() joins with one.
#pragma once

#include <string>

class RunDirectory {
public:
    explicit RunDirectory(std::string path); // file-system path (UTF-8)

    // The folder of the running executable; needs the QCoreApplication to exist.
    static RunDirectory ofProgram();

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const;

private:
    std::string path_;
};
