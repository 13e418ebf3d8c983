// The bodies of FLV audio and video tags from a live stream, as the RTMP worker hands them to the decoders:
// any sequence decodes to pictures and sound or to nothing, never a fault. The input is a series of tags,
// each a kind byte (odd: sound, even: picture), a 16-bit big-endian length and that many bytes (fewer at the
// end). Every picture is a real image no larger than the decoder allows; sound is whole stereo frames at a
// sample rate the stream declared.
#include "qt/live/LiveMediaDecoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

void require(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qtplatform::LiveVideoDecoder video;
    qtplatform::LiveAudioDecoder audio;
    require(!video.isOpen());
    std::vector<std::int16_t> pcm;
    std::size_t at = 0;
    while (at + 3 <= size) {
        const bool sound = data[at] & 1;
        std::size_t length = (static_cast<std::size_t>(data[at + 1]) << 8) | data[at + 2];
        at += 3;
        length = std::min(length, size - at);
        // A copy of exactly the tag's bytes, so a read past its end is the sanitizer's to see.
        const std::vector<std::uint8_t> tag(data + at, data + at + length);
        at += length;
        std::string error;
        if (sound) {
            const std::size_t before = pcm.size();
            audio.feed(tag.data(), tag.size(), pcm, error);
            require(pcm.size() % 2 == 0);
            require(pcm.size() == before || audio.sampleRate() > 0);
        } else {
            for (const QImage& picture : video.feed(tag.data(), tag.size(), error)) {
                require(!picture.isNull());
                require(picture.width() <= qtplatform::kMaxLivePictureSide &&
                        picture.height() <= qtplatform::kMaxLivePictureSide);
                require(picture.format() == QImage::Format_RGB32);
            }
        }
        if (pcm.size() > (1u << 20)) {
            pcm.clear(); // the sound queue drains as it plays; a long input must not grow without end here
        }
    }
    return 0;
}
