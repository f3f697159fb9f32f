// One HTTP GET at a time per call, answered later through a callback, so no window waits on the
// network. A result tells a failed fetch from an empty reply: ok is false only when no complete
// answer arrived; a server's error page is ok, with its status and body.
#pragma once

#include <functional>
#include <string>

class QObject;

struct HttpResult {
    bool ok = false;
    long status = 0;    // the HTTP status; 0 when nothing was answered
    std::string body;   // what the server sent, error pages included; empty when !ok
    std::string error;  // why the fetch failed; empty when ok
};

class HttpClient {
public:
    using Done = std::function<void(const HttpResult&)>;

    virtual ~HttpClient() = default;

    // Fetches address; done runs on the thread the client lives on, never after receiver is
    // destroyed, and destroying receiver ends the fetch at once. A stand-in may call done
    // before get returns.
    virtual void get(const std::string& address, QObject* receiver, Done done) = 0;
};
