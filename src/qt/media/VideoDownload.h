#pragma once

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;
class QTemporaryFile;
class QUrl;

namespace qtplatform {

// One video fetched over the app's access manager into a file of its own, which the media framework then
// plays from disk. GStreamer's HTTP sources crash on their own threads when a pipeline is torn down in the
// middle of a read, so no pipeline reads from the network.
//
// The file is in `folder` (made private to the user when missing), readable by the user only, and named by
// us: the process id (so that a later run can tell a crash's leftovers from another process's files) and a
// random part, never anything of the address. It goes with the download, or with whoever takes it once it is
// whole. Only http and https are fetched; an answer other than 2xx, a body over the bound, a stall and a
// failed write each fail the download. Progress and completion come from Qt Network's signals, a failure from
// the event loop; none comes once the download is destroyed, which must happen outside its own events.
class VideoDownload {
public:
    struct Events {
        // Bytes received against the length the server announced (0 to 1); not called without one.
        std::function<void(double fraction)> onProgress;
        // The whole body is in the file.
        std::function<void()> onComplete;
        std::function<void(const std::string& error)> onFailed;
    };

    // A transfer with no byte moving for this long fails.
    static constexpr int kStallTimeoutMs = 30000;

    VideoDownload(QNetworkAccessManager& network, QString folder, std::int64_t maxBytes);
    ~VideoDownload();
    VideoDownload(const VideoDownload&) = delete;
    VideoDownload& operator=(const VideoDownload&) = delete;

    void start(const QUrl& url, Events events);
    // The whole file once onComplete has come; dropping it removes it. Null otherwise.
    std::unique_ptr<QTemporaryFile> takeFile();

    // Removes the files in `folder` whose process is gone: what a crash left behind.
    static void removeLeftovers(const QString& folder);

private:
    bool openFile();
    void checkHeaders();
    void store();
    void reportProgress(qint64 received, qint64 total);
    void finish();
    // Takes nothing more and reports `error` from the event loop, where the reply is aborted too: aborting it
    // inside one of its own signals confuses Qt Network.
    void refuse(const std::string& error);
    std::string failureOfFinishedReply() const;
    int httpStatus() const;

    QNetworkAccessManager& m_network;
    QString m_folder;
    std::int64_t m_maxBytes;
    Events m_events;
    std::int64_t m_written = 0;
    bool m_over = false;
    bool m_complete = false;
    // Signals of the reply are received through this object: destroying it drops them.
    std::unique_ptr<QObject> m_context;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QTemporaryFile> m_file;
};

} // namespace qtplatform
