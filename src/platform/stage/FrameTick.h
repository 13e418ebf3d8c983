#pragma once

#include <cstdint>

namespace stage {

class FrameClock;

// What a frame tick is told: the monotonic clock at this frame, and the time since the previous tick (or
// since the subscription, for the first one).
struct FrameTime {
    std::int64_t nowMs = 0;
    std::int64_t elapsedMs = 0;
};

// Ends a per-frame tick when destroyed.
class FrameTick {
public:
    FrameTick() = default;
    FrameTick(FrameClock* clock, std::uint64_t id) : m_clock(clock), m_id(id) {}
    FrameTick(FrameTick&& other) noexcept;
    FrameTick& operator=(FrameTick&& other) noexcept;
    FrameTick(const FrameTick&) = delete;
    FrameTick& operator=(const FrameTick&) = delete;
    ~FrameTick();
    void reset();

private:
    FrameClock* m_clock = nullptr;
    std::uint64_t m_id = 0;
};

} // namespace stage
