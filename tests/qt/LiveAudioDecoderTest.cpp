// The live stream's AAC decoding on its own: FLV audio tags made with libavcodec's AAC encoder, decoded into
// the interleaved 16-bit stereo the sound output plays.

#include "qt/live/LiveMediaDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
// FLV audio tag byte 0: AAC (10) << 4, 44 kHz, 16-bit, stereo.
constexpr std::uint8_t kAacStereoTag = 0xaf;

std::vector<std::uint8_t> flvAudioTag(std::uint8_t packetType, const std::uint8_t* data, int size) {
    std::vector<std::uint8_t> tag(static_cast<std::size_t>(size) + 2);
    tag[0] = kAacStereoTag;
    tag[1] = packetType;
    std::copy(data, data + size, tag.begin() + 2);
    return tag;
}

// A second of a 440 Hz tone, left at `leftLevel` of full scale and right at `rightLevel` in opposite phase,
// as FLV tags: the decoder configuration first, then one tag per AAC frame.
std::vector<std::vector<std::uint8_t>> aacTags(float leftLevel, float rightLevel) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        return {};
    }
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->sample_rate = kRate;
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->bit_rate = 128000;
    encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_channel_layout_default(&encoder->ch_layout, 2);
    std::vector<std::vector<std::uint8_t>> tags;
    if (avcodec_open2(encoder, codec, nullptr) < 0) {
        avcodec_free_context(&encoder);
        return tags;
    }
    tags.push_back(flvAudioTag(0, encoder->extradata, encoder->extradata_size));
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(encoder, packet) == 0) {
            tags.push_back(flvAudioTag(1, packet->data, packet->size));
            av_packet_unref(packet);
        }
    };
    int sent = 0;
    while (sent < kRate) {
        frame->nb_samples = encoder->frame_size;
        frame->format = encoder->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
        av_frame_get_buffer(frame, 0);
        auto* left = reinterpret_cast<float*>(frame->data[0]);
        auto* right = reinterpret_cast<float*>(frame->data[1]);
        for (int i = 0; i < frame->nb_samples; ++i) {
            const float tone = static_cast<float>(std::sin(2 * M_PI * 440 * (sent + i) / kRate));
            left[i] = leftLevel * tone;
            right[i] = -rightLevel * tone;
        }
        frame->pts = sent;
        sent += frame->nb_samples;
        avcodec_send_frame(encoder, frame);
        av_frame_unref(frame);
        drain();
    }
    avcodec_send_frame(encoder, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    return tags;
}

TEST(LiveAudioDecoderTest, stereoAacDecodesToInterleavedSidesAtTheirOwnLevels) {
    const auto tags = aacTags(0.5f, 0.25f);
    ASSERT_GT(tags.size(), 10u) << "libavcodec has no AAC encoder";
    qtplatform::LiveAudioDecoder decoder;
    std::vector<std::int16_t> pcm;
    std::string error;
    for (const auto& tag : tags) {
        decoder.feed(tag.data(), tag.size(), pcm, error);
    }
    EXPECT_EQ(error, "");
    EXPECT_EQ(decoder.sampleRate(), kRate);
    ASSERT_GT(pcm.size(), static_cast<std::size_t>(kRate));

    // Past the encoder's priming: the sides' peaks, and their phase against each other.
    int peakLeft = 0;
    int peakRight = 0;
    double product = 0;
    for (std::size_t i = pcm.size() / 4; i + 1 < pcm.size() * 3 / 4; i += 2) {
        peakLeft = std::max(peakLeft, std::abs(static_cast<int>(pcm[i])));
        peakRight = std::max(peakRight, std::abs(static_cast<int>(pcm[i + 1])));
        product += static_cast<double>(pcm[i]) * pcm[i + 1];
    }
    EXPECT_NEAR(peakLeft, 16384, 1200);
    EXPECT_NEAR(peakRight, 8192, 800);
    EXPECT_LT(product, 0) << "the right side is the left's opposite";
}

} // namespace
