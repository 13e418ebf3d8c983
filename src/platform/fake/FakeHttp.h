#pragma once

#include "platform/HttpClient.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fake {

// One request as the fake saw it. Form bodies are decoded here by the fake's own reader, independent of the
// app's encoder, so that a test of the encoder has an honest witness.
struct SentRequest {
    std::uint64_t id = 0;
    platform::HttpRequest::Method method = platform::HttpRequest::Method::Get;
    std::string url;
    std::string body;
    std::string contentType;
    platform::HttpRequest::Kind kind = platform::HttpRequest::Kind::Form;
    std::map<std::string, std::string> fields;

    bool isPost() const { return method == platform::HttpRequest::Method::Post; }
    // The URL without scheme, host and query ("/get_bio_parse.php").
    std::string path() const;
    std::string field(const std::string& name) const;
    bool hasField(const std::string& name) const { return fields.count(name) != 0; }
};

// Records every request and leaves it pending until the test answers or fails it, in any order. The
// handler runs inside respond() or fail(), as a reply arriving from the network would. A body over the
// request kind's limit (platform::replyLimitOf) fails the request, as the real client cuts it off.
class FakeHttp : public platform::HttpClient {
public:
    void send(const platform::HttpRequest& request,
              std::function<void(const platform::HttpResult&)> onDone) override;

    // Every request sent so far, oldest first.
    const std::vector<SentRequest>& sent() const { return m_sent; }
    std::vector<SentRequest> pending() const;
    // The oldest pending request whose path is exactly `path`, or nothing.
    std::optional<SentRequest> pendingFor(std::string_view path) const;
    std::vector<SentRequest> sentTo(std::string_view path) const;
    std::size_t countSentTo(std::string_view path) const { return sentTo(path).size(); }

    bool respond(std::uint64_t id, const std::string& body, int status = 200);
    // Answers the oldest pending request to `path`; false when there is none.
    bool respondTo(std::string_view path, const std::string& body, int status = 200);
    bool fail(std::uint64_t id, const std::string& error = "connection refused");
    bool failTo(std::string_view path, const std::string& error = "connection refused");
    void forgetSent() { m_sent.clear(); }

private:
    bool finish(std::uint64_t id, const platform::HttpResult& result);

    std::vector<SentRequest> m_sent;
    std::map<std::uint64_t, std::function<void(const platform::HttpResult&)>> m_waiting;
    std::map<std::uint64_t, SentRequest> m_pending;
    std::uint64_t m_nextId = 1;
};

} // namespace fake
