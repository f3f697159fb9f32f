// Requests look like those of an old desktop browser (HTTP/1.0, MSIE user agent) because the
// maker's site was set up for them; only http and https are ever spoken.
// libcurl is opened on the first fetch, not linked: it brings a TLS library and a dozen more
// whose loading and set-up would otherwise come before the main window's first frame.
#include "CurlHttpClient.h"

#include <curl/curl.h>

#include <dlfcn.h>

#include <memory>

namespace {

struct Download {
    std::string body;
    std::uint64_t maxBytes;
};

size_t appendBody(char* data, size_t size, size_t count, void* userData)
{
    auto* download = static_cast<Download*>(userData);
    const size_t bytes = size * count;
    if (download->body.size() + bytes > download->maxBytes)
        return 0; // curl treats a short write as an error and stops
    download->body.append(data, bytes);
    return bytes;
}

struct Curl {
    decltype(&curl_global_init) globalInit;
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_setopt) setopt;
    decltype(&curl_easy_perform) perform;
    decltype(&curl_easy_cleanup) cleanup;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
};

template <typename Function>
bool resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Null when the library cannot be opened; every fetch then fails as an unreachable site does.
const Curl* curl()
{
    static const Curl* const loaded = []() -> const Curl* {
        void* library = dlopen(ORVANTO_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static Curl c;
        if (!resolve(library, "curl_global_init", c.globalInit) || !resolve(library, "curl_easy_init", c.easyInit)
            || !resolve(library, "curl_easy_setopt", c.setopt) || !resolve(library, "curl_easy_perform", c.perform)
            || !resolve(library, "curl_easy_cleanup", c.cleanup)
            || !resolve(library, "curl_slist_append", c.slistAppend)
            || !resolve(library, "curl_slist_free_all", c.slistFreeAll))
            return nullptr;
        c.globalInit(CURL_GLOBAL_DEFAULT);
        return &c;
    }();
    return loaded;
}

} // namespace

CurlHttpClient::Limits CurlHttpClient::pageLimits()
{
    using namespace std::chrono_literals;
    return {5s, 20s, 0, 0s, 4u << 20};
}

CurlHttpClient::Limits CurlHttpClient::downloadLimits()
{
    using namespace std::chrono_literals;
    return {10s, 15min, 1024, 30s, 256u << 20};
}

CurlHttpClient::CurlHttpClient(Limits limits)
    : m_limits(limits)
{
}

std::string CurlHttpClient::get(const std::string& address)
{
    const Curl* lib = ::curl();
    if (!lib)
        return {};
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(lib->easyInit(), lib->cleanup);
    if (!curl)
        return {};
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        lib->slistAppend(nullptr, "Accept: */*"), lib->slistFreeAll);

    Download download{{}, m_limits.maxBytes};
    CURL* c = curl.get();
    lib->setopt(c, CURLOPT_URL, address.c_str());
    lib->setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    lib->setopt(c, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
    lib->setopt(c, CURLOPT_HTTPHEADER, headers.get());
    lib->setopt(c, CURLOPT_NOSIGNAL, 1L);
    lib->setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1"); // this machine is never behind a proxy
    lib->setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_limits.connectTimeout.count()));
    lib->setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(m_limits.totalTimeout.count()));
    if (m_limits.lowSpeedBytesPerSecond > 0) {
        lib->setopt(c, CURLOPT_LOW_SPEED_LIMIT, m_limits.lowSpeedBytesPerSecond);
        lib->setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_limits.lowSpeedTime.count()));
    }
    lib->setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_limits.maxBytes));
    lib->setopt(c, CURLOPT_WRITEFUNCTION, appendBody);
    lib->setopt(c, CURLOPT_WRITEDATA, &download);

    if (lib->perform(c) != CURLE_OK)
        return {};
    return std::move(download.body);
}
