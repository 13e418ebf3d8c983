/*
 * Runs each non-empty source through load and failure at once, then queues the reports, which are
 * dropped if the source has changed meanwhile.
 */
#include "qt/UnavailableVideoPlayer.h"

namespace qtplatform {

UnavailableVideoPlayer::UnavailableVideoPlayer(std::string reason) : m_reason(std::move(reason)) {}

void UnavailableVideoPlayer::setSource(const std::string& url) {
    // Also moves the generation on, silencing reports still queued for the previous source.
    stop();
    if (url.empty()) {
        return;
    }
    m_source = url;
    m_playback.load();
    m_playback.fail();
    post([this] {
        if (m_events.onError) {
            m_events.onError(m_reason);
        }
    });
    // Posted separately, so an onError handler that calls setSource or stop cancels this one too.
    post([this] {
        if (m_events.onState) {
            m_events.onState(platform::VideoState::Failed);
        }
    });
}

void UnavailableVideoPlayer::stop() {
    ++m_generation;
    m_source.clear();
    m_playback.reset();
}

void UnavailableVideoPlayer::post(std::function<void()> event) {
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, generation = m_generation, event = std::move(event)] {
            if (generation == m_generation) {
                event();
            }
        },
        Qt::QueuedConnection);
}

} // namespace qtplatform
