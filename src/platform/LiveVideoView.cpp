/*
 * Carries live pictures from a stream to the views drawn on the stage. The stream drives a feed
 * through begin(), deliver() and end(), fail() or detach(); the feed keeps the newest picture and
 * the phase, and reports changes through one set of callbacks. A view holds the feed weakly, so it
 * falls back to Idle without a picture once the stream is gone or detached.
 */
#include "platform/LiveVideoView.h"

namespace platform {

namespace {

const std::string& noSource() {
    static const std::string empty;
    return empty;
}

} // namespace

void LivePictureFeed::reportIf(bool changed) {
    if (changed && m_events.onState) {
        m_events.onState(m_state.phase());
    }
}

void LivePictureFeed::begin(std::string source) {
    if (m_detached) {
        return;
    }
    m_source = std::move(source);
    // m_received is not reset here: serials keep rising across plays, so a new play's first
    // picture is not taken for one already drawn.
    m_picture.reset();
    m_state.reset();
    reportIf(m_state.load());
}

void LivePictureFeed::deliver(std::shared_ptr<const Picture> picture) {
    // A picture that arrives before begin(), or after the stream ended or failed, is dropped here.
    if (m_detached || !picture || !m_state.isActive()) {
        return;
    }
    m_picture = std::move(picture);
    ++m_received;
    if (m_state.phase() == PlaybackPhase::Loading) {
        reportIf(m_state.loaded(0));
    }
    if (m_events.onFrame) {
        m_events.onFrame();
    }
}

void LivePictureFeed::end() {
    if (m_detached) {
        return;
    }
    if (m_state.phase() == PlaybackPhase::Loading) {
        reportIf(m_state.fail());
    } else {
        reportIf(m_state.end());
    }
}

void LivePictureFeed::fail() {
    if (!m_detached) {
        reportIf(m_state.fail());
    }
}

void LivePictureFeed::detach() {
    if (m_detached) {
        return;
    }
    // This must come before the callbacks are cleared, or the view would not hear of the return to
    // Idle.
    reportIf(m_state.reset());
    m_detached = true;
    m_picture.reset();
    m_events = {};
}

LiveVideoView::~LiveVideoView() {
    if (auto feed = attached()) {
        feed->setViewEvents({});
    }
}

std::shared_ptr<LivePictureFeed> LiveVideoView::attached() const {
    auto feed = m_feed.lock();
    return feed && !feed->isDetached() ? feed : nullptr;
}

void LiveVideoView::setEvents(VideoEvents events) {
    if (auto feed = attached()) {
        feed->setViewEvents(std::move(events));
    }
}

void LiveVideoView::pause() {
    if (auto feed = attached()) {
        m_heldPicture = feed->picture();
        m_heldSerial = feed->picturesReceived();
        m_held = true;
    }
}

void LiveVideoView::setMuted(bool muted) {
    if (auto feed = attached()) {
        feed->setMuted(muted);
    }
}

void LiveVideoView::stop() {
    if (auto feed = attached()) {
        feed->setViewEvents({});
    }
    m_feed.reset();
    m_heldPicture.reset();
    m_held = false;
}

const std::string& LiveVideoView::source() const {
    auto feed = m_feed.lock();
    return feed ? feed->source() : noSource();
}

const PlaybackState& LiveVideoView::playback() const {
    auto feed = attached();
    // The returned reference is to this view's own copy, which the next call overwrites; pausing
    // it leaves the feed's state untouched.
    m_shown = feed ? feed->state() : PlaybackState();
    if (m_held) {
        m_shown.pause();
    }
    return m_shown;
}

bool LiveVideoView::isMuted() const {
    auto feed = attached();
    return feed && feed->isMuted();
}

std::shared_ptr<const Picture> LiveVideoView::peekFrame() const {
    auto feed = attached();
    if (!feed) {
        return nullptr;
    }
    return m_held ? m_heldPicture : feed->picture();
}

std::shared_ptr<const Picture> LiveVideoView::currentFrame() const {
    auto picture = peekFrame();
    if (picture) {
        // While held, the serial saved by pause() is compared, since the feed's count keeps
        // rising. Drawing serial 4 twice and then 6 adds two to m_drawn.
        const int serial = m_held ? m_heldSerial : m_feed.lock()->picturesReceived();
        if (serial != m_lastDrawnSerial) {
            m_lastDrawnSerial = serial;
            ++m_drawn;
        }
    }
    return picture;
}

} // namespace platform
