/*
 * Turns the video and audio tags of a live FLV stream into RGB images and 16-bit stereo samples.
 * Both decoders work alike: a configuration packet opens a libavcodec context, replacing the last
 * one, and later data packets are sent to it and every frame it has ready is taken out. Data that
 * comes before a working configuration is ignored. Video frames are converted by libyuv or
 * libswscale to the output size, and audio frames are appended to the caller's buffer. Problems
 * are told through the error string, which stays untouched when there is nothing to report.
 */
#include "qt/live/LiveMediaDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qtplatform {

namespace {

// FLV tag layouts: video byte 0 = frame type << 4 | codec (7 is H.264), byte 1 = packet type (0 decoder
// configuration, 1 pictures), bytes 2-4 composition time, data from 5; audio byte 0 = format << 4 | ...
// (10 is AAC), byte 1 = packet type (0 configuration, 1 raw frame), data from 2.
constexpr int kCodecH264 = 7;
constexpr int kFormatAac = 10;

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Overwrites `context` without freeing what it held, so both callers close theirs first. When the
// decoder cannot be opened, the half-built context is freed and set to null, which is how the feed
// methods know to ignore data.
bool openCodec(AVCodecID id, const std::uint8_t* config, std::size_t size, AVCodecContext*& context,
               std::string& error) {
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec) {
        error = std::string("no decoder for ") + avcodec_get_name(id);
        return false;
    }
    context = avcodec_alloc_context3(codec);
    if (!context) {
        error = "out of memory for a decoder";
        return false;
    }
    // The context owns its extradata and frees it with av_free, so the copy has to come from
    // libavutil's allocator. The zeroed padding is there because parsers may read a little past
    // the end.
    context->extradata = static_cast<std::uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!context->extradata) {
        avcodec_free_context(&context);
        error = "out of memory for a decoder";
        return false;
    }
    std::memcpy(context->extradata, config, size);
    context->extradata_size = static_cast<int>(size);
    // One thread: a live picture is decoded as it arrives, without a frame of delay per extra thread.
    context->thread_count = 1;
    const int opened = avcodec_open2(context, codec, nullptr);
    if (opened < 0) {
        error = std::string("cannot open the ") + avcodec_get_name(id) + " decoder: " + avError(opened);
        avcodec_free_context(&context);
        return false;
    }
    return true;
}

// Sends one packet of data (copied, with the padding libavcodec reads past the end) to the decoder.
int sendPacket(AVCodecContext* context, AVPacket* packet, const std::uint8_t* data, std::size_t size) {
    if (av_new_packet(packet, static_cast<int>(size)) < 0) {
        return AVERROR(ENOMEM);
    }
    std::memcpy(packet->data, data, size);
    const int sent = avcodec_send_packet(context, packet);
    // Drops only this function's reference; the decoder holds its own to whatever it still needs,
    // so the packet can be reused for the next call.
    av_packet_unref(packet);
    return sent;
}

// Sets the top byte of each pixel and leaves the colours alone. With SSE2, 10 pixels take two
// rounds of four and the plain loop does the last two; without it the loop does them all.
void makeOpaque(std::uint32_t* pixels, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    for (; i + 4 <= count; i += 4) {
        auto* four = reinterpret_cast<__m128i*>(pixels + i);
        _mm_storeu_si128(four, _mm_or_si128(_mm_loadu_si128(four), alpha));
    }
#endif
    for (; i < count; ++i) {
        pixels[i] |= 0xff000000u;
    }
}

// Decoded sound can overshoot the range from -1 to 1, and without the clamp the narrowing to 16
// bits would wrap into loud clicks. Scaling by 32767 keeps both ends in range: 1.0 gives 32767,
// -1.0 gives -32767, and 0.5 gives 16383.5, which rounds to the even 16384.
std::int16_t toSample(float value) {
    const float clamped = std::clamp(value, -1.0f, 1.0f);
#if defined(__SSE2__)
    // lrint's rounding (to nearest, ties to even) in one instruction instead of a call per sample.
    return static_cast<std::int16_t>(_mm_cvtss_si32(_mm_set_ss(clamped * 32767.0f)));
#else
    return static_cast<std::int16_t>(std::lrint(clamped * 32767.0f));
#endif
}

} // namespace

