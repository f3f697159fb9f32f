// ORVANTO_MAKER_SITE comes from the build; nothing at run time can change it.
#include "MakerSite.h"

#include "Conversions.h"

#include <QString>
#include <QUrl>

std::string defaultMakerSite()
{
    return ORVANTO_MAKER_SITE;
}

std::string makerSiteHost(const std::string& makerSite)
{
    return QUrl(QString::fromStdString(makerSite)).host().toStdString();
}

std::string fetchedText(const std::string& bytes)
{
    return BytesToText(bytes);
}
