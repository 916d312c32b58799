/*
 * Answers signed HTTPS requests from a table of named handlers and keeps a record of the requests.
 * handleRequest rebuilds the request target, answer checks path, signature and session in that
 * order and then picks a scripted answer or a handler, and write frames the result, sends it and
 * closes the connection. An Answer is plain data: handlers choose the content, while session
 * issue, pacing and half or absent delivery stay in handleRequest and write. The table and the
 * scripted answers are looked up per request, so both can change while the service listens.
 */
#include "standin/account-service/AccountService.h"

#include "standin/account-service/ZipWriter.h"

#include <QCryptographicHash>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <memory>

namespace vq::standin {

namespace {

// Query items that are the request's frame rather than its parameters.
const QStringList frameItems = {QStringLiteral("ses"), QStringLiteral("sesL"),
                                QStringLiteral("b"), QStringLiteral("bv"),
                                QStringLiteral("md")};

// The salt goes after the text, and the digest is upper-case hex because answer compares
// signatures case-sensitively.
QString signatureOf(const QString &signedText, const QString &salt)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((signedText + salt).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .toUpper());
}

// A version string is older when it is numerically smaller; text versions differ or not.
bool isOlder(const QString &client, const QString &current)
{
    bool clientIsNumber = false;
    bool currentIsNumber = false;
    const double clientNumber = client.toDouble(&clientIsNumber);
    const double currentNumber = current.toDouble(&currentIsNumber);
    // Numbers compare as numbers: client "9" is older than "10", though it would sort after it as
    // text. If either side is not a number, as with a missing client version, any difference
    // counts as older.
    if (clientIsNumber && currentIsNumber)
        return clientNumber < currentNumber;
    return client != current;
}

// The archive is read into memory because the scratch folder is deleted on return. The result is
// empty when the folder cannot be zipped or the archive cannot be opened.
QByteArray zippedFolder(const QString &folder)
{
    const QTemporaryDir scratch;
    const QString archivePath = scratch.filePath(QStringLiteral("core.zip"));
    QFile archive(archivePath);
    if (!ZipWriter::writeFolder(folder, archivePath) || !archive.open(QIODevice::ReadOnly))
        return {};
    return archive.readAll();
}

constexpr qsizetype writePiece = qsizetype(1) << 20;

// Hands the body to the socket a piece at a time as the socket drains, then closes. Written
// whole, a world archive of hundreds of megabytes makes the TLS layer grow its buffer by copying
// it over and over, a cost that would swamp the clients' own.
void writePaced(QTcpSocket *socket, const QByteArray &body)
{
    // Shared because writeMore runs again after this function has returned. The connection handle
    // is also filled in only after the lambda has captured it.
    auto sent = std::make_shared<qsizetype>(0);
    auto draining = std::make_shared<QMetaObject::Connection>();
    const auto writeMore = [socket, body, sent, draining] {
        // A new piece is queued only while less than 1 MiB waits, so this loop never brings the
        // backlog to 2 MiB.
        while (*sent < body.size() && socket->bytesToWrite() < writePiece) {
            const qsizetype size = qMin(writePiece, body.size() - *sent);
            socket->write(body.constData() + *sent, size);
            *sent += size;
        }
        // An empty body gets here at once. The signal is disconnected first, since the bytes still
        // draining would otherwise run this branch again; disconnectFromHost lets pending data go
        // out before it closes.
        if (*sent == body.size()) {
            QObject::disconnect(*draining);
            socket->disconnectFromHost();
        }
    };
    *draining = QObject::connect(socket, &QIODevice::bytesWritten, socket, writeMore);
    // The first call comes after the connect, so that a body queued in one go finds a connection
    // to undo.
    writeMore();
}

void write(QTcpSocket *socket, const Answer &answer, const std::optional<QString> &issuedSession)
{
    QByteArray body = answer.body;
    if (answer.json) {
        QJsonObject object = *answer.json;
        // Only a JSON body has room for a new session; a raw body goes out as it is.
        if (issuedSession)
            object.insert(QStringLiteral("ses"), *issuedSession);
        body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.statusCode)
        + (answer.statusCode < 400 ? " OK\r\n" : " Error\r\n");
    head += "Content-Type: " + answer.contentType + "\r\n";
    for (const auto &[name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    // The length is taken before the body is cut. With HalfThenClose a body of 1001 bytes is
    // announced as 1001 and ends after 500, which the client sees as a broken transfer.
    if (answer.withLength)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";

    if (answer.delivery == Answer::Delivery::HalfThenClose)
        body.truncate(body.size() / 2);
    socket->write(head);
    writePaced(socket, body);
}

} // namespace

// The data is a string even when it holds JSON: handlers pass objects as compact text, so a client
// parses twice.
Answer Answer::ok(const QString &data)
{
    Answer answer;
    answer.json = QJsonObject{{QStringLiteral("status"), QStringLiteral("OK")},
                              {QStringLiteral("data"), data}};
    return answer;
}

// The refusal is in the body alone; the HTTP status stays 200.
Answer Answer::nok()
{
    Answer answer;
    answer.json = QJsonObject{{QStringLiteral("status"), QStringLiteral("NOK")}};
    return answer;
}

Answer Answer::loggedOut(const QString &location)
{
    Answer answer;
    answer.json = QJsonObject{{QStringLiteral("status"), QStringLiteral("NOK")},
                              {QStringLiteral("vqstatus"), QStringLiteral("LOGGED OUT")},
                              {QStringLiteral("location"), location}};
    return answer;
}

Answer Answer::raw(const QByteArray &body, const QByteArray &contentType)
{
    Answer answer;
    answer.body = body;
    answer.contentType = contentType;
    return answer;
}

Answer Answer::image(const QByteArray &jpeg)
{
    return raw(jpeg, "image/jpeg");
}

// handleRequest skips write for this delivery, so nothing is sent and nothing here closes the
// socket.
Answer Answer::silence()
{
    Answer answer;
    answer.delivery = Delivery::Never;
    return answer;
}

AccountService::AccountService(AccountServiceKeys keys, QObject *parent)
    : QAbstractHttpServer(parent), m_keys(std::move(keys))
{
    // An ordinary table entry, which a later addHandler of the same name replaces.
    addHandler(QStringLiteral("get_update"),
               [this](const Call &call) { return coreUpdateAnswer(call); });
}

quint16 AccountService::listenTls(const QSslCertificate &certificate, const QSslKey &key,
                                  quint16 port)
{
    auto *server = new QSslServer(this);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients bring no certificate
    server->setSslConfiguration(configuration);
    // With port 0 the system picks the port, hence the return of serverPort rather than the
    // argument. On failure the server is deleted here instead of lingering as a child of the
    // service.
    if (!server->listen(QHostAddress::LocalHost, port)) {
        delete server;
        return 0;
    }
    bind(server);
    return server->serverPort();
}

// A second handler for the same name replaces the first, so the order of registration decides
// which one answers.
void AccountService::addHandler(const QString &name, Handler handler)
{
    m_handlers.insert(name, std::move(handler));
}

// Answers queue up per name and are used in order, one per accepted request. The handler does not
// run for those requests, so its side effects are absent too.
void AccountService::answerNext(const QString &name, Answer answer)
{
    m_scripted[name].append(std::move(answer));
}

void AccountService::setCoreUpdate(CoreUpdate update)
{
    m_coreUpdate = std::move(update);
}

QString AccountService::issueSession()
{
    const QString session = QString::number(QRandomGenerator::system()->generate64(), 16);
    m_sessions.insert(session);
    return session;
}

bool AccountService::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QUrl url = request.url();
    ReceivedRequest received;
    // The signature covers the encoded text, so the target is rebuilt fully encoded, while the
    // query map below holds decoded values. When a key repeats, the map keeps the last value.
    received.target
        = url.path(QUrl::FullyEncoded) + QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        received.query.insert(key, value);
    for (const auto &[name, value] : request.headers())
        received.headers.append({name, value});

    std::optional<QString> issuedSession;
    // answer fills in name and accepted, so it must run before the session is decided and the
    // request recorded. Refused requests are recorded as well, with accepted left false.
    Answer reply = answer(received);
    if (received.accepted && !received.query.contains(QStringLiteral("ses")))
        issuedSession = issueSession();
    m_requests.append(received);

    if (reply.delivery != Answer::Delivery::Never)
        write(socket, reply, issuedSession);
    return true;
}

void AccountService::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    write(socket, Answer::nok(), std::nullopt);
}