// Either allocation may fail and leave a null pointer; feed checks both before it decodes.
LiveVideoDecoder::LiveVideoDecoder() : m_frame(av_frame_alloc()), m_packet(av_packet_alloc()) {}

LiveVideoDecoder::~LiveVideoDecoder() {
    close();
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    sws_freeContext(m_scaler);
}

void LiveVideoDecoder::close() {
    avcodec_free_context(&m_context);
}

bool LiveVideoDecoder::open(const std::uint8_t* config, std::size_t size, std::string& error) {
    close();
    if (!openCodec(AV_CODEC_ID_H264, config, size, m_context, error)) {
        return false;
    }
    // This bounds the area only: a picture twice as wide as the limit and half as high still
    // passes, so pictureTooLarge and toImage check each side as well.
    m_context->max_pixels = static_cast<std::int64_t>(kMaxLivePictureSide) * kMaxLivePictureSide;
    return true;
}

// One packet can yield no picture, one or several, since the decoder may hold pictures back to put
// them in display order.
std::vector<QImage> LiveVideoDecoder::feed(const std::uint8_t* data, std::size_t size, std::string& error) {
    std::vector<QImage> pictures;
    if (size < 2) {
        return pictures;
    }
    // The low four bits name the codec: a first byte of 0x17 gives 7 and goes on, while 0x12 gives
    // 2 and is reported once, then skipped silently.
    if ((data[0] & 0x0f) != kCodecH264) {
        if (!m_reportedCodec) {
            m_reportedCodec = true;
            error = "video codec " + std::to_string(data[0] & 0x0f) + " is not H.264; pictures are not shown";
        }
        return pictures;
    }
    if (size < 5) {
        return pictures;
    }
    // A stream may send a new configuration midway. The old decoder is closed even if the new one
    // fails to open, and pictures are then skipped until a configuration works.
    if (data[1] == 0) {
        open(data + 5, size - 5, error);
        return pictures;
    }
    if (data[1] != 1 || !m_context || !m_frame || !m_packet) {
        return pictures;
    }
    const int sent = sendPacket(m_context, m_packet, data + 5, size - 5);
    // Checked after sending, because the decoder learns the picture size from the stream's own
    // parameters. When it is too large, nothing is taken out or converted, and a send error is not
    // reported either.
    if (pictureTooLarge(error)) {
        return pictures;
    }
    // EAGAIN only says that waiting pictures must be taken out first, which the loop below does;
    // it says nothing about the data being bad.
    if (sent < 0 && sent != AVERROR(EAGAIN)) {
        error = "undecodable picture data: " + avError(sent);
    }
    while (avcodec_receive_frame(m_context, m_frame) == 0) {
        QImage image = toImage();
        if (!image.isNull()) {
            pictures.push_back(std::move(image));
        }
        av_frame_unref(m_frame);
    }
    return pictures;
}

// Returns true for each oversized picture but writes the message only the first time. Neither
// close nor open clears the flag, so a new configuration does not repeat the message.
bool LiveVideoDecoder::pictureTooLarge(std::string& error) {
    const int width = m_context->width;
    const int height = m_context->height;
    if (width <= kMaxLivePictureSide && height <= kMaxLivePictureSide) {
        return false;
    }
    if (!m_reportedSize) {
        m_reportedSize = true;
        error = "live pictures of " + std::to_string(width) + " x " + std::to_string(height) +
                " are larger than " + std::to_string(kMaxLivePictureSide) + " on a side; they are not shown";
    }
    return true;
}

