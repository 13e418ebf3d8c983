#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace qtplatform {

// One HTTP download of a song, read as it arrives. Its events run on the event thread, never inside the call
// that started it. Destroying it stops the download and drops its events; the transfer's own objects go
// from the event loop, since the download may be inside one of its events then.
class SongDownload {
public:
    struct Events {
        // The status and headers are in.
        std::function<void()> headers;
        // More of the body can be read.
        std::function<void()> bytesArrived;
        // The size of the body being sent, once known.
        std::function<void(qint64 bodyBytes)> bodySize;
        // The download ended, whole or cut; what is left of the body can still be read.
        std::function<void()> finished;
    };

    virtual ~SongDownload() = default;

    // The HTTP status, or 0 before the headers or when no answer came.
    virtual int httpStatus() const = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray read(qint64 most) = 0;
    // Throws the rest of the body away.
    virtual void discardBody() = 0;
    // No more bytesArrived events: the body will not be read.
    virtual void ignoreBody() = 0;
    // True when the transfer ended on an error (a cut connection, no answer, an HTTP error).
    virtual bool failed() const = 0;
    virtual QString errorString() const = 0;
};

} // namespace qtplatform
