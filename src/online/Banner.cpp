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
    : site_(std::move(makerSite))
    , http_(http)
    , shell_(shell)
{
}

void Banner::loadBanner(std::function<void()> pictureArrived)
{
    if (loading_)
        return;
    loading_ = true;
    http_.get(site_ + kSwitchPath, &receiver_, [this, pictureArrived](const HttpResult& result) {
        switchArrived(result, pictureArrived);
    });
}

void Banner::switchArrived(const HttpResult& result, std::function<void()> pictureArrived)
{
    if (fetchedText(result.body) != "0") {
        loading_ = false;
        return;
    }
    http_.get(site_ + kPicturePath, &receiver_, [this, pictureArrived](const HttpResult& picture) {
        picture_ = picture.body;
        shown_ = true;
        if (pictureArrived)
            pictureArrived();
        http_.get(site_ + kLinkPath, &receiver_, [this](const HttpResult& link) {
            link_ = fetchedText(link.body);
            // Only the request matters to the site's counter; no one sees the page.
            http_.get(site_ + kStatisticsPath, &receiver_, [this](const HttpResult&) { loading_ = false; });
        });
    });
}

void Banner::bannerReleased()
{
    const std::string address = webAddressIn(link_);
    if (!address.empty())
        shell_.openAddress(address);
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
