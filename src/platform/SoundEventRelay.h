#pragma once

#include "platform/PlaybackState.h"
#include "platform/Sound.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// The events of one sound on their way to the logic: a component of every Sound implementation. It keeps
// the logic's handlers, and hands each event it is given on later, through the implementation's own way of
// running code on the event thread (its clock, its event loop), so that no handler runs inside a call the
// logic makes. A handler is looked up when the event is delivered, not when it is raised.
//
// Events belong to the source they were raised for: newSource() drops every event not yet delivered. A
// phase is handed on only when it differs from the last one handed on for the source (Idle at first).
class SoundEventRelay {
public:
    // Runs `event` later, on the event thread.
    using Defer = std::function<void(std::function<void()> event)>;

    explicit SoundEventRelay(Defer defer) : m_defer(std::move(defer)) {}

    void setEvents(SoundEvents events) { m_events = std::move(events); }
    void newSource();
    // Changes with every newSource(): work the sound does for one source can check it is still current.
    std::uint64_t generation() const { return m_generation; }

    void phaseIs(PlaybackPhase phase);
    void tagsRead(SoundTags tags);
    void ended();
    void failed(std::string error);

private:
    void post(std::function<void()> event);

    Defer m_defer;
    SoundEvents m_events;
    PlaybackPhase m_reportedPhase = PlaybackPhase::Idle;
    std::uint64_t m_generation = 0;
};

} // namespace platform
