// Shell through QDesktopServices.
#pragma once

#include "Shell.h"

class DesktopShell : public Shell {
public:
    void openAddress(const std::string& address) override;
    void openFile(const std::string& path) override;
};
