#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace vq::standin {

class AccountService;

// The account server's side of signing in: "get_nick", "set_nick", "get_directIP",
// "get_friends" and "signOut", added to the stand-in account service's table. Nicknames are
// unique across accounts; each account may have a direct address and friends lists that tests
// fill in.
class AccountSessionRequests
{
public:
    explicit AccountSessionRequests(AccountService &service);

    void setNickname(const QString &playerId, const QString &nickname);
    QString nickname(const QString &playerId) const { return m_nicknames.value(playerId); }
    void setDirectAddress(const QString &playerId, const QString &ip, int port);
    // "f", "fri", "frs" and "bl", each a player id → FriendRecord.
    void setFriends(const QString &playerId, const QJsonObject &lists);
    // A friend record as the service sends it.
    static QJsonObject friendRecord(const QString &playerId, const QString &nickname);

    // The profile that the last "get_nick" or "set_nick" of the account carried.
    QJsonObject profile(const QString &playerId) const { return m_profiles.value(playerId); }
    // Every account with a nickname or a profile.
    QStringList players() const;
    const QStringList &signedOutPlayers() const { return m_signedOut; }

private:
    struct DirectAddress
    {
        QString ip;
        int port = 0;
    };

    QHash<QString, QString> m_nicknames;
    QHash<QString, DirectAddress> m_directAddresses;
    QHash<QString, QJsonObject> m_friends;
    QHash<QString, QJsonObject> m_profiles;
    QStringList m_signedOut;
};

} // namespace vq::standin
