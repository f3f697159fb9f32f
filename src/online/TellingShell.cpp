// The path crosses from the file system's UTF-8 into GBK here; a name GBK cannot write is shown
// as it is, which at worst marks the odd character.
#include "TellingShell.h"

#include "Gbk.h"

#include <QString>

TellingShell::TellingShell(Shell& desktop, Tell tell)
    : desktop_(desktop)
    , tell_(std::move(tell))
{
}

bool TellingShell::openAddress(const std::string& address)
{
    if (desktop_.openAddress(address))
        return true;
    if (tell_)
        tell_(unopenedAddressText(address));
    return false;
}

bool TellingShell::openFile(const std::string& path)
{
    if (desktop_.openFile(path))
        return true;
    if (tell_)
        tell_(unopenedFileText(path));
    return false;
}

std::string unopenedAddressText(const std::string& address)
{
    return gbk("无法打开网页，请手动访问：\r\n") + address;
}

std::string unopenedFileText(const std::string& path)
{
    return gbk("无法启动更新程序，请手动运行：\r\n") + fromQString(QString::fromStdString(path)).value_or(path);
}
