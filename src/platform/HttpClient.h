// One blocking HTTP GET that hands back the whole body, or nothing when the fetch failed.
// Behind an interface so the window logic can be driven by a scripted stand-in.
#pragma once

#include <string>

class HttpClient {
public:
    virtual ~HttpClient() = default;

    // The body of whatever the server answered (error pages included); empty on failure.
    virtual std::string get(const std::string& address) = 0;
};
