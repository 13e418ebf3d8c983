#pragma once

#include "platform/Sound.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qtplatform {

// An MP3 byte stream decoded as it arrives: bytes go in with feed(), whole frames come out of decodeFrame()
// as interleaved 16-bit stereo at the stream's own rate (a mono stream is doubled). Encoder delay and padding
// are trimmed, so the frames add up to the exact length. Made by the media module (MediaEngine), so the
// decoder's library is loaded with the first sound rather than at launch. Used on one thread.
class Mp3Decoder {
public:
    enum class Result {
        Frame,    // one frame of audio is ready
        NeedMore, // everything fed so far is used up
        Error,    // the stream cannot be decoded further; error() says why
    };

    virtual ~Mp3Decoder() = default;

    // Takes a copy of the bytes; false when the decoder cannot take them (error() says why).
    virtual bool feed(const char* data, std::size_t size) = 0;
    // Decodes the next frame. On Frame, `samples` points at `frames` stereo frames, valid until the next
    // call.
    virtual Result decodeFrame(const std::int16_t*& samples, std::size_t& frames) = 0;
    // The stream has ended and every frame has been taken: tags kept at the very end are read now.
    virtual void finish() = 0;

    // 0 until the first frame has been decoded.
    virtual int sampleRate() const = 0;
    // Empty while the decoder works; set from its making on when it could not be made.
    virtual const std::string& error() const = 0;

    // The tags found so far: ID3v2 where the stream has one, else ID3v1 (which sits at the very end, so it
    // is known only once the whole stream went through). hasTags() is false while neither was seen.
    virtual bool hasTags() const = 0;
    virtual bool hasId3v2() const = 0;
    virtual const platform::SoundTags& tags() const = 0;
};

} // namespace qtplatform
