// The site serves the three banner files under paths written with backslashes;
// curl sends a backslash unchanged, so the requests keep exactly those bytes.
#include "Banner.h"

#include "MakerSite.h"

#include <QString>
#include <QUrl>

namespace {

const char* const kSwitchPath = "/soft\\vornexa11\\guanggaokaiguan.txt";
const char* const kPicturePath = "/soft\\vornexa11\\guanggao.gif";
const char* const kLinkPath = "/soft\\vornexa11\\guanggao.txt";
const char* const kStatisticsPath = "/tongji/soft/vornexa.html";

} // namespace

Banner::Banner(std::string makerSite, HttpClient& http, Shell& shell)
    : m_site(std::move(makerSite))
    , m_http(http)
    , m_shell(shell)
{
}

void Banner::loadBanner(std::function<void()> pictureArrived)
{
    if (m_loading)
        return;
    m_loading = true;
    m_http.get(m_site + kSwitchPath, &m_receiver, [this, pictureArrived](const HttpResult& result) {
        switchArrived(result, pictureArrived);
    });
}

void Banner::switchArrived(const HttpResult& result, std::function<void()> pictureArrived)
{
    if (fetchedText(result.body) != "0") {
        m_loading = false;
        return;
    }
    m_http.get(m_site + kPicturePath, &m_receiver, [this, pictureArrived](const HttpResult& picture) {
        m_picture = picture.body;
        m_shown = true;
        if (pictureArrived)
            pictureArrived();
        m_http.get(m_site + kLinkPath, &m_receiver, [this](const HttpResult& link) {
            m_link = fetchedText(link.body);
            // Only the request matters to the site's counter; no one sees the page.
            m_http.get(m_site + kStatisticsPath, &m_receiver, [this](const HttpResult&) { m_loading = false; });
        });
    });
}

void Banner::bannerReleased()
{
    const std::string address = webAddressIn(m_link);
    if (!address.empty())
        m_shell.openAddress(address);
}

std::string webAddressIn(const std::string& text)
{
    const QString trimmed = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    // Addresses travel percent-encoded: a raw space, control or non-ASCII byte means it is not one.
    for (QChar c : trimmed)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
            return {};
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    return trimmed.toLatin1().toStdString();
}