QImage LiveVideoDecoder::toImage() {
    const int width = m_frame->width;
    const int height = m_frame->height;
    // The frame carries its own size, which can differ from the context's, so it is checked again
    // before any buffer is sized from it.
    if (width <= 0 || height <= 0 || width > kMaxLivePictureSide || height > kMaxLivePictureSide) {
        return {};
    }
    m_sourceSize = QSize(width, height);
    QSize out = m_sourceSize;
    // The wanted size is used as it is, proportions included: a 1280 x 720 frame with 640 x 360
    // wanted comes out at 640 x 360. An empty size, or one past the limit on either side, falls
    // back to the stream's size.
    if (!m_outputSize.isEmpty() && m_outputSize.width() <= kMaxLivePictureSide &&
        m_outputSize.height() <= kMaxLivePictureSide) {
        out = m_outputSize;
    }
    QImage image = m_pictures->take(out);
    if (image.isNull()) {
        return {};
    }
    // Both formats have the same 4:2:0 planes and differ only in value range, which picks the
    // conversion matrix. Other pixel formats go through libswscale, which converts and scales in
    // one step.
    const auto format = static_cast<AVPixelFormat>(m_frame->format);
    if (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) {
        convertAndScale(image, format == AV_PIX_FMT_YUVJ420P);
        return image;
    }
    // Returns the same scaler while sizes and format stay unchanged, and otherwise frees it and
    // makes another, so the old pointer must always be replaced by the result.
    m_scaler = sws_getCachedContext(m_scaler, width, height, format, out.width(), out.height(),
                                    AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler) {
        return {};
    }
    std::uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, height, planes, strides);
    return image;
}

// H.264's usual 4:2:0 pictures: converted at the stream's size, then scaled as RGB, which costs less than
// half of converting every output pixel (libswscale's way). libyuv's ARGB (B, G, R, A in memory) is the
// layout of QImage's RGB32.
void LiveVideoDecoder::convertAndScale(QImage& image, bool fullRange) {
    const int width = m_frame->width;
    const int height = m_frame->height;
    const bool sameSize = image.size() == m_sourceSize;
    // The full-size buffer is kept between pictures and made again only when the stream's size
    // changes, which saves an allocation per picture.
    if (!sameSize && m_converted.size() != m_sourceSize) {
        m_converted = QImage(m_sourceSize, QImage::Format_RGB32);
    }
    // At equal sizes the conversion writes straight into the result, with no second copy.
    QImage& converted = sameSize ? image : m_converted;
    const auto convert = fullRange ? libyuv::J420ToARGB : libyuv::I420ToARGB;
    convert(m_frame->data[0], m_frame->linesize[0], m_frame->data[1], m_frame->linesize[1], m_frame->data[2],
            m_frame->linesize[2], converted.bits(), static_cast<int>(converted.bytesPerLine()), width,
            height);
    if (sameSize) {
        return;
    }
    libyuv::ARGBScale(converted.constBits(), static_cast<int>(converted.bytesPerLine()), width, height,
                      image.bits(), static_cast<int>(image.bytesPerLine()), image.width(), image.height(),
                      libyuv::kFilterBox);
    // The filter's rounding leaves the alpha byte a little under 255; RGB32 wants it opaque. Rows of RGB32
    // have no padding, so the picture is one run of pixels.
    makeOpaque(reinterpret_cast<std::uint32_t*>(image.bits()),
               static_cast<std::size_t>(image.bytesPerLine() / 4) * static_cast<std::size_t>(image.height()));
}

LiveAudioDecoder::LiveAudioDecoder() : m_frame(av_frame_alloc()), m_packet(av_packet_alloc()) {}

LiveAudioDecoder::~LiveAudioDecoder() {
    close();
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
}

void LiveAudioDecoder::close() {
    avcodec_free_context(&m_context);
}

bool LiveAudioDecoder::open(const std::uint8_t* config, std::size_t size, std::string& error) {
    close();
    return openCodec(AV_CODEC_ID_AAC, config, size, m_context, error);
}

