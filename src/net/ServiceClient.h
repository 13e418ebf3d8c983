#pragma once

#include "net/HostBaseUrls.h"
#include "net/HostsReachability.h"
#include "net/ReplyVariables.h"
#include "net/RequestActivity.h"
#include "net/ServiceRequest.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/HttpClient.h"
#include "platform/NetworkStatus.h"
#include "platform/stage/CallbackScope.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {

// The one way screens talk to the hosts.
//
// A reply reaches its handler only when a body arrived with a 2xx status and reads as a form list; every
// other outcome (no connection, an HTTP error, a body that is not a form list) writes one debug-log line that
// names the URL and the fault, never the fields, and the handler does not run (the failure handler does,
// where one is given). Nothing is cancelled or timed out here. Handlers run on the event thread in the order
// replies arrive.
//
// Once watchReachability() has been called, a lost connection is probed until the hosts answer again (see
// HostsReachability), and then every read that failed for want of an answer (no HTTP response at all), was
// sent under a scope and says it may be repeated (ServiceRequest::mayRepeat(), and every fetch) is sent once
// more, if its scope is still live; one that fails again waits for the next return. Nothing else is ever sent
// twice.
class ServiceClient {
public:
    using ReplyHandler = std::function<void(const ReplyVariables&)>;
    using BodyHandler = std::function<void(const std::string& body)>;
    using FailureHandler = std::function<void()>;

    ServiceClient(platform::HttpClient& http, platform::DebugLog& log, HostBaseUrls hosts)
        : m_http(http), m_log(log), m_hosts(std::move(hosts)) {}
    ~ServiceClient();
    ServiceClient(const ServiceClient&) = delete;
    ServiceClient& operator=(const ServiceClient&) = delete;

    const HostBaseUrls& hosts() const { return m_hosts; }
    // Every request sent here, as it starts and ends; a request with a reply handler is one awaited.
    RequestActivity& activity() { return *m_activity; }

    // Probes the hosts with `probe` (a cheap read) on the clock while they are lost, and repeats the reads
    // that waited for them when they are back.
    void watchReachability(platform::Clock& clock, platform::NetworkStatus& network, ServiceRequest probe);
    // True from a failed request until the next success, once reachability is watched.
    bool hostsLost() const { return m_reachability && m_reachability->isLost(); }
    // Runs onBack once, while the scope is live, at the next return of the hosts after a loss. A caller that
    // found the hosts out of reach by other means (a sound's download) says so with `lost`: the probing then
    // starts if it has not already. Without a watch, nothing is kept.
    void whenHostsBack(const stage::CallbackScope& scope, std::function<void()> onBack, bool lost = false);
    // Runs at every return of the hosts, after the reads: for what is not asked through this client (the
    // stage's pictures).
    void setOnHostsBack(std::function<void()> onBack) { m_onHostsBack = std::move(onBack); }

    // Sends the request; onReply may be empty for reports whose replies nobody reads.
    void send(const ServiceRequest& request, ReplyHandler onReply = {});
    // The same, with the handler run only while the scope is live (see stage::CallbackScope).
    void send(const ServiceRequest& request, const stage::CallbackScope& scope, ReplyHandler onReply);
    // The same, and onFailed (also under the scope) runs when onReply will not: a post whose fan must learn
    // that it did not go out.
    void send(const ServiceRequest& request, const stage::CallbackScope& scope, ReplyHandler onReply,
              FailureHandler onFailed);
    // A plain GET (an XML feed): onBody receives the body of a 2xx response.
    void fetch(const std::string& url, BodyHandler onBody);
    void fetch(const std::string& url, const stage::CallbackScope& scope, BodyHandler onBody);

private:
    struct WaitingRead {
        stage::CallbackScope scope;
        std::function<void()> sendAgain;
        // The URL and body: a screen showing that asked for the same thing again while the hosts were lost
        // (a refresh) has it asked once on their return, for its latest ask.
        std::string key;
    };
    struct HostsBackWaiter {
        stage::CallbackScope scope;
        std::function<void()> onBack;
    };
    // What a request's end does besides its handler: the activity, the reachability, the read kept for the
    // hosts' return.
    struct Outcome {
        bool awaited = false;
        bool probe = false;
        std::optional<WaitingRead> repeat;
    };

    void post(const ServiceRequest& request, ReplyHandler onReply, FailureHandler onFailed, Outcome outcome);
    void get(const std::string& url, BodyHandler onBody, Outcome outcome);
    void sendProbe();
    void onHostsBack();
    // Every request's end, before its handler: the activity, the reachability, the read kept for a return.
    void ended(const platform::HttpResult& result, Outcome& outcome);

    platform::HttpClient& m_http;
    platform::DebugLog& m_log;
    HostBaseUrls m_hosts;
    // Shared with the callbacks of requests under way, which may end after the client.
    std::shared_ptr<RequestActivity> m_activity = std::make_shared<RequestActivity>();
    std::unique_ptr<HostsReachability> m_reachability;
    std::optional<ServiceRequest> m_probe;
    std::vector<WaitingRead> m_waitingReads;
    std::vector<HostsBackWaiter> m_hostsBackWaiters;
    std::function<void()> m_onHostsBack;
    // Lets a reply that ends after the client find it gone.
    std::shared_ptr<ServiceClient*> m_self = std::make_shared<ServiceClient*>(this);
};

} // namespace net
