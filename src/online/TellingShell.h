// A Shell that tells the user when the desktop could not open a page or a file, with the address
// or path in the message, so it can still be copied by hand. Texts are GBK.
#pragma once

#include "Shell.h"

#include <functional>
#include <string>

class TellingShell : public Shell {
public:
    using Tell = std::function<void(const std::string& text)>;

    TellingShell(Shell& desktop, Tell tell);

    bool openAddress(const std::string& address) override;
    bool openFile(const std::string& path) override;

private:
    Shell& desktop_;
    Tell tell_;
};

// What the user reads when a page or the downloaded installer could not be opened.
std::string unopenedAddressText(const std::string& address);
std::string unopenedFileText(const std::string& path);
