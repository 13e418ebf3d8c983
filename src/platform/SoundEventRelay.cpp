/*
 * Passes events to m_defer, each stamped with the generation current when it was raised.
 * newSource() changes the generation, so an event with an older stamp is dropped on delivery.
 */
#include "platform/SoundEventRelay.h"

namespace platform {

void SoundEventRelay::newSource() {
    ++m_generation;
    m_reportedPhase = PlaybackPhase::Idle;
}

void SoundEventRelay::phaseIs(PlaybackPhase phase) {
    if (phase == m_reportedPhase) {
        return;
    }
    m_reportedPhase = phase;
    post([this, phase] {
        // The handler is copied, so it may replace the handlers through setEvents() while it runs.
        if (auto handler = m_events.onState) {
            handler(phase);
        }
    });
}

void SoundEventRelay::tagsRead(SoundTags tags) {
    post([this, tags = std::move(tags)] {
        if (auto handler = m_events.onTags) {
            handler(tags);
        }
    });
}

void SoundEventRelay::ended() {
    post([this] {
        if (auto handler = m_events.onEnd) {
            handler();
        }
    });
}

void SoundEventRelay::failed(std::string error) {
    post([this, error = std::move(error)] {
        if (auto handler = m_events.onError) {
            handler(error);
        }
    });
}

void SoundEventRelay::post(std::function<void()> event) {
    // The closure holds a plain this, so the relay must still exist when it runs.
    m_defer([this, generation = m_generation, event = std::move(event)] {
        if (generation == m_generation) {
            event();
        }
    });
}

} // namespace platform
