#pragma once

#include "platform/Sound.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct mpg123_handle_struct;

namespace qtplatform {

// An MP3 byte stream decoded as it arrives, with libmpg123 in feed mode: bytes go in with feed(), whole
// frames come out of decodeFrame() as interleaved 16-bit stereo at the stream's own rate (a mono stream is
// doubled). Encoder delay and padding are trimmed, so the frames add up to the exact length.
class Mp3FeedDecoder {
public:
    enum class Result {
        Frame,    // one frame of audio is ready
        NeedMore, // everything fed so far is used up
        Error,    // the stream cannot be decoded further; error() says why
    };

    Mp3FeedDecoder();
    ~Mp3FeedDecoder();
    Mp3FeedDecoder(const Mp3FeedDecoder&) = delete;
    Mp3FeedDecoder& operator=(const Mp3FeedDecoder&) = delete;

    // Takes a copy of the bytes; false when the decoder cannot take them (error() says why).
    bool feed(const char* data, std::size_t size);
    // Decodes the next frame. On Frame, `samples` points at `frames` stereo frames, valid until the next
    // call.
    Result decodeFrame(const std::int16_t*& samples, std::size_t& frames);

    // The stream has ended and every frame has been taken: an ID3v1 tag is looked for in its last 128
    // bytes, which libmpg123's feed mode leaves unread once the frame count of the stream's header is done.
    void finish();

    // 0 until the first frame has been decoded.
    int sampleRate() const { return m_sampleRate; }
    const std::string& error() const { return m_error; }

    // The tags found so far: ID3v2 where the stream has one, else ID3v1 (which sits at the very end, so it
    // is known only once the whole stream went through). hasTags() is false while neither was seen.
    bool hasTags() const { return m_hasV2 || m_hasV1; }
    bool hasId3v2() const { return m_hasV2; }
    const platform::SoundTags& tags() const { return m_tags; }

private:
    void readTags();
    void keepTail(const char* data, std::size_t size);
    void fail(const std::string& what, int code);

    mpg123_handle_struct* m_handle = nullptr;
    static constexpr std::size_t kId3v1Size = 128;
    std::array<char, kId3v1Size> m_tail{};
    std::size_t m_tailSize = 0;
    int m_sampleRate = 0;
    bool m_hasV2 = false;
    bool m_hasV1 = false;
    platform::SoundTags m_tags;
    std::string m_error;
};

} // namespace qtplatform
