// The sound engine's MP3 feed: any bytes, fed in chunks of sizes the input picks, decode to frames or to an
// error, never a fault. No more stereo frames come out than the fed bytes could hold (every MPEG frame has
// its own 4-byte header and carries at most 1152 samples), the rate never changes once known, an error
// stays, and the stream finishes cleanly.
#include "qt/media/Mp3FeedDecoder.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kMaxSamplesPerFrame = 1152;
constexpr std::size_t kFrameHeaderBytes = 4;

void require(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

struct Tally {
    std::size_t fed = 0;
    std::size_t frames = 0;
    int sampleRate = 0;
    bool failed = false;
};

void drain(qtplatform::Mp3FeedDecoder& decoder, Tally& tally) {
    for (;;) {
        const std::int16_t* samples = nullptr;
        std::size_t frames = 0;
        const auto result = decoder.decodeFrame(samples, frames);
        if (result == qtplatform::Mp3FeedDecoder::Result::Error) {
            require(!decoder.error().empty());
            require(samples == nullptr && frames == 0);
            tally.failed = true;
            return;
        }
        if (result == qtplatform::Mp3FeedDecoder::Result::NeedMore) {
            require(samples == nullptr && frames == 0);
            return;
        }
        require(samples != nullptr && frames > 0 && frames <= kMaxSamplesPerFrame);
        require(decoder.sampleRate() > 0);
        require(tally.sampleRate == 0 || tally.sampleRate == decoder.sampleRate());
        tally.sampleRate = decoder.sampleRate();
        // Touch every sample, so that a frame shorter than it claims is caught.
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < frames * 2; ++i) {
            sum += samples[i];
        }
        (void)sum;
        tally.frames += frames;
        require(tally.frames <= kMaxSamplesPerFrame * (tally.fed / kFrameHeaderBytes + 1));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    // The first two bytes pick the chunk sizes; the rest is the stream.
    std::uint32_t state = (static_cast<std::uint32_t>(data[0]) << 8) | data[1] | 1u;
    const char* stream = reinterpret_cast<const char*>(data + 2);
    const std::size_t length = size - 2;

    qtplatform::Mp3FeedDecoder decoder;
    Tally tally;
    std::size_t offset = 0;
    while (offset < length && !tally.failed) {
        state = state * 1103515245u + 12345u;
        const std::size_t chunk = std::min<std::size_t>(length - offset, 1 + (state >> 16) % 2048);
        require(decoder.feed(stream + offset, chunk));
        offset += chunk;
        tally.fed += chunk;
        drain(decoder, tally);
    }
    if (tally.failed) {
        const char probe = 0;
        require(!decoder.feed(&probe, 1));
        const std::int16_t* samples = nullptr;
        std::size_t frames = 0;
        require(decoder.decodeFrame(samples, frames) == qtplatform::Mp3FeedDecoder::Result::Error);
    }
    decoder.finish();
    require(!decoder.hasId3v2() || decoder.hasTags());
    require(tally.frames == 0 || decoder.sampleRate() == tally.sampleRate);
    return 0;
}
