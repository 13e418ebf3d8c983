#pragma once

#include "qt/Mp3Decoder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct mpg123_handle_struct;

namespace qtplatform {

// The media module's Mp3Decoder: libmpg123 in feed mode.
class Mp3FeedDecoder : public Mp3Decoder {
public:
    Mp3FeedDecoder();
    ~Mp3FeedDecoder() override;
    Mp3FeedDecoder(const Mp3FeedDecoder&) = delete;
    Mp3FeedDecoder& operator=(const Mp3FeedDecoder&) = delete;

    bool feed(const char* data, std::size_t size) override;
    Result decodeFrame(const std::int16_t*& samples, std::size_t& frames) override;
    // An ID3v1 tag is looked for in the stream's last 128 bytes, which libmpg123's feed mode leaves unread
    // once the frame count of the stream's header is done.
    void finish() override;

    int sampleRate() const override { return m_sampleRate; }
    const std::string& error() const override { return m_error; }
    bool hasTags() const override { return m_hasV2 || m_hasV1; }
    bool hasId3v2() const override { return m_hasV2; }
    const platform::SoundTags& tags() const override { return m_tags; }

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
