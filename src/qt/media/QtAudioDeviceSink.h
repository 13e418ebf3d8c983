#pragma once

#include "qt/PcmDeviceSink.h"

#include <memory>

class QAudioSink;
class QIODevice;

namespace qtplatform {

// A PCM stream on the default audio device through a QAudioSink in push mode.
class QtAudioDeviceSink : public PcmDeviceSink {
public:
    // nullptr when the machine has no audio device, or the device refuses the format or does not start.
    static std::unique_ptr<QtAudioDeviceSink> open(int sampleRate, qint64 bufferBytes);
    ~QtAudioDeviceSink() override;
    QtAudioDeviceSink(const QtAudioDeviceSink&) = delete;
    QtAudioDeviceSink& operator=(const QtAudioDeviceSink&) = delete;

    void write(const char* data, qint64 bytes) override;
    qint64 bufferSize() const override;
    qint64 bytesFree() const override;
    qint64 processedUSecs() const override;
    bool hasFailed() const override;
    bool isIdle() const override;

private:
    QtAudioDeviceSink(std::unique_ptr<QAudioSink> sink, QIODevice* device);

    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_device;
};

} // namespace qtplatform
