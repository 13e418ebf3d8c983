/*
 * Polls the app services host through a timer cycle that start() opens and each third tick renews.
 * m_running and the run number together decide whether a late reply still counts, since stop()
 * does not recall requests already sent.
 */
#include "video/BreakCheck.h"

#include "net/ServiceClient.h"
#include "platform/stage/Clip.h"

namespace video {

BreakCheck::BreakCheck(stage::Clip& owner) : m_owner(owner), m_timer(owner) {}

net::ServiceRequest BreakCheck::request(const std::string& artistId) {
    return net::ServiceRequest(net::Host::AppServices, "/chk_brk.php")
        .mayRepeat()
        .field("requester", "BR_THROU")
        .field("art_id", artistId);
}

void BreakCheck::start(std::string artistId, std::function<void()> onBreak) {
    stop();
    // After two calls of start() the runs are 1 and 2: a late reply tagged 1 finds m_running true
    // again, and only the number tells it apart.
    ++m_run;
    m_artistId = std::move(artistId);
    m_onBreak = std::move(onBreak);
    m_running = true;
    send();
    startCycle();
}

void BreakCheck::stop() {
    m_running = false;
    m_timer.stop();
}

void BreakCheck::startCycle() {
    m_timer.start([this](int tickCount) { onTick(tickCount); }, kTicksPerCheck);
}

void BreakCheck::onTick(int tickCount) {
    if (!m_running) {
        return;
    }
    m_owner.setText("timer_txt", std::to_string(tickCount));
    if (tickCount >= kTicksPerCheck) {
        send();
        startCycle();
    }
}

void BreakCheck::send() {
    auto* client = m_owner.provided<net::ServiceClient>();
    // Without a client this check is skipped, but the timer goes on and tries again after three
    // ticks.
    if (!client) {
        m_owner.log(m_owner.className() + ": no service client for the break check");
        return;
    }
    const std::uint64_t run = m_run;
    client->send(request(m_artistId), m_owner.whileShowing(), [this, run](const net::ReplyVariables& reply) {
        if (!m_running || run != m_run || reply.get("st_BREK") != "readdy") {
            return;
        }
        stop();
        // Moved to a local first, so onBreak may call start() and replace m_onBreak without
        // destroying the function that is running.
        if (auto onBreak = std::move(m_onBreak)) {
            onBreak();
        }
    });
}

} // namespace video
