#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QSslCertificate;
class QSslKey;

namespace vq::standin {

// The values the service shares with the app, as in the maker's settings.
struct AccountServiceKeys
{
    QString pathToken;
    QString signingSalt;
};

// One request as it arrived, kept for the tests.
struct ReceivedRequest
{
    QString name;
    QString target;                  // path and query exactly as sent
    QMap<QString, QString> query;    // decoded query items, md, ses and sesL among them
    QList<std::pair<QByteArray, QByteArray>> headers;
    bool accepted = false;           // path token, signature and session were good
};

// What the service answers.
struct Answer
{
    enum class Delivery {
        Whole,
        HalfThenClose, // announces the whole length, sends half and closes the connection
        Never,         // keeps the connection open without a word
    };

    int statusCode = 200;
    QByteArray contentType = "application/json";
    std::optional<QJsonObject> json; // the body as a JSON object; "ses" is added when issued
    QByteArray body;                 // the body when json is absent
    QList<std::pair<QByteArray, QByteArray>> headers;
    bool withLength = true;          // without: the connection's end ends the body
    Delivery delivery = Delivery::Whole;

    static Answer ok(const QString &data);
    static Answer nok();
    static Answer loggedOut(const QString &location);
    static Answer raw(const QByteArray &body, const QByteArray &contentType);
    static Answer image(const QByteArray &jpeg);
    static Answer silence();
};

// The stand-in of the maker's account server: HTTPS on loopback, checks path token, signature
// and session, and answers each request by name from its handler table. Later requests join
// through addHandler.
class AccountService : public QAbstractHttpServer
{
    Q_OBJECT
public:
    struct Call
    {
        QString name;
        QMap<QString, QString> parameters; // every query item but ses, sesL, b, bv and md
    };
    using Handler = std::function<Answer(const Call &)>;

    // The core files handed out by "get_update".
    struct CoreUpdate
    {
        QString folder;
        QString internalVersion;
        QString message; // "Content-Message"; empty for none
    };

    explicit AccountService(AccountServiceKeys keys, QObject *parent = nullptr);

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port, 0 on failure.
    quint16 listenTls(const QSslCertificate &certificate, const QSslKey &key, quint16 port = 0);

    void addHandler(const QString &name, Handler handler);
    // The next accepted request of that name gets this answer instead of its handler's.
    void answerNext(const QString &name, Answer answer);
    void setCoreUpdate(CoreUpdate update);
    // A session the service accepts, as if handed out earlier.
    QString issueSession();

    const QList<ReceivedRequest> &requests() const { return m_requests; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Answer answer(ReceivedRequest &received);
    Answer coreUpdateAnswer(const Call &call) const;

    AccountServiceKeys m_keys;
    QHash<QString, Handler> m_handlers;
    QHash<QString, QList<Answer>> m_scripted;
    QSet<QString> m_sessions;
    QList<ReceivedRequest> m_requests;
    std::optional<CoreUpdate> m_coreUpdate;
};

} // namespace vq::standin
