/*
 * Passes one FrameClock subscription between handles, emptying the source so that it is ended
 * once; the clock must outlive any handle that still refers to it.
 */
#include "platform/stage/FrameTick.h"

#include "platform/stage/FrameClock.h"

namespace stage {

FrameTick::FrameTick(FrameTick&& other) noexcept : m_clock(other.m_clock), m_id(other.m_id) {
    other.m_clock = nullptr;
    other.m_id = 0;
}

FrameTick& FrameTick::operator=(FrameTick&& other) noexcept {
    if (this != &other) {
        // Ends the subscription held so far, which would otherwise tick on with no handle to end
        // it.
        reset();
        m_clock = other.m_clock;
        m_id = other.m_id;
        other.m_clock = nullptr;
        other.m_id = 0;
    }
    return *this;
}

FrameTick::~FrameTick() {
    reset();
}

void FrameTick::reset() {
    if (m_clock && m_id) {
        m_clock->unsubscribe(m_id);
    }
    m_clock = nullptr;
    m_id = 0;
}

} // namespace stage
