#include "qt/media/QtAudioDeviceSink.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>

#include <vector>

namespace qtplatform {

namespace {

constexpr int kChannels = 2;

// Stopped sinks that must not be deleted yet. Qt 6.4's PulseAudio sink asks the server to drain the stream
// on every underrun and passes its own address along; the answer comes on the audio server's thread, even
// after stop() has returned (a flush or the end of the sound completes it), and a sink deleted by then is
// written to and signalled from that thread. The server answers one connection's requests in order, and
// a sink's start() waits for the answer to its new stream: once a later sink has started, every answer
// meant for a sink stopped before it has been handled. Those of the last sound of the process stay until
// it exits; the list is never destroyed, so none is deleted after the application object has gone.
using SinkList = std::vector<std::unique_ptr<QAudioSink>>;

SinkList& stoppedSinks() {
    static auto* sinks = new SinkList;
    return *sinks;
}

void keepUntilAnotherSinkStarts(std::unique_ptr<QAudioSink> sink) {
    stoppedSinks().push_back(std::move(sink));
}

// Deleted from the event loop rather than here: a PulseAudio sink's destructor runs the event loop itself.
void releaseStoppedSinks() {
    if (stoppedSinks().empty() || !QCoreApplication::instance()) {
        return;
    }
    auto released = std::make_shared<SinkList>(std::move(stoppedSinks()));
    stoppedSinks().clear();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [released] { released->clear(); }, Qt::QueuedConnection);
}

void stop(QAudioSink& sink) {
    sink.reset();
    sink.stop();
}

} // namespace

std::unique_ptr<QtAudioDeviceSink> QtAudioDeviceSink::open(int sampleRate, qint64 bufferBytes) {
    if (QMediaDevices::audioOutputs().isEmpty()) {
        return nullptr;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(kChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (device.isNull() || !device.isFormatSupported(format)) {
        return nullptr;
    }
    auto sink = std::make_unique<QAudioSink>(device, format);
    sink->setBufferSize(bufferBytes);
    QIODevice* stream = sink->start();
    if (!stream || sink->error() != QAudio::NoError) {
        stop(*sink);
        keepUntilAnotherSinkStarts(std::move(sink));
        return nullptr;
    }
    releaseStoppedSinks();
    return std::unique_ptr<QtAudioDeviceSink>(new QtAudioDeviceSink(std::move(sink), stream));
}

QtAudioDeviceSink::QtAudioDeviceSink(std::unique_ptr<QAudioSink> sink, QIODevice* device)
    : m_sink(std::move(sink)), m_device(device) {}

QtAudioDeviceSink::~QtAudioDeviceSink() {
    stop(*m_sink);
    keepUntilAnotherSinkStarts(std::move(m_sink));
}

void QtAudioDeviceSink::write(const char* data, qint64 bytes) {
    m_device->write(data, bytes);
}

qint64 QtAudioDeviceSink::bufferSize() const {
    return m_sink->bufferSize();
}

qint64 QtAudioDeviceSink::bytesFree() const {
    return m_sink->bytesFree();
}

qint64 QtAudioDeviceSink::processedUSecs() const {
    return m_sink->processedUSecs();
}

bool QtAudioDeviceSink::hasFailed() const {
    return m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError;
}

bool QtAudioDeviceSink::isIdle() const {
    return m_sink->state() == QAudio::IdleState;
}

} // namespace qtplatform
