// The banner at the top right of the main window: asked for once per run, shown only when the
// site's switch reads exactly "0". Its link is fetched text, so it is opened only when it is a
// web address; the picture stays in memory. The files arrive one after the other, off the
// window thread; destroying the banner ends whatever it was still waiting for.
#pragma once

#include "HttpClient.h"
#include "Shell.h"

#include <QObject>

#include <functional>
#include <string>

class Banner {
public:
    Banner(std::string makerSite, HttpClient& http, Shell& shell);
    Banner(const Banner&) = delete;
    Banner& operator=(const Banner&) = delete;

    // Asks the site and returns. When the switch says so, pictureArrived runs once picture()
    // holds what the site sent; the link and the statistics page follow.
    void loadBanner(std::function<void()> pictureArrived = {});

    bool loading() const { return loading_; } // not every answer is in yet
    bool shown() const { return shown_; }
    const std::string& picture() const { return picture_; }
    const std::string& bannerLink() const { return link_; } // GBK text, as fetched

    // BannerPicture released: opens bannerLink() when it is an http or https address.
    void bannerReleased();

private:
    void switchArrived(const HttpResult& result, std::function<void()> pictureArrived);

    std::string site_;
    HttpClient& http_;
    Shell& shell_;
    bool loading_ = false;
    bool shown_ = false;
    std::string picture_;
    std::string link_;
    QObject receiver_; // last: gone first, so no answer arrives at a half-destroyed banner
};

// The trimmed address when text, without surrounding white space, is an http or https
// address with a host; empty otherwise (paths, programs, file:// and the like).
std::string webAddressIn(const std::string& text);
