/*
 * Fetches one video over HTTP into a temporary file and reports the outcome through onComplete or
 * onFailed. start() opens the file and sends the request; the reply's signals then drive the
 * header check, the writing, the progress and the finish. m_over marks the outcome as settled, so
 * whatever arrives afterwards is ignored. Once the download is complete, takeFile() passes the
 * file to the caller. File names begin with the process id, which lets removeLeftovers() pick out
 * files whose process has ended.
 */
#include "qt/media/VideoDownload.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <sys/stat.h>

namespace qtplatform {

namespace {

const QString kSuffix = QStringLiteral(".video");

bool isFetchable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

bool isSuccess(int status) {
    return status >= 200 && status < 300;
}

std::string megabytes(std::int64_t bytes) {
    return std::to_string(bytes / (1024 * 1024)) + " MB";
}

bool processIsGone(qint64 pid) {
    // Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH counts as
    // gone, since EPERM means it runs under another user. Zero and negative ids would address
    // process groups, so they are ruled out first.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

VideoDownload::VideoDownload(QNetworkAccessManager& network, QString folder, std::int64_t maxBytes)
    : m_network(network), m_folder(std::move(folder)), m_maxBytes(maxBytes),
      m_context(std::make_unique<QObject>()) {}

VideoDownload::~VideoDownload() {
    // Goes first: abort() emits finished() at once, and without the context that signal no longer
    // reaches this half-destroyed object. A queued failure report is dropped with it.
    m_context.reset();
    if (QNetworkReply* reply = m_reply.data()) {
        reply->abort();
        // Queued rather than deleteLater(), which never comes inside a nested processEvents().
        QMetaObject::invokeMethod(
            reply, [reply] { delete reply; }, Qt::QueuedConnection);
    }
}

void VideoDownload::start(const QUrl& url, Events events) {
    m_events = std::move(events);
    if (!isFetchable(url)) {
        refuse("the video's address is not an http or https URL");
        return;
    }
    if (!openFile()) {
        // The message is built before refuse() runs, which deletes m_file. The file is null here
        // when the folder could not be created.
        refuse("the video cannot be stored in " + m_folder.toStdString() + ": " +
               (m_file ? m_file->errorString().toStdString() : std::string("no file")));
        return;
    }
    QNetworkRequest request(url);
    // A transfer that stalls this long is aborted by Qt and ends in finish() as
    // OperationCanceledError.
    request.setTransferTimeout(kStallTimeoutMs);
    m_reply = m_network.get(request);
    QNetworkReply* reply = m_reply.data();
    QObject::connect(reply, &QNetworkReply::metaDataChanged, m_context.get(), [this] { checkHeaders(); });
    QObject::connect(reply, &QNetworkReply::readyRead, m_context.get(), [this] { store(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, m_context.get(),
                     [this](qint64 received, qint64 total) { reportProgress(received, total); });
    QObject::connect(reply, &QNetworkReply::finished, m_context.get(), [this] { finish(); });
}

std::unique_ptr<QTemporaryFile> VideoDownload::takeFile() {
    if (!m_complete) {
        return nullptr;
    }
    // Ownership moves to the caller, so a second call returns null.
    return std::move(m_file);
}

void VideoDownload::removeLeftovers(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList({"*" + kSuffix}, QDir::Files)) {
        bool isNumber = false;
        // For a name such as 4711-aB3dE9xQ.video this yields 4711. Names that do not start with a
        // number are left alone.
        const qint64 pid = name.section('-', 0, 0).toLongLong(&isNumber);
        if (isNumber && pid != QCoreApplication::applicationPid() && processIsGone(pid)) {
            QFile::remove(dir.filePath(name));
        }
    }
}

bool VideoDownload::openFile() {
    // Only a folder created here is restricted to its owner; an existing one keeps its mode.
    if (!QDir(m_folder).exists()) {
        if (!QDir().mkpath(m_folder)) {
            return false;
        }
        ::chmod(QFile::encodeName(m_folder).constData(), 0700);
    }
    // QTemporaryFile makes it for the user alone and never takes a file that is there already.
    m_file = std::make_unique<QTemporaryFile>(
        QDir(m_folder).filePath(QString::number(QCoreApplication::applicationPid()) + "-XXXXXXXX" + kSuffix));
    return m_file->open();
}

void VideoDownload::checkHeaders() {
    const int status = httpStatus();
    // A 3xx status passes, because Qt may follow the redirect and the next response's headers are
    // then checked too.
    if (status >= 400) {
        refuse("HTTP status " + std::to_string(status));
        return;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // Turns an oversized video away before its body is stored. The length may be absent, so
    // store() counts the bytes as well.
    if (isSuccess(status) && length.isValid() && length.toLongLong() > m_maxBytes) {
        refuse("the video is larger than " + megabytes(m_maxBytes));
    }
}

void VideoDownload::store() {
    if (m_over) {
        return;
    }
    // Read before the status check so that an unwanted body is drained and thrown away.
    const QByteArray bytes = m_reply->readAll();
    if (!isSuccess(httpStatus())) {
        // The body of a redirect or an error page, not the video.
        return;
    }
    // Checked before writing, so the file never grows past the limit; a video of exactly
    // m_maxBytes is accepted.
    if (m_written + bytes.size() > m_maxBytes) {
        refuse("the video is larger than " + megabytes(m_maxBytes));
        return;
    }
    if (m_file->write(bytes) != bytes.size()) {
        refuse("the video cannot be stored: " + m_file->errorString().toStdString());
        return;
    }
    m_written += bytes.size();
}

void VideoDownload::reportProgress(qint64 received, qint64 total) {
    // Qt gives a total of -1 when the length is unknown, and then no fraction can be reported.
    if (m_over || total <= 0 || !m_events.onProgress) {
        return;
    }
    m_events.onProgress(std::clamp(static_cast<double>(received) / static_cast<double>(total), 0.0, 1.0));
}

void VideoDownload::finish() {
    if (m_over) {
        return;
    }
    // Collects bytes still waiting in the reply. This can itself refuse the download, hence the
    // second m_over check.
    store();
    if (m_over) {
        return;
    }
    const std::string failure = failureOfFinishedReply();
    if (!failure.empty()) {
        refuse(failure);
        return;
    }
    // The player opens the file by name, so buffered bytes must be written out before completion
    // is announced.
    if (!m_file->flush()) {
        refuse("the video cannot be stored: " + m_file->errorString().toStdString());
        return;
    }
    // Both flags are set before the callback so that takeFile() already works inside it.
    m_over = true;
    m_complete = true;
    if (m_events.onComplete) {
        m_events.onComplete();
    }
}

std::string VideoDownload::failureOfFinishedReply() const {
    const int status = httpStatus();
    // Tested first because a stall can follow a 200 status. Aborts made by refuse() do not get
    // here, as it disconnects the reply beforehand.
    if (m_reply->error() == QNetworkReply::OperationCanceledError) {
        return "the video's server stopped sending";
    }
    // Status 0 means no HTTP response came, for instance after a failed host lookup; Qt's own
    // error text is used for that below.
    if (m_reply->error() != QNetworkReply::NoError && !isSuccess(status) && status != 0) {
        return "HTTP status " + std::to_string(status);
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        const std::string why = m_reply->errorString().toStdString();
        return why.empty() ? "the video could not be fetched" : why;
    }
    if (!isSuccess(status)) {
        return "HTTP status " + std::to_string(status);
    }
    return {};
}

void VideoDownload::refuse(const std::string& error) {
    if (m_over) {
        return;
    }
    m_over = true;
    // Destroying the QTemporaryFile also removes the partial download from disk.
    m_file.reset();
    if (m_reply) {
        QObject::disconnect(m_reply.data(), nullptr, m_context.get(), nullptr);
    }
    // Queued so that onFailed never runs inside start() or a signal of the reply, where its
    // receiver might destroy this object.
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, error] {
            if (m_reply) {
                m_reply->abort();
            }
            if (m_events.onFailed) {
                m_events.onFailed(error);
            }
        },
        Qt::QueuedConnection);
}

int VideoDownload::httpStatus() const {
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

} // namespace qtplatform
