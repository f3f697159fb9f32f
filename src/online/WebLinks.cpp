// Every address is the site's base address followed by a fixed path.
#include "WebLinks.h"

WebLinks::WebLinks(std::string makerSite, Shell& shell)
    : m_site(std::move(makerSite))
    , m_shell(shell)
{
}

void WebLinks::openHomePage()
{
    m_shell.openAddress(m_site);
}

void WebLinks::openFeedback()
{
    m_shell.openAddress(m_site + "/url/jingjianbanbangzhu.html");
}

void WebLinks::openStatusBarLink()
{
    m_shell.openAddress(m_site + "/?VNXLTE1.0");
}

void WebLinks::openManualDownload()
{
    m_shell.openAddress(m_site + "/html/soft/mianfeivornexa.html");
}

std::string WebLinks::webPageAddress() const
{
    return m_site + "/huandengpian/putong/";
}
