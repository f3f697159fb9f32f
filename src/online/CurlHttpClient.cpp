// Requests look like those of an old desktop browser (HTTP/1.0, MSIE user agent) because the
// maker's site was set up for them; only http and https are ever spoken.
#include "CurlHttpClient.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

// The body of one request together with the cap it may not exceed.
struct Download {
    std::string body;
    std::uint64_t maxBytes;
};

// The write callback for one chunk of size*count bytes; e.g. with a 4 MiB cap and 4,190,000 bytes
// held, a 16,384-byte chunk is refused and the transfer ends.
size_t appendBody(char* data, size_t size, size_t count, void* userData)
{
    auto* download = static_cast<Download*>(userData);
    const size_t bytes = size * count;
    if (download->body.size() + bytes > download->maxBytes)
        return 0; // curl treats a short write as an error and stops
    download->body.append(data, bytes);
    return bytes;
}

// curl_global_init must run before any easy handle exists; call_once keeps it to a single run even
// when clients are built on several threads.
void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

CurlHttpClient::Limits CurlHttpClient::pageLimits()
{
    using namespace std::chrono_literals;
    // 4u << 20 caps a page at 4 MiB; the zero low-speed rate makes get set no stall limit.
    return {5s, 20s, 0, 0s, 4u << 20};
}

CurlHttpClient::Limits CurlHttpClient::downloadLimits()
{
    using namespace std::chrono_literals;
    // 256u << 20 is 256 MiB; a transfer under 1024 bytes per second for 30 seconds is abandoned.
    return {10s, 15min, 1024, 30s, 256u << 20};
}

CurlHttpClient::CurlHttpClient(Limits limits)
    : m_limits(limits)
{
    initialiseCurlOnce();
}

std::string CurlHttpClient::get(const std::string& address)
{
    // Each get has its own handle, freed on every return; a handle that cannot be created reads as
    // a failed fetch.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return {};
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(nullptr, "Accept: */*"), curl_slist_free_all);

    Download download{{}, m_limits.maxBytes};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    // An address with any other scheme fails instead of being fetched.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // Timeouts then use no signals, which lets get run off the main thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1"); // this machine is never behind a proxy
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_limits.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(m_limits.totalTimeout.count()));
    if (m_limits.lowSpeedBytesPerSecond > 0) {
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, m_limits.lowSpeedBytesPerSecond);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_limits.lowSpeedTime.count()));
    }
    // A size the server announces above the cap fails at once; appendBody enforces it when none is
    // announced.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_limits.maxBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &download);

    // Every curl failure returns an empty string, the same as an empty body; an HTTP error status
    // is no curl failure, so its body comes back like any other.
    if (curl_easy_perform(c) != CURLE_OK)
        return {};
    return std::move(download.body);
}
