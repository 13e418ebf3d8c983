/*
 * Connects the logic's calls to the stream state, which drives the output through the three
 * callbacks set in the constructor.
 */
#include "platform/StreamedSound.h"

namespace platform {

// m_events must stay declared before m_stream, so that it is constructed before the stream state
// receives it.
StreamedSound::StreamedSound()
    : m_stream(m_events, {
                             .startAt = [this](int fromMs) { startOutputAt(fromMs); },
                             .halt = [this] { haltOutput(); },
                             .heardMs = [this] { return heardMs(); },
                         }) {}

void StreamedSound::play(int fromMs) {
    if (m_url.empty()) {
        return;
    }
    m_stream.play(fromMs);
    afterLogicCall();
}

void StreamedSound::stop() {
    m_stream.stop();
    afterLogicCall();
}

void StreamedSound::endSource() {
    // From here on, queued events of the old source are no longer delivered.
    m_events.newSource();
    m_stream.close();
    m_url.clear();
    m_bytesLoaded = 0;
    m_bytesTotal = 0;
    m_tagsReported = false;
    m_tags = {};
}

void StreamedSound::tagsRead(SoundTags tags) {
    if (m_tagsReported) {
        return;
    }
    m_tagsReported = true;
    m_tags = std::move(tags);
    m_events.tagsRead(m_tags);
}

} // namespace platform
