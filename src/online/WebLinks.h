// The fixed pages of the maker's site that a click hands to the desktop browser.
#pragma once

#include "Shell.h"

#include <string>

class WebLinks {
public:
    WebLinks(std::string makerSite, Shell& shell);

    void openHomePage();        // WebSiteLabel
    void openFeedback();        // FeedbackLabel
    void openStatusBarLink();   // StatusBar on the main window
    void openManualDownload();  // ManualDownloadLabel of the update window

    std::string webPageAddress() const; // the page WebPageWindow shows
    const std::string& site() const { return site_; }

private:
    std::string site_;
    Shell& shell_;
};
