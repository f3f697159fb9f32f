// Requests look like those of an old desktop browser (HTTP/1.0, MSIE user agent) because the
// maker's site was set up for them; only http and https are ever spoken.
// libcurl is opened on the first fetch, not linked: it brings a TLS library and a dozen more
// whose loading and set-up would otherwise come before the main window's first frame.
// A transfer runs in a multi handle so that an abort can wake its wait at once instead of
// waiting for curl's next progress call.
#include "CurlHttpClient.h"
#include "LazyLibrary.h"

#include <curl/curl.h>

#include <QPointer>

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
    decltype(&curl_easy_getinfo) getinfo;
    decltype(&curl_easy_strerror) strerror;
    decltype(&curl_easy_cleanup) cleanup;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
    decltype(&curl_multi_init) multiInit;
    decltype(&curl_multi_add_handle) multiAdd;
    decltype(&curl_multi_remove_handle) multiRemove;
    decltype(&curl_multi_perform) multiPerform;
    decltype(&curl_multi_poll) multiPoll;
    decltype(&curl_multi_wakeup) multiWakeup;
    decltype(&curl_multi_info_read) multiInfoRead;
    decltype(&curl_multi_cleanup) multiCleanup;
};

// Null when the library cannot be opened; every fetch then fails as an unreachable site does.
const Curl* curl()
{
    static const LazyLibrary<Curl> library(ORVANTO_CURL_LIBRARY, [](LibrarySymbols& s, Curl& c) {
        if (!s.resolve("curl_global_init", c.globalInit) || !s.resolve("curl_easy_init", c.easyInit)
            || !s.resolve("curl_easy_setopt", c.setopt) || !s.resolve("curl_easy_getinfo", c.getinfo)
            || !s.resolve("curl_easy_strerror", c.strerror) || !s.resolve("curl_easy_cleanup", c.cleanup)
            || !s.resolve("curl_slist_append", c.slistAppend)
            || !s.resolve("curl_slist_free_all", c.slistFreeAll)
            || !s.resolve("curl_multi_init", c.multiInit)
            || !s.resolve("curl_multi_add_handle", c.multiAdd)
            || !s.resolve("curl_multi_remove_handle", c.multiRemove)
            || !s.resolve("curl_multi_perform", c.multiPerform) || !s.resolve("curl_multi_poll", c.multiPoll)
            || !s.resolve("curl_multi_wakeup", c.multiWakeup)
            || !s.resolve("curl_multi_info_read", c.multiInfoRead)
            || !s.resolve("curl_multi_cleanup", c.multiCleanup))
            return false;
        c.globalInit(CURL_GLOBAL_DEFAULT);
        return true;
    });
    return library.get();
}

HttpResult failure(std::string error)
{
    HttpResult result;
    result.error = std::move(error);
    return result;
}

} // namespace

// Shared by the thread that runs a fetch and the ones that may end it.
struct CurlHttpClient::Transfer {
    std::mutex mutex;
    bool aborted = false;
    CURLM* multi = nullptr; // set while curl is waiting on the network

    void abort()
    {
        std::lock_guard lock(mutex);
        aborted = true;
        if (multi)
            curl()->multiWakeup(multi);
    }
    bool isAborted()
    {
        std::lock_guard lock(mutex);
        return aborted;
    }
};

namespace {

HttpResult fetch(const std::string& address, const CurlHttpClient::Limits& limits, CurlHttpClient::Transfer& transfer)
{
    const Curl* lib = ::curl();
    if (!lib)
        return failure("libcurl could not be loaded");
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(lib->easyInit(), lib->cleanup);
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(lib->multiInit(), lib->multiCleanup);
    if (!easy || !multi)
        return failure("libcurl could not start a transfer");
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        lib->slistAppend(nullptr, "Accept: */*"), lib->slistFreeAll);

    Download download{{}, limits.maxBytes};
    CURL* c = easy.get();
    lib->setopt(c, CURLOPT_URL, address.c_str());
    lib->setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    lib->setopt(c, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
    lib->setopt(c, CURLOPT_HTTPHEADER, headers.get());
    lib->setopt(c, CURLOPT_NOSIGNAL, 1L);
    lib->setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1"); // this machine is never behind a proxy
    lib->setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
    lib->setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeout.count()));
    if (limits.lowSpeedBytesPerSecond > 0) {
        lib->setopt(c, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
        lib->setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.lowSpeedTime.count()));
    }
    lib->setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    lib->setopt(c, CURLOPT_WRITEFUNCTION, appendBody);
    lib->setopt(c, CURLOPT_WRITEDATA, &download);

    {
        std::lock_guard lock(transfer.mutex);
        if (transfer.aborted)
            return failure("aborted");
        transfer.multi = multi.get();
    }
    lib->multiAdd(multi.get(), c);
    int running = 1;
    CURLcode code = CURLE_OK;
    bool aborted = false;
    while (running) {
        if (lib->multiPerform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (running && lib->multiPoll(multi.get(), nullptr, 0, 1000, nullptr) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (transfer.isAborted()) {
            aborted = true;
            break;
        }
    }
    int left = 0;
    while (CURLMsg* message = lib->multiInfoRead(multi.get(), &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == c)
            code = message->data.result;
    {
        std::lock_guard lock(transfer.mutex);
        transfer.multi = nullptr;
    }
    lib->multiRemove(multi.get(), c);

    if (aborted)
        return failure("aborted");
    if (code != CURLE_OK)
        return failure(lib->strerror(code));
    HttpResult result;
    result.ok = true;
    lib->getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    result.body = std::move(download.body);
    return result;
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
    : limits_(limits)
{
    // The banner asks for its files one after the other; a few threads cover an update window
    // opened meanwhile.
    workers_.setMaxThreadCount(4);
}

CurlHttpClient::~CurlHttpClient()
{
    {
        std::lock_guard lock(mutex_);
        for (const std::shared_ptr<Transfer>& transfer : running_)
            transfer->abort();
    }
    workers_.waitForDone();
}

void CurlHttpClient::get(const std::string& address, QObject* receiver, Done done)
{
    auto transfer = std::make_shared<Transfer>();
    {
        std::lock_guard lock(mutex_);
        running_.insert(transfer);
    }
    const QMetaObject::Connection watch =
        QObject::connect(receiver, &QObject::destroyed, [transfer] { transfer->abort(); });
    QPointer<QObject> alive(receiver);
    workers_.start([this, address, transfer, watch, alive, done = std::move(done)]() mutable {
        HttpResult result = fetch(address, limits_, *transfer);
        {
            std::lock_guard lock(mutex_);
            running_.erase(transfer);
        }
        // The receiver is only looked at on its own thread, where it can be destroyed.
        QMetaObject::invokeMethod(
            &home_,
            [alive, watch, done = std::move(done), result = std::move(result)] {
                QObject::disconnect(watch);
                if (alive)
                    done(result);
            },
            Qt::QueuedConnection);
    });
}
