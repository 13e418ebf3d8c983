#pragma once

#include "platform/PlaybackState.h"
#include "platform/Sound.h"
#include "platform/SoundEventRelay.h"
#include "platform/StreamedSoundState.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// What every streamed Sound implementation shares: the source, its events, its StreamedSoundState and what
// they answer the logic. An implementation downloads and decodes the source and feeds the state with what
// arrives; it runs the output the state starts and halts, and delivers events later on its event thread.
class StreamedSound : public Sound {
public:
    void setEvents(SoundEvents events) final { m_events.setEvents(std::move(events)); }
    void play(int fromMs) final;
    void stop() final;

    const std::string& url() const final { return m_url; }
    PlaybackPhase phase() const final { return m_stream.phase(); }
    int positionMs() const final { return m_stream.positionMs(); }
    int loadedMs() const final { return m_stream.loadedMs(); }
    std::int64_t bytesLoaded() const final { return m_bytesLoaded; }
    std::int64_t bytesTotal() const final { return m_bytesTotal; }
    const SoundTags& tags() const final { return m_tags; }

protected:
    StreamedSound();

    // The output: hand out decoded audio from a position, hand out nothing more, and where the sample heard
    // now lies while it runs.
    virtual void startOutputAt(int fromMs) = 0;
    virtual void haltOutput() = 0;
    virtual int heardMs() const = 0;
    // Runs `event` later on the event thread, never inside the call that raised it.
    virtual void deliverLater(std::function<void()> event) = 0;
    // After play() and stop(): what the implementation runs may follow the new phase.
    virtual void afterLogicCall() {}

    // A new source's address; the implementation has closed the last one, and loads the stream once the
    // download is under way.
    void beginSource(const std::string& url) { m_url = url; }
    // Back to no source: no event of the last one is delivered any more.
    void endSource();
    // Changes with every endSource(): work done for one source can check it is still current.
    std::uint64_t sourceGeneration() const { return m_events.generation(); }
    StreamedSoundState& stream() { return m_stream; }
    const StreamedSoundState& stream() const { return m_stream; }

    void setBytesLoaded(std::int64_t bytes) { m_bytesLoaded = bytes; }
    void setBytesTotal(std::int64_t bytes) { m_bytesTotal = bytes; }
    // Nothing more arrives: the bytes received are the whole file.
    void allBytesArrived() { m_bytesTotal = m_bytesLoaded; }
    // The tags, once per source; later calls are ignored.
    void tagsRead(SoundTags tags);
    bool hasReportedTags() const { return m_tagsReported; }

private:
    SoundEventRelay m_events{[this](std::function<void()> event) { deliverLater(std::move(event)); }};
    StreamedSoundState m_stream;
    std::string m_url;
    std::int64_t m_bytesLoaded = 0;
    std::int64_t m_bytesTotal = 0;
    bool m_tagsReported = false;
    SoundTags m_tags;
};

} // namespace platform
