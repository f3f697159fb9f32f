// HttpClient over libcurl. Every fetch is bounded in time and size, so a silent or endless
// server costs the window thread a few seconds at most, never the program.
#pragma once

#include "HttpClient.h"

#include <chrono>
#include <cstdint>

class CurlHttpClient : public HttpClient {
public:
    struct Limits {
        std::chrono::milliseconds connectTimeout;
        std::chrono::milliseconds totalTimeout;
        // Below lowSpeedBytesPerSecond for lowSpeedTime the transfer is abandoned; 0 = no check.
        long lowSpeedBytesPerSecond = 0;
        std::chrono::seconds lowSpeedTime{0};
        std::uint64_t maxBytes;
    };

    // Small texts and pictures of the maker's site.
    static Limits pageLimits();
    // The update installer: long, but it has to keep moving.
    static Limits downloadLimits();

    explicit CurlHttpClient(Limits limits);

    std::string get(const std::string& address) override;

private:
    Limits m_limits;
};