// Appends to `pcm` and keeps what is already there, so sound from several packets can gather in
// one buffer.
void LiveAudioDecoder::feed(const std::uint8_t* data, std::size_t size, std::vector<std::int16_t>& pcm,
                            std::string& error) {
    if (size < 2) {
        return;
    }
    // The format sits in the high four bits here, unlike the video codec: 0xaf gives 10, which is
    // AAC.
    if ((data[0] >> 4) != kFormatAac) {
        if (!m_reportedCodec) {
            m_reportedCodec = true;
            error = "sound format " + std::to_string(data[0] >> 4) + " is not AAC; the stream plays silent";
        }
        return;
    }
    if (data[1] == 0) {
        open(data + 2, size - 2, error);
        return;
    }
    if (!m_context || !m_frame || !m_packet) {
        return;
    }
    const int sent = sendPacket(m_context, m_packet, data + 2, size - 2);
    if (sent < 0 && sent != AVERROR(EAGAIN)) {
        error = "undecodable sound data: " + avError(sent);
    }
    while (avcodec_receive_frame(m_context, m_frame) == 0) {
        appendFrame(pcm);
        av_frame_unref(m_frame);
    }
}

// Writes interleaved left and right samples whatever the frame's layout: mono goes to both sides,
// and channels past the second are dropped. A frame of 1024 samples adds 2048 values.
void LiveAudioDecoder::appendFrame(std::vector<std::int16_t>& pcm) {
    m_sampleRate = m_frame->sample_rate;
    const int channels = m_frame->ch_layout.nb_channels;
    const int samples = m_frame->nb_samples;
    if (channels <= 0 || samples <= 0) {
        return;
    }
    const auto format = static_cast<AVSampleFormat>(m_frame->format);
    // Planar formats keep one array per channel; packed ones keep all in the first array. With two
    // channels, sample 3 of channel 1 is at 3 * 2 + 1 = 7.
    auto sampleAt = [&](int channel, int index) -> float {
        switch (format) {
        case AV_SAMPLE_FMT_FLTP:
            return reinterpret_cast<const float*>(m_frame->extended_data[channel])[index];
        case AV_SAMPLE_FMT_FLT:
            return reinterpret_cast<const float*>(m_frame->extended_data[0])[index * channels + channel];
        case AV_SAMPLE_FMT_S16P:
            return reinterpret_cast<const std::int16_t*>(m_frame->extended_data[channel])[index] / 32768.0f;
        case AV_SAMPLE_FMT_S16:
            return reinterpret_cast<const std::int16_t*>(
                       m_frame->extended_data[0])[index * channels + channel] /
                   32768.0f;
        // An unhandled format becomes silence of the same length, so the sound keeps its timing.
        default:
            return 0.0f;
        }
    };
    const std::size_t start = pcm.size();
    pcm.resize(start + static_cast<std::size_t>(samples) * 2);
    std::int16_t* out = pcm.data() + start;
    if (format == AV_SAMPLE_FMT_FLTP) {
        // AAC's own layout, every packet: one plain loop per side.
        const auto* left = reinterpret_cast<const float*>(m_frame->extended_data[0]);
        // A mono frame has only plane 0, so the right side reads it too; plane 1 would be out of
        // bounds.
        const auto* right = reinterpret_cast<const float*>(m_frame->extended_data[channels > 1 ? 1 : 0]);
        for (int i = 0; i < samples; ++i) {
            out[2 * i] = toSample(left[i]);
            out[2 * i + 1] = toSample(right[i]);
        }
        return;
    }
    for (int i = 0; i < samples; ++i) {
        const float left = sampleAt(0, i);
        const float right = channels > 1 ? sampleAt(1, i) : left;
        out[2 * i] = toSample(left);
        out[2 * i + 1] = toSample(right);
    }
}

} // namespace qtplatform
