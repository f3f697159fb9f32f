// The maker's web site: its base address (a build setting, no trailing slash) and the rule
// by which fetched bytes become text.
#pragma once

#include <string>

// The address this build was configured with.
std::string defaultMakerSite();

// The host name alone, as the about window shows it ("www.example.com").
std::string makerSiteHost(const std::string& makerSite);

// Fetched bytes as GBK text, ending at the first zero byte.
std::string fetchedText(const std::string& bytes);
