/*
 * Streams one URL into a file and reports through four optional callbacks. start() opens the file
 * and connects the reply's signals; onMetaData() judges the status and announced length,
 * onReadyRead() writes what has arrived, and onFinished() closes the file and sends the
 * completion. Errors found on the way go through fail(), which sets m_failed. That flag mutes the
 * later steps, so one error is reported and then the completion with false.
 */
#include "platform/FileDownloader.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QStorageInfo>

#include <algorithm>

namespace vq::platform {

bool DownloadResponse::hasHeader(QByteArrayView name) const
{
    return std::any_of(headers.cbegin(), headers.cend(), [name](const auto &field) {
        return field.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QByteArray DownloadResponse::header(QByteArrayView name) const
{
    // The first match wins when a field repeats. An absent field and an empty one both give an
    // empty value; hasHeader() tells them apart.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

FileDownloader::Callbacks FileDownloader::guarded(Callbacks callbacks,
                                                  std::function<bool()> isCurrent)
{
    // isCurrent is asked at each call, not at wrapping time, so a download replaced midway falls
    // silent from then on. An empty callback may be wrapped too: it is tested before the call.
    const auto only = [isCurrent](auto callback) {
        return [isCurrent, callback](auto &&...arguments) {
            if (callback && isCurrent())
                callback(arguments...);
        };
    };
    return {only(std::move(callbacks.response)), only(std::move(callbacks.progress)),
            only(std::move(callbacks.error)), only(std::move(callbacks.completion))};
}

FileDownloader::FileDownloader(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)),
      // A manager of its own: after a failed TLS handshake a shared one would keep failing.
      m_manager(std::make_unique<QNetworkAccessManager>())
{
}

FileDownloader::~FileDownloader()
{
    if (m_reply) {
        // abort() emits finished() at once, which would run onFinished() and the callbacks during
        // destruction. Disconnecting first prevents that.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void FileDownloader::start(const QUrl &url, const QString &folder, Callbacks callbacks)
{
    Q_ASSERT(!m_reply && !m_failed);
    m_callbacks = std::move(callbacks);
    m_file.setFileName(QDir(folder).filePath(url.fileName()));
    if (!QDir().mkpath(folder) || !m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_failed = true;
        // Reported from the event loop like every other outcome, never inside start().
        const QString message =
            tr("Cannot write %1: %2").arg(m_file.fileName(), m_file.errorString());
        // With this object as the context, the queued call is dropped if the downloader is
        // destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, message] {
                if (m_callbacks.error)
                    m_callbacks.error(message);
                if (m_callbacks.completion)
                    m_callbacks.completion(m_file.fileName(), false);
            },
            Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request(url);
    // The timeout limits a pause without any bytes, not the length of the whole download.
    request.setTransferTimeout(static_cast<int>(m_options.timeout.count()));
    request.setSslConfiguration(m_options.sslConfiguration);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &FileDownloader::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &FileDownloader::onReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (!m_failed && m_callbacks.progress)
            m_callbacks.progress(received, total);
    });
    connect(m_reply, &QNetworkReply::finished, this, &FileDownloader::onFinished);
}

void FileDownloader::onMetaData()
{
    // The signal can come more than once for a reply; the response is judged and reported the
    // first time.
    if (m_responded || m_failed)
        return;
    m_responded = true;
    DownloadResponse response;
    response.statusCode = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.headers = m_reply->rawHeaderPairs();

    if (response.statusCode >= 400) {
        fail(tr("The server answered with status %1.").arg(response.statusCode));
        return;
    }
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 freeSpace = QStorageInfo(QFileInfo(m_file).path()).bytesAvailable();
    // Without an announced length this check is passed over, and a full disk shows up as a failed
    // write in onReadyRead().
    if (announced.isValid() && announced.toLongLong() > freeSpace) {
        fail(tr("Not enough free space for %1 bytes.").arg(announced.toLongLong()));
        return;
    }
    if (m_callbacks.response)
        m_callbacks.response(response);
}

void FileDownloader::onReadyRead()
{
    if (m_failed)
        return;
    const QByteArray chunk = m_reply->readAll();
    // A short write counts as an error too, since the file would then lack part of the body.
    if (m_file.write(chunk) != chunk.size())
        fail(tr("Cannot write %1: %2").arg(m_file.fileName(), m_file.errorString()));
}

void FileDownloader::onFinished()
{
    // Takes bytes that are still buffered, before the file is closed. A write error here still
    // counts for the completion.
    onReadyRead();
    // After fail() aborted the transfer, the reply carries a cancellation error of its own; the
    // m_failed test keeps it from being reported as a second one.
    if (!m_failed && m_reply->error() != QNetworkReply::NoError)
        fail(m_reply->errorString());
    // Closed before the completion runs, so the receiver finds the written data flushed. After a
    // failure the partial file stays where it is.
    m_file.close();
    m_reply->deleteLater();
    m_reply.clear();
    if (m_callbacks.completion)
        m_callbacks.completion(m_file.fileName(), !m_failed);
}

void FileDownloader::fail(const QString &message)
{
    m_failed = true;
    if (m_callbacks.error)
        m_callbacks.error(message);
    // Stopping the transfer ends in finished(), which brings the completion; queued, so that
    // no callback runs inside another.
    if (m_reply && m_reply->isRunning())
        QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

} // namespace vq::platform
