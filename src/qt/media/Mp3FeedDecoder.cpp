/*
 * Turns MP3 bytes pushed in by the caller into 16-bit stereo PCM and picks up title and artist on
 * the way. feed() passes bytes to libmpg123, and decodeFrame() is then called until it answers
 * NeedMore, which is the moment to feed again. finish() belongs after the last bytes, because it
 * looks for an ID3v1 tag in the tail that feed() has been saving. The first error stays in m_error
 * and makes later feed() and decodeFrame() calls fail at once.
 */
#include "qt/media/Mp3FeedDecoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace qtplatform {

namespace {

// ID3v1 fields are fixed-width Latin-1, padded with spaces or NULs.
std::string fromLatin1Field(const char* field, std::size_t width) {
    std::string_view raw(field, width);
    if (auto nul = raw.find('\0'); nul != std::string_view::npos) {
        raw = raw.substr(0, nul);
    }
    while (!raw.empty() && raw.back() == ' ') {
        raw.remove_suffix(1);
    }
    std::string out;
    out.reserve(raw.size());
    // Unsigned matters: where char is signed, bytes from 0x80 up would be negative and pass the
    // ASCII test below.
    for (unsigned char c : raw) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // Latin-1 values equal Unicode code points, so the upper half becomes two UTF-8 bytes:
            // 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string fromMpgString(const mpg123_string* text) {
    if (!text || !text->p || text->fill == 0) {
        return {};
    }
    // `fill` can include the terminating NUL; strnlen leaves that out and never reads beyond
    // `fill`.
    return std::string(text->p, ::strnlen(text->p, text->fill));
}

} // namespace

Mp3FeedDecoder::Mp3FeedDecoder() {
    int code = MPG123_OK;
    m_handle = mpg123_new(nullptr, &code);
    // With no handle, m_error is set, and that check keeps feed() and decodeFrame() from touching
    // the null handle.
    if (!m_handle) {
        m_error = std::string("the MP3 decoder cannot start: ") + mpg123_plain_strerror(code);
        return;
    }
    mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // One output layout whatever the stream carries: 16-bit stereo at the stream's own rate.
    mpg123_format_none(m_handle);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i) {
        mpg123_format(m_handle, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if ((code = mpg123_open_feed(m_handle)) != MPG123_OK) {
        fail("the MP3 decoder cannot open its feed", code);
    }
}

Mp3FeedDecoder::~Mp3FeedDecoder() {
    if (m_handle) {
        mpg123_delete(m_handle);
    }
}

void Mp3FeedDecoder::fail(const std::string& what, int code) {
    if (m_error.empty()) {
        // For MPG123_ERR the detail is stored in the handle; other codes carry their own meaning.
        const char* detail =
            m_handle && code == MPG123_ERR ? mpg123_strerror(m_handle) : mpg123_plain_strerror(code);
        m_error = what + ": " + detail;
    }
}

bool Mp3FeedDecoder::feed(const char* data, std::size_t size) {
    if (!m_error.empty()) {
        return false;
    }
    keepTail(data, size);
    const int code = mpg123_feed(m_handle, reinterpret_cast<const unsigned char*>(data), size);
    if (code != MPG123_OK) {
        fail("the MP3 decoder refused its input", code);
        return false;
    }
    return true;
}

Mp3FeedDecoder::Result Mp3FeedDecoder::decodeFrame(const std::int16_t*& samples, std::size_t& frames) {
    samples = nullptr;
    frames = 0;
    if (!m_error.empty()) {
        return Result::Error;
    }
    // A new format or an empty frame brings no samples, so the loop goes on until there is audio,
    // an error or no more input.
    for (;;) {
        off_t frameNumber = 0;
        unsigned char* audio = nullptr;
        std::size_t bytes = 0;
        const int code = mpg123_decode_frame(m_handle, &frameNumber, &audio, &bytes);
        switch (code) {
        case MPG123_NEW_FORMAT: {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(m_handle, &rate, &channels, &encoding);
            // Zero means no format has been seen yet. A repeated format at the same rate is
            // accepted.
            if (m_sampleRate != 0 && rate != m_sampleRate) {
                m_error = "the stream changes its sample rate";
                return Result::Error;
            }
            m_sampleRate = static_cast<int>(rate);
            readTags();
            break;
        }
        case MPG123_OK:
            readTags();
            if (bytes == 0) {
                break;
            }
            // The samples lie in libmpg123's own buffer, so the caller must use them before
            // decoding again.
            samples = reinterpret_cast<const std::int16_t*>(audio);
            // A frame here is one left and one right sample, 4 bytes: 4608 bytes make 1152 frames.
            frames = bytes / (2 * sizeof(std::int16_t));
            return Result::Frame;
        case MPG123_NEED_MORE:
        case MPG123_DONE:
            readTags();
            return Result::NeedMore;
        default:
            fail("the stream is not MP3 audio that can be decoded", code);
            return Result::Error;
        }
    }
}

void Mp3FeedDecoder::keepTail(const char* data, std::size_t size) {
    if (size >= kId3v1Size) {
        std::memcpy(m_tail.data(), data + size - kId3v1Size, kId3v1Size);
        m_tailSize = kId3v1Size;
        return;
    }
    // Keeps only the old bytes that still fit before the new ones: with 100 held and 50 arriving,
    // min(100, 78) = 78 stay and the tail is 128 long. The ranges can overlap, hence memmove.
    const std::size_t keep = std::min(m_tailSize, kId3v1Size - size);
    std::memmove(m_tail.data(), m_tail.data() + m_tailSize - keep, keep);
    std::memcpy(m_tail.data() + keep, data, size);
    m_tailSize = keep + size;
}

void Mp3FeedDecoder::finish() {
    if (m_handle) {
        readTags();
    }
    // Tags libmpg123 has already found take precedence over the saved tail.
    if (hasTags() || m_tailSize < kId3v1Size || std::memcmp(m_tail.data(), "TAG", 3) != 0) {
        return;
    }
    // The classic layout: "TAG", title[30], artist[30], album[30], year[4], comment[30], genre.
    m_hasV1 = true;
    m_tags.title = fromLatin1Field(m_tail.data() + 3, 30);
    m_tags.artist = fromLatin1Field(m_tail.data() + 33, 30);
}

void Mp3FeedDecoder::readTags() {
    if ((mpg123_meta_check(m_handle) & MPG123_NEW_ID3) == 0) {
        return;
    }
    mpg123_id3v1* v1 = nullptr;
    mpg123_id3v2* v2 = nullptr;
    if (mpg123_id3(m_handle, &v1, &v2) != MPG123_OK) {
        return;
    }
    // ID3v2 wins if it has either field, and a later ID3v1 tag, with its 30-byte fields, cannot
    // replace it.
    if (v2 && (v2->title || v2->artist)) {
        m_hasV2 = true;
        m_tags.title = fromMpgString(v2->title);
        m_tags.artist = fromMpgString(v2->artist);
    } else if (v1 && !m_hasV2) {
        m_hasV1 = true;
        m_tags.title = fromLatin1Field(v1->title, sizeof v1->title);
        m_tags.artist = fromLatin1Field(v1->artist, sizeof v1->artist);
    }
}

} // namespace qtplatform
