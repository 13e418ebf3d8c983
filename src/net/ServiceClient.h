#pragma once

#include "net/HostBaseUrls.h"
#include "net/ReplyVariables.h"
#include "net/RequestActivity.h"
#include "net/ServiceRequest.h"
#include "platform/DebugLog.h"
#include "platform/HttpClient.h"
#include "platform/stage/CallbackScope.h"

#include <functional>
#include <memory>
#include <string>

namespace net {

// The one way screens talk to the hosts.
//
// A reply reaches its handler only when a body arrived with a 2xx status and reads as a form list; every
// other outcome (no connection, an HTTP error, a body that is not a form list) writes one debug-log line that
// names the URL and the fault, never the fields, and the handler does not run. Nothing is retried, cancelled
// or timed out here. Handlers run on the event thread in the order replies arrive.
class ServiceClient {
public:
    using ReplyHandler = std::function<void(const ReplyVariables&)>;

    ServiceClient(platform::HttpClient& http, platform::DebugLog& log, HostBaseUrls hosts)
        : m_http(http), m_log(log), m_hosts(std::move(hosts)) {}

    const HostBaseUrls& hosts() const { return m_hosts; }
    // Every request sent here, as it starts and ends; a request with a reply handler is one awaited.
    RequestActivity& activity() { return *m_activity; }

    // Sends the request; onReply may be empty for reports whose replies nobody reads.
    void send(const ServiceRequest& request, ReplyHandler onReply = {});
    // The same, with the handler run only while the scope is live (see stage::CallbackScope).
    void send(const ServiceRequest& request, const stage::CallbackScope& scope, ReplyHandler onReply);
    // A plain GET (an XML feed): onBody receives the body of a 2xx response.
    void fetch(const std::string& url, std::function<void(const std::string& body)> onBody);
    void fetch(const std::string& url, const stage::CallbackScope& scope,
               std::function<void(const std::string& body)> onBody);

private:
    platform::HttpClient& m_http;
    platform::DebugLog& m_log;
    HostBaseUrls m_hosts;
    // Shared with the callbacks of requests under way, which may end after the client.
    std::shared_ptr<RequestActivity> m_activity = std::make_shared<RequestActivity>();
};

} // namespace net
