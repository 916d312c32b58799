/*
 * Keeps friendships, pending requests and blocks between accounts, and serves them through
 * handlers on the account service. Each relation maps a player to a set of ids: friendships are
 * stored on both sides, requests under the sender and blocks under the blocker. The handlers turn
 * parameters into calls such as sendRequest, accept and block, which change these sets and, where
 * the other player should hear of it, go through push. Names, emails and pictures are looked up in
 * the account records when needed. The handlers capture this object, so it must outlive the
 * service's last request.
 */
#include "standin/account-service/FriendsModel.h"

#include "standin/account-service/AccountService.h"
#include "standin/account-service/AccountSessionRequests.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUuid>

namespace vq::standin {

namespace {

// The data text of a success, distinct from the upper-case "OK" that Answer::ok puts in the
// envelope.
const QString ok = QStringLiteral("ok");
const QString blankImageUrl = QStringLiteral("img/blankgplus.png");

QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A header value on one line: a line break in a parameter must not start a header of its own.
QString headerValue(QString value)
{
    // Each character becomes a space, so "Ann\r\nBcc: x" turns into "Ann", two spaces and "Bcc:
    // x", all on one line.
    value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

QJsonObject payload(const QString &type, const QString &to, const QString &alert)
{
    return {{QStringLiteral("type"), type},
            {QStringLiteral("toId"), to},
            {QStringLiteral("aps"), QJsonObject{{QStringLiteral("alert"), alert}}}};
}

} // namespace

FriendsModel::FriendsModel(AccountService &service, const AccountSessionRequests &accounts)
    : m_accounts(accounts)
{
    using Call = AccountService::Call;
    const auto player = [](const Call &call) { return call.parameters.value(QStringLiteral("playerId")); };
    const auto param = [](const Call &call, const char *key) { return call.parameters.value(QLatin1String(key)); };
    // Carries the outcome together with the other player's nickname, as JSON text inside the
    // answer's data.
    const auto status = [this](const QString &value, const QString &user) {
        return Answer::ok(jsonText({{QStringLiteral("status"), value},
                                    {QStringLiteral("nickname"), m_accounts.nickname(user)}}));
    };

    // AccountSessionRequests registers this name too, and the later registration wins. On a shared
    // service, constructing this object second makes these live lists the answer instead of the
    // preset ones.
    service.addHandler(QStringLiteral("get_friends"), [this, player](const Call &call) {
        return Answer::ok(jsonText(listsOf(player(call))));
    });
    service.addHandler(QStringLiteral("add_friend"), [this, player, param, status](const Call &call) {
        const QString to = findAccount(param(call, "s"));
        return status(sendRequest(player(call), to), to);
    });
    service.addHandler(QStringLiteral("add_friend_by_id"), [this, player, param, status](const Call &call) {
        const QString to = param(call, "id");
        return status(sendRequest(player(call), to), to);
    });
    service.addHandler(QStringLiteral("add_blocked"), [this, player, param, status](const Call &call) {
        const QString searched = param(call, "s");
        // With "t" set to "id" the searched text is already a player id; otherwise it is looked up
        // as a nickname or email. The check below is needed because an id given directly may
        // belong to no account.
        const QString user = param(call, "t") == QLatin1String("id") ? searched : findAccount(searched);
        if (user.isEmpty() || !m_accounts.players().contains(user))
            return status(QStringLiteral("notFound"), user);
        return status(block(player(call), user), user);
    });
    service.addHandler(QStringLiteral("remove_friend"), [this, player, param](const Call &call) {
        // A friendship is stored twice, so both halves go; otherwise one player would still see
        // the other.
        m_friends[player(call)].remove(param(call, "friendId"));
        m_friends[param(call, "friendId")].remove(player(call));
        return Answer::ok(ok);
    });
    // Withdraws a request the player sent. The recipient's "fri" list is computed from the same
    // set, so it disappears there as well.
    service.addHandler(QStringLiteral("remove_frs"), [this, player, param](const Call &call) {
        m_requests[player(call)].remove(param(call, "friendId"));
        return Answer::ok(ok);
    });
    service.addHandler(QStringLiteral("remove_blocked"), [this, player, param](const Call &call) {
        m_blocked[player(call)].remove(param(call, "friendId"));
        return Answer::ok(ok);
    });
    // Here "friendId" is the one who asked and the player is the one answering. The answer is "ok"
    // even when no such request was pending.
    service.addHandler(QStringLiteral("accept_fr"), [this, player, param](const Call &call) {
        accept(player(call), param(call, "friendId"));
        return Answer::ok(ok);
    });
    service.addHandler(QStringLiteral("decline_fr"), [this, player, param](const Call &call) {
        decline(player(call), param(call, "friendId"));
        return Answer::ok(ok);
    });
    service.addHandler(QStringLiteral("set_token"), [this, player, param](const Call &call) {
        // Without a player id there is no one to store the token for, yet the answer is still
        // "ok".
        if (!player(call).isEmpty())
            m_tokens.insert(player(call), param(call, "token"));
        return Answer::ok(ok);
    });
    service.addHandler(QStringLiteral("sendmail_VQ"), [this](const Call &call) {
        QHash<QString, QString> parameters;
        for (auto it = call.parameters.cbegin(); it != call.parameters.cend(); ++it)
            parameters.insert(it.key(), it.value());
        return writeMail(parameters) ? Answer::ok(ok) : Answer::nok();
    });
}

// The order of the checks decides which status is reported when several apply: a sender who is
// blocked and has also asked before hears "blocked". Only a request that passes them all is stored
// and pushed.
QString FriendsModel::sendRequest(const QString &from, const QString &to)
{
    if (to.isEmpty() || !m_accounts.players().contains(to))
        return QStringLiteral("notFound");
    if (to == from)
        return QStringLiteral("self");
    if (isBlocking(to, from))
        return QStringLiteral("blocked");
    if (hasRequest(from, to))
        return QStringLiteral("existingRequest");
    if (areFriends(from, to))
        return QStringLiteral("alreadyFriend");
    m_requests[from].insert(to);
    push(to, payload(QStringLiteral("friendRequest"), to,
                     QStringLiteral("%1 sent you a friend request.").arg(m_accounts.nickname(from))));
    return ok;
}

void FriendsModel::accept(const QString &by, const QString &requester)
{
    // Removing the request doubles as the check that there was one, so a friendship cannot arise
    // without a request and a repeated accept neither changes anything nor pushes again.
    if (!m_requests[requester].remove(by))
        return;
    m_friends[by].insert(requester);
    m_friends[requester].insert(by);
    push(requester, payload(QStringLiteral("friendAccept"), requester,
                            QStringLiteral("%1 accepted your friend request.").arg(m_accounts.nickname(by))));
}

void FriendsModel::decline(const QString &by, const QString &requester)
{
    // As in accept, the requester is told only if a request was really pending.
    if (!m_requests[requester].remove(by))
        return;
    push(requester, payload(QStringLiteral("friendDecline"), requester,
                            QStringLiteral("%1 declined your friend request.").arg(m_accounts.nickname(by))));
}

// A second block reports "blocked". The first also drops the request that the user had sent to the
// blocker, but leaves an existing friendship and the blocker's own request in place.
QString FriendsModel::block(const QString &by, const QString &user)
{
    if (isBlocking(by, user))
        return QStringLiteral("blocked");
    m_blocked[by].insert(user);
    m_requests[user].remove(by);
    return ok;
}

void FriendsModel::sendDirectMessage(const QString &from, const QString &to, const QString &title,
                                     const QString &message)
{
    // Both texts go into one arg call, which fills the places in a single pass. Chained calls
    // would treat a "%2" inside the nickname as a place for the message.
    QJsonObject direct = payload(QStringLiteral("DM"), to,
                                 QStringLiteral("%1: %2").arg(m_accounts.nickname(from), message));
    direct.insert(QStringLiteral("atitle"), title);
    direct.insert(QStringLiteral("amsg"), message);
    push(to, direct);
}

QString FriendsModel::findAccount(const QString &nicknameOrEmail) const
{
    // Without this an empty search would match the first account that has a profile but no
    // nickname.
    if (nicknameOrEmail.isEmpty())
        return {};
    // The first match in the order of players() wins, with case ignored for both nickname and
    // email.
    for (const QString &id : m_accounts.players()) {
        const QString email = m_accounts.profile(id).value(QStringLiteral("email")).toString();
        if (m_accounts.nickname(id).compare(nicknameOrEmail, Qt::CaseInsensitive) == 0
            || (!email.isEmpty() && email.compare(nicknameOrEmail, Qt::CaseInsensitive) == 0))
            return id;
    }
    return {};
}

bool FriendsModel::areFriends(const QString &one, const QString &other) const
{
    return m_friends.value(one).contains(other);
}

bool FriendsModel::hasRequest(const QString &from, const QString &to) const
{
    return m_requests.value(from).contains(to);
}

bool FriendsModel::isBlocking(const QString &by, const QString &user) const
{
    return m_blocked.value(by).contains(user);
}

// A token from "set_token" wins over the one in the profile; setting an empty one falls back to
// the profile's.
QString FriendsModel::token(const QString &playerId) const
{
    const QString set = m_tokens.value(playerId);
    return set.isEmpty() ? m_accounts.profile(playerId).value(QStringLiteral("token")).toString() : set;
}

// The nickname stands in when the profile is missing or has no display name.
QString FriendsModel::displayName(const QString &playerId) const
{
    const QString name = m_accounts.profile(playerId).value(QStringLiteral("displayName")).toString();
    return name.isEmpty() ? m_accounts.nickname(playerId) : name;
}

QJsonObject FriendsModel::record(const QString &playerId) const
{
    const QString imageUrl = m_accounts.profile(playerId).value(QStringLiteral("imageUrl")).toString();
    return {{QStringLiteral("playerId"), playerId},
            {QStringLiteral("displayName"), displayName(playerId)},
            {QStringLiteral("nickname"), m_accounts.nickname(playerId)},
            {QStringLiteral("imageUrl"), imageUrl.isEmpty() ? blankImageUrl : imageUrl}};
}

QJsonObject FriendsModel::listsOf(const QString &playerId) const
{
    const auto recordsOf = [this](const QSet<QString> &ids) {
        QJsonObject records;
        for (const QString &id : ids)
            records.insert(id, record(id));
        return records;
    };
    // Requests are stored by sender, so the received ones are found by scanning all senders. If A
    // has asked B, the sets hold B under A: B's "fri" then shows A, and A's "frs" shows B.
    QSet<QString> received;
    for (auto it = m_requests.cbegin(); it != m_requests.cend(); ++it) {
        if (it.value().contains(playerId))
            received.insert(it.key());
    }
    return {{QStringLiteral("f"), recordsOf(m_friends.value(playerId))},
            {QStringLiteral("fri"), recordsOf(received)},
            {QStringLiteral("frs"), recordsOf(m_requests.value(playerId))},
            {QStringLiteral("bl"), recordsOf(m_blocked.value(playerId))}};
}

// Without a push function or a token for the player the message is dropped silently; the change
// that caused it stands.
void FriendsModel::push(const QString &to, const QJsonObject &payload) const
{
    const QString deviceToken = token(to);
    if (m_push && !deviceToken.isEmpty())
        m_push(deviceToken, payload);
}

bool FriendsModel::writeMail(const QHash<QString, QString> &parameters)
{
    // No outbox folder means no mail, which "sendmail_VQ" reports as NOK.
    if (m_outbox.isEmpty() || !QDir().mkpath(m_outbox))
        return false;
    const QString fromName = headerValue(parameters.value(QStringLiteral("fromName")));
    const QString fromEmail = headerValue(parameters.value(QStringLiteral("fromEmail")));
    const QString toName = headerValue(parameters.value(QStringLiteral("toName")));
    // Header lines end in CRLF and the empty line after the encoding starts the text. Values
    // placed in headers have passed through headerValue, which keeps them from adding lines or
    // ending the headers early.
    const QString message
        = QStringLiteral("From: \"%1\" <%2>\r\n").arg(fromName, fromEmail)
        + QStringLiteral("To: %1\r\n").arg(headerValue(parameters.value(QStringLiteral("toEmails"))))
        + QStringLiteral("Subject: %1 invites you to Vesk Varnoquill\r\n").arg(fromName)
        + QStringLiteral("Date: %1\r\n").arg(QDateTime::currentDateTimeUtc().toString(Qt::RFC2822Date))
        + QStringLiteral("Message-ID: <%1@standin.invalid>\r\n").arg(QUuid::createUuid().toString(QUuid::WithoutBraces))
        + QStringLiteral("MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
                         "Content-Transfer-Encoding: 8bit\r\n\r\n")
        + QStringLiteral("Hi %1,\r\n\r\n%2 would like you to join their Vesk Friends list. "
                         "Install Vesk Varnoquill to play together.\r\n")
              .arg(toName, fromName);
    // The counter rises before the file is opened, so a failed mail uses up its number too.
    QSaveFile file(QDir(m_outbox).filePath(QStringLiteral("%1.eml").arg(++m_mailCount)));
    // QSaveFile puts the file under its final name only on commit, so whoever watches the outbox
    // does not find a half-written mail. A failure at any of the three steps makes the result
    // false.
    return file.open(QIODevice::WriteOnly) && file.write(message.toUtf8()) >= 0 && file.commit();
}

} // namespace vq::standin
