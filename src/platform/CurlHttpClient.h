// HttpClient over libcurl, on worker threads of its own. Every fetch is bounded in time and
// size, and ends at once when its receiver or the client goes away, so neither a window nor
// the program's exit ever waits on a silent server.
#pragma once

#include "HttpClient.h"

#include <QObject>
#include <QThreadPool>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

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
    // Ends every fetch still running and returns once their threads let go.
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void get(const std::string& address, QObject* receiver, Done done) override;

    struct Transfer;

private:
    Limits limits_;
    QObject home_; // results come back through this object's thread
    std::mutex mutex_;
    std::set<std::shared_ptr<Transfer>> running_;
    QThreadPool workers_;
};
