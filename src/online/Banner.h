// The banner at the top right of the main window: asked for once per run, shown only when the
// site's switch reads exactly "0". Its link is fetched text, so it is opened only when it is a
// web address; the picture stays in memory.
#pragma once

#include "HttpClient.h"
#include "Shell.h"

#include <string>

class Banner {
public:
    Banner(std::string makerSite, HttpClient& http, Shell& shell);

    // True when the banner is to be shown; picture() then holds what the site sent.
    bool loadBanner();

    bool shown() const { return m_shown; }
    const std::string& picture() const { return m_picture; }
    const std::string& bannerLink() const { return m_link; } // GBK text, as fetched

    // BannerPicture released: opens bannerLink() when it is an http or https address.
    void bannerReleased();

private:
    std::string m_site;
    HttpClient& m_http;
    Shell& m_shell;
    bool m_shown = false;
    std::string m_picture;
    std::string m_link;
};

// The trimmed address when text, without surrounding white space, is an http or https
// address with a host; empty otherwise (paths, programs, file:// and the like).
std::string webAddressIn(const std::string& text);
