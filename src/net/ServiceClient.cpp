/*
 * Sends form posts and plain GETs, and routes each result first through ended() and then to the
 * caller's handler. The public send() and fetch() overloads differ in the Outcome they prepare,
 * which says whether a reply is awaited and whether the request can be kept for later. ended()
 * updates the activity, stores an unanswered read and informs the reachability watch. That watch
 * calls back into sendProbe() and onHostsBack(), and the latter empties the stored reads and
 * waiters.
 */
#include "net/ServiceClient.h"

namespace net {

namespace {

// No HTTP answer at all (refused, reset, time-out, no such host): the only failure a repeat may mend.
bool noAnswer(const platform::HttpResult& result) {
    return !result.ok && result.status == 0;
}

} // namespace

// Pending requests hold m_self weakly, so their lock() fails once it is gone. Clearing the pointer
// also covers a callback that has it locked at this moment.
ServiceClient::~ServiceClient() {
    *m_self = nullptr;
}

// Until this is called m_reachability is null, and ended() stops after updating the activity, so
// no failed read is kept.
void ServiceClient::watchReachability(platform::Clock& clock, platform::NetworkStatus& network,
                                      ServiceRequest probe) {
    m_probe = std::move(probe);
    m_reachability = std::make_unique<HostsReachability>(
        clock, network, HostsReachability::Hooks{[this] { sendProbe(); }, [this] { onHostsBack(); }});
}

void ServiceClient::whenHostsBack(const stage::CallbackScope& scope, std::function<void()> onBack,
                                  bool lost) {
    if (!m_reachability) {
        return;
    }
    m_hostsBackWaiters.push_back({scope, std::move(onBack)});
    if (lost && !m_reachability->isLost()) {
        // Marks the hosts unreachable without lowering the awaited count, since no request of this
        // client has ended.
        m_activity->ended(false, false);
        m_reachability->lost();
    }
}

void ServiceClient::send(const ServiceRequest& request, ReplyHandler onReply) {
    Outcome outcome;
    outcome.awaited = static_cast<bool>(onReply);
    post(request, std::move(onReply), {}, std::move(outcome));
}

void ServiceClient::send(const ServiceRequest& request, const stage::CallbackScope& scope,
                         ReplyHandler onReply) {
    Outcome outcome;
    outcome.awaited = true;
    if (request.mayBeRepeated()) {
        // The repeat copies the bare onReply before it is moved into the wrapper below. Calling
        // this same overload again gives the second attempt its own repeat, so it can wait for a
        // further return.
        outcome.repeat =
            WaitingRead{scope, [this, request, scope, onReply] { send(request, scope, onReply); },
                        m_hosts.url(request.host(), request.path()) + "\n" + request.body()};
    }
    post(request, ReplyHandler(scope.wrap(std::move(onReply))), {}, std::move(outcome));
}

// No repeat is set here, even for a request that allows one: the caller learns of the failure
// through onFailed instead.
void ServiceClient::send(const ServiceRequest& request, const stage::CallbackScope& scope,
                         ReplyHandler onReply, FailureHandler onFailed) {
    Outcome outcome;
    outcome.awaited = true;
    post(request, ReplyHandler(scope.wrap(std::move(onReply))),
         FailureHandler(scope.wrap(std::move(onFailed))), std::move(outcome));
}

// Without a scope nothing could tell whether the caller still wants the body, so this form is not
// kept for a repeat.
void ServiceClient::fetch(const std::string& url, BodyHandler onBody) {
    Outcome outcome;
    outcome.awaited = static_cast<bool>(onBody);
    get(url, std::move(onBody), std::move(outcome));
}

void ServiceClient::fetch(const std::string& url, const stage::CallbackScope& scope, BodyHandler onBody) {
    Outcome outcome;
    outcome.awaited = true;
    outcome.repeat = WaitingRead{scope, [this, url, scope, onBody] { fetch(url, scope, onBody); }, url};
    get(url, BodyHandler(scope.wrap(std::move(onBody))), std::move(outcome));
}

void ServiceClient::post(const ServiceRequest& request, ReplyHandler onReply, FailureHandler onFailed,
                         Outcome outcome) {
    platform::HttpRequest http;
    http.method = platform::HttpRequest::Method::Post;
    http.url = m_hosts.url(request.host(), request.path());
    http.body = request.body();
    http.contentType = "application/x-www-form-urlencoded";
    // The callback holds the log by reference and may run after the client is gone, so the log
    // must outlive the requests under way.
    platform::DebugLog& log = m_log;
    std::string url = http.url;
    m_activity->started(outcome.awaited);
    m_http.send(http, [&log, url, onReply = std::move(onReply), onFailed = std::move(onFailed),
                       self = std::weak_ptr(m_self),
                       outcome = std::move(outcome)](const platform::HttpResult& result) mutable {
        // Bookkeeping comes before the handler, which therefore sees up-to-date activity. If the
        // client is gone only this step is skipped; the handler still runs.
        if (auto client = self.lock(); client && *client) {
            (*client)->ended(result, outcome);
        }
        if (!result.ok) {
            log.write("net", "POST " + url + " failed: " + result.error);
            if (onFailed) {
                onFailed();
            }
            return;
        }
        // A 2xx body that is not a form list has already counted as a success for reachability,
        // yet it takes the failure path here.
        auto reply = ReplyVariables::decode(result.body);
        if (!reply) {
            log.write("net", "POST " + url + " answered a body that is not a form list (" +
                                 std::to_string(result.body.size()) + " bytes)");
            if (onFailed) {
                onFailed();
            }
            return;
        }
        if (onReply) {
            onReply(*reply);
        }
    });
}

// The body is handed over undecoded, and a failure reaches the log but not the caller, as onBody
// is the only handler.
void ServiceClient::get(const std::string& url, BodyHandler onBody, Outcome outcome) {
    platform::HttpRequest http;
    http.method = platform::HttpRequest::Method::Get;
    http.url = url;
    http.kind = platform::HttpRequest::Kind::Feed;
    platform::DebugLog& log = m_log;
    m_activity->started(outcome.awaited);
    m_http.send(http, [&log, url, onBody = std::move(onBody), self = std::weak_ptr(m_self),
                       outcome = std::move(outcome)](const platform::HttpResult& result) mutable {
        if (auto client = self.lock(); client && *client) {
            (*client)->ended(result, outcome);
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

void ServiceClient::ended(const platform::HttpResult& result, Outcome& outcome) {
    m_activity->ended(outcome.awaited, result.ok);
    if (!m_reachability) {
        return;
    }
    // An error status such as 500 still counts as a failure below, but the read is not kept,
    // because the host did answer.
    if (noAnswer(result) && outcome.repeat) {
        // Ended scopes are dropped along with the older twin of this read. The same key under
        // another scope stays, as that screen needs its own reply.
        std::erase_if(m_waitingReads, [&outcome](const WaitingRead& read) {
            return !read.scope.isLive() ||
                   (read.key == outcome.repeat->key && read.scope.isSameAs(outcome.repeat->scope));
        });
        m_waitingReads.push_back(std::move(*outcome.repeat));
        outcome.repeat.reset();
    }
    m_reachability->ended(result.ok);
    if (outcome.probe) {
        m_reachability->probeEnded(result.ok);
    }
}

void ServiceClient::sendProbe() {
    if (!m_probe) {
        return;
    }
    Outcome outcome;
    outcome.probe = true;
    // With no handlers and awaited left false, a probe changes reachability but never the number
    // of awaited replies.
    post(*m_probe, {}, {}, std::move(outcome));
}

void ServiceClient::onHostsBack() {
    m_log.write("net", "the hosts answer again");
    // Both lists are emptied before any callback runs. A callback may add new entries, which would
    // otherwise disturb the loops; they wait for the next return instead.
    auto reads = std::move(m_waitingReads);
    m_waitingReads.clear();
    auto waiters = std::move(m_hostsBackWaiters);
    m_hostsBackWaiters.clear();
    for (WaitingRead& read : reads) {
        if (read.scope.isLive()) {
            read.sendAgain();
        }
    }
    for (HostsBackWaiter& waiter : waiters) {
        // The lock is held in keep until onBack() has returned.
        if (auto keep = waiter.scope.lockIfLive()) {
            waiter.onBack();
        }
    }
    if (m_onHostsBack) {
        // A copy is run so that the callback may call setOnHostsBack() without destroying itself.
        auto onBack = m_onHostsBack;
        onBack();
    }
}

} // namespace net
