#pragma once

#include <functional>
#include <string>

namespace platform {

struct HttpRequest {
    enum class Method { Get, Post };
    Method method = Method::Get;
    std::string url;
    // For a POST: the body and its media type (the app sends application/x-www-form-urlencoded).
    std::string body;
    std::string contentType;
};

struct HttpResult {
    // True when a response with a 2xx status arrived; the body is then complete.
    bool ok = false;
    // The HTTP status, or 0 when no response came (no connection, refused, reset).
    int status = 0;
    std::string body;
    // What went wrong, for the debug log; empty when ok.
    std::string error;
};

// HTTP on the event thread.
//
// Contract:
// - send() returns at once; the request goes out and may overlap with others.
// - onDone runs exactly once on the event thread, never inside send(): with ok=true and the body, or with
//   ok=false and an error text. Replies arrive in whatever order the network gives them.
// - The client sets no time-out, retry, redirect or cookie policy of its own.
// - The client never logs request bodies: they carry the member credential.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual void send(const HttpRequest& request, std::function<void(const HttpResult&)> onDone) = 0;
};

} // namespace platform
