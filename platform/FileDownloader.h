#pragma once

#include <QFile>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace vq::platform {

// The first response of a download: its status and header fields.
struct DownloadResponse
{
    int statusCode = 0;
    QList<QNetworkReply::RawHeaderPair> headers;

    // Header names compare without regard to case.
    bool hasHeader(QByteArrayView name) const;
    QByteArray header(QByteArrayView name) const;
};

// Fetches one URL into a file in a folder, named by the URL's last path component, streaming
// the body to disk. Every callback runs on the thread that started the download (the main
// thread in the app). A status of 400 or more and an announced length beyond the folder's free
// space are errors. The completion comes last, after an error too.
class FileDownloader : public QObject
{
    Q_OBJECT
public:
    struct Callbacks
    {
        std::function<void(const DownloadResponse &)> response;
        std::function<void(qint64 received, qint64 expected)> progress;
        std::function<void(const QString &message)> error;
        // completed: the whole body arrived and no error was reported.
        std::function<void(const QString &filePath, bool completed)> completion;
    };

    struct Options
    {
        std::chrono::milliseconds timeout{30000};
        // Who to trust for HTTPS; verification itself is never switched off.
        QSslConfiguration sslConfiguration = QSslConfiguration::defaultConfiguration();
    };

    // The same callbacks, each run only while `isCurrent` holds: a caller that replaced this
    // download by a newer one hears nothing more of it.
    static Callbacks guarded(Callbacks callbacks, std::function<bool()> isCurrent);

    explicit FileDownloader(Options options, QObject *parent = nullptr);
    ~FileDownloader() override;

    // Starts a download, replacing any file of the same name. One download per downloader.
    void start(const QUrl &url, const QString &folder, Callbacks callbacks);

private:
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void fail(const QString &message);

    Options m_options;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_reply;
    QFile m_file;
    Callbacks m_callbacks;
    bool m_responded = false;
    bool m_failed = false;
};

} // namespace vq::platform
