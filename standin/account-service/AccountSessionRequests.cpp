/*
 * Adds the sign-in requests to an account service and holds the accounts behind them in memory,
 * keyed by player id. The constructor registers lambdas that read and change these tables, and the
 * setters let tests fill the same tables directly. The lambdas capture this object and nothing
 * here unregisters them, so it must outlive the service's last request.
 */
#include "standin/account-service/AccountSessionRequests.h"

#include "standin/account-service/AccountService.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace vq::standin {

namespace {

QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// "ab" is too short and "Bob" has a capital, so both fail.
bool isValidNickname(const QString &nickname)
{
    static const QRegularExpression allowed(QStringLiteral("^[a-z0-9_]{3,16}$"));
    return allowed.match(nickname).hasMatch();
}

} // namespace

AccountSessionRequests::AccountSessionRequests(AccountService &service)
{
    const auto playerOf = [](const AccountService::Call &call) {
        return call.parameters.value(QStringLiteral("playerId"));
    };
    // Replaces the whole profile, so a parameter absent from the latest request is stored as empty
    // text, not kept from before.
    const auto rememberProfile = [this, playerOf](const AccountService::Call &call) {
        QJsonObject profile;
        for (const char *key : {"displayName", "imageUrl", "email", "token"})
            profile.insert(QLatin1String(key), call.parameters.value(QLatin1String(key)));
        m_profiles.insert(playerOf(call), profile);
    };

    // Storing the profile first makes the player known to players() even without a nickname; the
    // answer's data is then empty.
    service.addHandler(QStringLiteral("get_nick"), [this, playerOf, rememberProfile](const auto &call) {
        rememberProfile(call);
        return Answer::ok(m_nicknames.value(playerOf(call)));
    });
    service.addHandler(QStringLiteral("set_nick"), [this, playerOf, rememberProfile](const auto &call) {
        rememberProfile(call);
        const QString playerId = playerOf(call);
        const QString wanted = call.parameters.value(QStringLiteral("nickname"));
        // A reverse lookup that gives an empty id when nobody holds the nickname. A player may set
        // their own again; an invalid nickname or a missing player id gets the same "TAKEN" as a
        // nickname held by another.
        const QString holder = m_nicknames.key(wanted);
        if (playerId.isEmpty() || !isValidNickname(wanted) || (!holder.isEmpty() && holder != playerId))
            return Answer::ok(QStringLiteral("TAKEN"));
        m_nicknames.insert(playerId, wanted);
        return Answer::ok(QStringLiteral("OK"));
    });
    service.addHandler(QStringLiteral("get_directIP"), [this, playerOf](const auto &call) {
        const auto found = m_directAddresses.constFind(playerOf(call));
        // An unknown address is an OK answer with empty data, not a NOK.
        if (found == m_directAddresses.constEnd())
            return Answer::ok(QString());
        return Answer::ok(jsonText({{QStringLiteral("ip"), found->ip}, {QStringLiteral("port"), found->port}}));
    });
    service.addHandler(QStringLiteral("get_friends"), [this, playerOf](const auto &call) {
        // A player without lists still gets all four keys, each with an empty object.
        const QJsonObject none{{QStringLiteral("f"), QJsonObject{}}, {QStringLiteral("fri"), QJsonObject{}},
                               {QStringLiteral("frs"), QJsonObject{}}, {QStringLiteral("bl"), QJsonObject{}}};
        return Answer::ok(jsonText(m_friends.value(playerOf(call), none)));
    });
    service.addHandler(QStringLiteral("signOut"), [this, playerOf](const auto &call) {
        // Appended per request, so a player who signs out twice is listed twice.
        m_signedOut.append(playerOf(call));
        return Answer::ok(QString());
    });
}

// Bypasses the checks of "set_nick": the caller keeps nicknames valid and unique.
void AccountSessionRequests::setNickname(const QString &playerId, const QString &nickname)
{
    m_nicknames.insert(playerId, nickname);
}

void AccountSessionRequests::setDirectAddress(const QString &playerId, const QString &ip, int port)
{
    m_directAddresses.insert(playerId, DirectAddress{ip, port});
}

void AccountSessionRequests::setFriends(const QString &playerId, const QJsonObject &lists)
{
    m_friends.insert(playerId, lists);
}

QStringList AccountSessionRequests::players() const
{
    // Nicknamed accounts come first, then those with only a profile, so no id appears twice.
    QStringList ids = m_nicknames.keys();
    for (const QString &id : m_profiles.keys()) {
        if (!m_nicknames.contains(id))
            ids.append(id);
    }
    return ids;
}

QJsonObject AccountSessionRequests::friendRecord(const QString &playerId, const QString &nickname)
{
    return {{QStringLiteral("playerId"), playerId},
            {QStringLiteral("displayName"), nickname},
            {QStringLiteral("nickname"), nickname},
            {QStringLiteral("imageUrl"), QStringLiteral("img/blankgplus.png")}};
}

} // namespace vq::standin
