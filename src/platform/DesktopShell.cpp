// Paths go through QUrl::fromLocalFile so that a name such as "erp(1).exe" is never read as an address.
#include "DesktopShell.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

bool DesktopShell::openAddress(const std::string& address)
{
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
}

bool DesktopShell::openFile(const std::string& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}
