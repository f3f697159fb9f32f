// Every address is the site's base address followed by a fixed path.
#include "WebLinks.h"

WebLinks::WebLinks(std::string makerSite, Shell& shell)
    : site_(std::move(makerSite))
    , shell_(shell)
{
}

void WebLinks::openHomePage()
{
    shell_.openAddress(site_);
}

void WebLinks::openFeedback()
{
    shell_.openAddress(site_ + "/url/jingjianbanbangzhu.html");
}

void WebLinks::openStatusBarLink()
{
    shell_.openAddress(site_ + "/?VNXLTE1.0");
}

void WebLinks::openManualDownload()
{
    shell_.openAddress(site_ + "/html/soft/mianfeivornexa.html");
}

std::string WebLinks::webPageAddress() const
{
    return site_ + "/huandengpian/putong/";
}
