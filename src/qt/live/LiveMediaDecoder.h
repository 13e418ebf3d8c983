#pragma once

#include "qt/live/PictureBufferPool.h"

#include <QImage>

#include <memory>

#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace qtplatform {

// The widest and tallest live picture shown. The stream's own header sets its size, so a larger one is
// refused before libavcodec allocates frames for it.
constexpr int kMaxLivePictureSide = 4096;

// Decodes the H.264 pictures of an FLV video stream (libavcodec) into RGB32 images, at the size they are
// drawn at once the drawing code has told it (setOutputSize), at the stream's own size before. Used on one
// worker thread only: the scaling is done there (libyuv, or libswscale for formats other than 4:2:0), and
// the event thread only copies the pictures.
class LiveVideoDecoder {
public:
    LiveVideoDecoder();
    ~LiveVideoDecoder();
    LiveVideoDecoder(const LiveVideoDecoder&) = delete;
    LiveVideoDecoder& operator=(const LiveVideoDecoder&) = delete;

    // The body of one FLV video tag. A decoder configuration record (re)opens the decoder; picture data
    // before one is dropped. Returns the pictures it completed, and puts a fault (a codec other than
    // H.264, undecodable data) into error.
    std::vector<QImage> feed(const std::uint8_t* data, std::size_t size, std::string& error);
    bool isOpen() const { return m_context != nullptr; }
    // The size of the pictures feed() makes from now on; an empty size, or one past kMaxLivePictureSide,
    // keeps the stream's own.
    void setOutputSize(QSize size) { m_outputSize = size; }
    // The stream's own size, of the pictures decoded last.
    QSize sourceSize() const { return m_sourceSize; }

private:
    bool open(const std::uint8_t* config, std::size_t size, std::string& error);
    void close();
    bool pictureTooLarge(std::string& error);
    QImage toImage();
    // Into image, at its size, from a planar 4:2:0 frame.
    void convertAndScale(QImage& image, bool fullRange);

    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr;
    // A picture at the stream's size, on its way to the drawn size.
    QImage m_converted;
    std::shared_ptr<PictureBufferPool> m_pictures = std::make_shared<PictureBufferPool>();
    QSize m_outputSize;
    QSize m_sourceSize;
    bool m_reportedCodec = false;
    bool m_reportedSize = false;
};

// Decodes the AAC sound of an FLV audio stream into interleaved 16-bit stereo PCM.
class LiveAudioDecoder {
public:
    LiveAudioDecoder();
    ~LiveAudioDecoder();
    LiveAudioDecoder(const LiveAudioDecoder&) = delete;
    LiveAudioDecoder& operator=(const LiveAudioDecoder&) = delete;

    // The body of one FLV audio tag; appends the frames it decoded to pcm (two samples per frame).
    void feed(const std::uint8_t* data, std::size_t size, std::vector<std::int16_t>& pcm, std::string& error);
    int sampleRate() const { return m_sampleRate; }

private:
    bool open(const std::uint8_t* config, std::size_t size, std::string& error);
    void close();
    void appendFrame(std::vector<std::int16_t>& pcm);

    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_sampleRate = 0;
    bool m_reportedCodec = false;
};

} // namespace qtplatform
