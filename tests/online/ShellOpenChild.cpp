// Child for the shell test: opens one address or file through the real DesktopShell on
// whatever platform and PATH it was started with; exit code 0 when the desktop took it.
#include "DesktopShell.h"

#include <QApplication>

#include <cstring>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    DesktopShell shell;
    const bool opened = std::strcmp(argv[1], "file") == 0 ? shell.openFile(argv[2]) : shell.openAddress(argv[2]);
    return opened ? 0 : 1;
}
