#include "net/ServiceClient.h"

namespace net {

void ServiceClient::send(const ServiceRequest& request, ReplyHandler onReply) {
    platform::HttpRequest http;
    http.method = platform::HttpRequest::Method::Post;
    http.url = m_hosts.url(request.host(), request.path());
    http.body = request.body();
    http.contentType = "application/x-www-form-urlencoded";
    platform::DebugLog& log = m_log;
    std::string url = http.url;
    const bool awaited = static_cast<bool>(onReply);
    m_activity->started(awaited);
    m_http.send(http, [&log, url, onReply = std::move(onReply), activity = std::weak_ptr(m_activity),
                       awaited](const platform::HttpResult& result) {
        if (auto watch = activity.lock()) {
            watch->ended(awaited, result.ok);
        }
        if (!result.ok) {
            log.write("net", "POST " + url + " failed: " + result.error);
            return;
        }
        auto reply = ReplyVariables::decode(result.body);
        if (!reply) {
            log.write("net", "POST " + url + " answered a body that is not a form list (" +
                                 std::to_string(result.body.size()) + " bytes)");
            return;
        }
        if (onReply) {
            onReply(*reply);
        }
    });
}

void ServiceClient::send(const ServiceRequest& request, const stage::CallbackScope& scope,
                         ReplyHandler onReply) {
    send(request, ReplyHandler(scope.wrap(std::move(onReply))));
}

void ServiceClient::fetch(const std::string& url, const stage::CallbackScope& scope,
                          std::function<void(const std::string& body)> onBody) {
    fetch(url, std::function<void(const std::string&)>(scope.wrap(std::move(onBody))));
}

void ServiceClient::fetch(const std::string& url, std::function<void(const std::string& body)> onBody) {
    platform::HttpRequest http;
    http.method = platform::HttpRequest::Method::Get;
    http.url = url;
    http.kind = platform::HttpRequest::Kind::Feed;
    platform::DebugLog& log = m_log;
    const bool awaited = static_cast<bool>(onBody);
    m_activity->started(awaited);
    m_http.send(http, [&log, url, onBody = std::move(onBody), activity = std::weak_ptr(m_activity),
                       awaited](const platform::HttpResult& result) {
        if (auto watch = activity.lock()) {
            watch->ended(awaited, result.ok);
        }
        if (!result.ok) {
            log.write("net", "GET " + url + " failed: " + result.error);
            return;
        }
        if (onBody) {
            onBody(result.body);
        }
    });
}

} // namespace net
