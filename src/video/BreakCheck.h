#pragma once

#include "net/ServiceRequest.h"
#include "platform/stage/TickTimer.h"

#include <cstdint>
#include <functional>
#include <string>

namespace stage {
class Clip;
}

namespace video {

// Asks the app services host every three seconds whether the artist's channel is on a break: a component of
// the channel player.
//
// start() sends the first check at once and starts a one-second timer of three ticks, whose count the
// owner's `timer_txt` shows ("1", "2", "3"); after the third tick the next check goes out and the count
// starts again. Checks do not wait for each other's replies. The first reply with st_BREK "readdy" stops
// the checks and runs onBreak, once; any other reply, or none, changes nothing. stop() ends the cycle, and
// replies that arrive after it (or after the owner left the frame that started it) do nothing.
class BreakCheck {
public:
    static constexpr int kTicksPerCheck = 3;

    explicit BreakCheck(stage::Clip& owner);
    BreakCheck(const BreakCheck&) = delete;
    BreakCheck& operator=(const BreakCheck&) = delete;

    static net::ServiceRequest request(const std::string& artistId);

    void start(std::string artistId, std::function<void()> onBreak);
    void stop();
    bool isRunning() const { return m_running; }

private:
    void send();
    void startCycle();
    void onTick(int tickCount);

    stage::Clip& m_owner;
    stage::TickTimer m_timer;
    std::string m_artistId;
    std::function<void()> m_onBreak;
    bool m_running = false;
    // Each start() begins a new run; replies to an earlier run are dropped.
    std::uint64_t m_run = 0;
};

} // namespace video
