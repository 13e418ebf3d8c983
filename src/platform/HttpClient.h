#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace platform {

struct HttpRequest {
    enum class Method { Get, Post };
    // What the reply is for: each kind has its own limit on the reply body (see HttpClient).
    enum class Kind { Form, Feed, Picture, Media };
    Method method = Method::Get;
    std::string url;
    // For a POST: the body and its media type (the app sends application/x-www-form-urlencoded).
    std::string body;
    std::string contentType;
    Kind kind = Kind::Form;
};

// The most reply-body bytes each kind of request takes; a longer reply fails the request.
constexpr std::size_t replyLimitOf(HttpRequest::Kind kind) {
    constexpr std::size_t mebibyte = std::size_t{1} << 20;
    switch (kind) {
    case HttpRequest::Kind::Form:
        return 1 * mebibyte;
    case HttpRequest::Kind::Feed:
        return 8 * mebibyte;
    case HttpRequest::Kind::Picture:
        return 16 * mebibyte;
    case HttpRequest::Kind::Media:
        return 64 * mebibyte;
    }
    return 1 * mebibyte;
}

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
// - A reply body longer than replyLimitOf(request.kind) fails the request (ok=false) as soon as it passes the
//   limit, and so does a transfer that makes no progress (no byte sent or received) for the client's stall
//   time; both write one debug-log line. No other time-out, and no retry, redirect or cookie policy.
// - The client never logs request bodies: they carry the member credential.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual void send(const HttpRequest& request, std::function<void(const HttpResult&)> onDone) = 0;
};

} // namespace platform
