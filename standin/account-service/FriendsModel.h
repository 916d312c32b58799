#pragma once

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <functional>

namespace vq::standin {

class AccountService;
class AccountSessionRequests;

// The account server's friends across accounts: friendships, pending requests and blocks, the
// friends requests of the app ("get_friends", "add_friend", "add_blocked", "remove_friend",
// "remove_frs", "remove_blocked", "accept_fr", "decline_fr", "add_friend_by_id",
// "sendmail_VQ", "set_token") and the pushes a friend event sends to the other account. Accounts
// are those the sign-in requests know (nickname, profile); a second account acts through the
// same operations as the requests, from a test or the program's command input.
class FriendsModel
{
public:
    // A payload for the device of that token.
    using PushSink = std::function<void(const QString &token, const QJsonObject &payload)>;

    FriendsModel(AccountService &service, const AccountSessionRequests &accounts);

    void setPushSink(PushSink sink) { m_push = std::move(sink); }
    // Each "sendmail_VQ" is written there as one RFC 5322 message file ("<n>.eml").
    void setOutbox(const QString &folder) { m_outbox = folder; }

    // The statuses of "add_friend" and "add_friend_by_id": ok, self, blocked, existingRequest,
    // alreadyFriend, or "notFound".
    QString sendRequest(const QString &from, const QString &to);
    void accept(const QString &by, const QString &requester);
    void decline(const QString &by, const QString &requester);
    // "ok", or "blocked" when the user is blocked already.
    QString block(const QString &by, const QString &user);
    void sendDirectMessage(const QString &from, const QString &to, const QString &title,
                           const QString &message);

    // The account of that nickname or profile e-mail address (letter case ignored); empty when none.
    QString findAccount(const QString &nicknameOrEmail) const;
    bool areFriends(const QString &one, const QString &other) const;
    bool hasRequest(const QString &from, const QString &to) const;
    bool isBlocking(const QString &by, const QString &user) const;
    QString token(const QString &playerId) const;

private:
    QJsonObject record(const QString &playerId) const;
    QJsonObject listsOf(const QString &playerId) const;
    QString displayName(const QString &playerId) const;
    void push(const QString &to, const QJsonObject &payload) const;
    bool writeMail(const QHash<QString, QString> &parameters);

    const AccountSessionRequests &m_accounts;
    QHash<QString, QSet<QString>> m_friends;   // both ways
    QHash<QString, QSet<QString>> m_requests;  // requester → the accounts asked
    QHash<QString, QSet<QString>> m_blocked;   // blocker → the blocked
    QHash<QString, QString> m_tokens;
    PushSink m_push;
    QString m_outbox;
    int m_mailCount = 0;
};

} // namespace vq::standin
