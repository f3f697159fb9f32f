// Paths go through QUrl::fromLocalFile so that a name such as "erp(1).exe" is never read as an address.
#include "DesktopShell.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

void DesktopShell::openAddress(const std::string& address)
{
    QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
}

void DesktopShell::openFile(const std::string& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}