Answer AccountService::answer(ReceivedRequest &received)
{
    const QStringList path
        = received.target.section(QLatin1Char('?'), 0, 0).split(QLatin1Char('/'));
    // The signature must be the last query item, since everything after "&md=" is taken as its
    // value. For "/T/get_nick?playerId=7&md=AB" the signed text is "/T/get_nick?playerId=7", and
    // the path splits into "", "T" and "get_nick", hence the size of 3.
    const qsizetype signatureAt = received.target.lastIndexOf(QStringLiteral("&md="));
    if (path.size() != 3 || path[1] != m_keys.pathToken || signatureAt < 0)
        return Answer::nok();
    received.name = path[2];
    const QString signedText = received.target.left(signatureAt);
    const QString signature = received.target.mid(signatureAt + 4);
    if (signature != signatureOf(signedText, m_keys.signingSalt))
        return Answer::nok();
    // A request without "ses" passes, and handleRequest then issues a session for it; one with an
    // unknown session is refused.
    if (received.query.contains(QStringLiteral("ses"))
        && !m_sessions.contains(received.query.value(QStringLiteral("ses"))))
        return Answer::nok();
    // Set before the lookup: a well-signed request for an unknown name counts as accepted, though
    // its answer is NOK.
    received.accepted = true;

    // Scripted answers come before the table, so they also work for names that have no handler.
    if (auto scripted = m_scripted.find(received.name);
        scripted != m_scripted.end() && !scripted->isEmpty())
        return scripted->takeFirst();
    const auto handler = m_handlers.constFind(received.name);
    if (handler == m_handlers.cend())
        return Answer::nok();
    Call call{received.name, received.query};
    for (const QString &item : frameItems)
        call.parameters.remove(item);
    return (*handler)(call);
}

Answer AccountService::coreUpdateAnswer(const Call &call) const
{
    const QString clientVersion = call.parameters.value(QStringLiteral("VQInternalVersion"));
    // Without an update, or with a client that is up to date, the answer is an empty body without
    // a length, ended by the close of the connection.
    if (!m_coreUpdate || !isOlder(clientVersion, m_coreUpdate->internalVersion)) {
        Answer nothingNewer = Answer::raw({}, "text/plain");
        nothingNewer.withLength = false;
        return nothingNewer;
    }
    Answer archive = Answer::raw(zippedFolder(m_coreUpdate->folder), "application/zip");
    if (!m_coreUpdate->message.isEmpty())
        archive.headers.append({"Content-Message", m_coreUpdate->message.toUtf8()});
    return archive;
}

} // namespace vq::standin
