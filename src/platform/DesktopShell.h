// Shell through QDesktopServices.
#pragma once

#include "Shell.h"

class DesktopShell : public Shell {
public:
    // StrictMode makes a malformed address fail rather than be quietly repaired.
    bool openAddress(const std::string& address) override;
    bool openFile(const std::string& path) override;
};
