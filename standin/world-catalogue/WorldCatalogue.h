#pragma once

#include "standin/account-service/AccountService.h"
#include "standin/world-catalogue/SampleWorlds.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace vq::standin {

// The account server's world catalogue: "get_worlds", "get_image", "set_rating",
// "get_world_request1" and "get_world_request2", added to the stand-in account service's table.
// Each world's files come from a folder made beforehand (writeSampleWorldFolder); the archive
// is put together when asked for, with the account's own "data/config".
class WorldCatalogue
{
public:
    // What the next "get_world_request2" does wrong, for the tests.
    enum class ArchiveFault {
        None,
        WithoutLength,  // the archive without a Content-Length
        CutShort,       // announces the whole archive, sends half and closes
        EntryOutside,   // one more entry that climbs out of the world's folder
        SymbolicLink,   // one more entry that is a link
        WrongTopFolder, // the world under another top-level folder
        Oversized,      // one more entry of 64 MiB of zeros
    };

    static constexpr qint64 oversizedEntryBytes = qint64(64) << 20;

    // Serves the sample worlds from `worldsFolder/<filename>`.
    WorldCatalogue(AccountService &service, QString challengeSalt, const QString &worldsFolder);

    // Lists one more world, its files in `folder`.
    void addWorld(const SampleWorld &world, const QString &folder);
    // The catalogue's version of a world from now on.
    void setVersion(int id, int version);
    // The worlds an account owns; every account owns worlds 12, 21 and 5 until told otherwise.
    void setOwnedWorlds(const QString &playerId, const QList<int> &ids);

    void setRefuseChallenges(bool refuse) { m_refuseChallenges = refuse; }
    // The next challenge reply names this folder instead of the world's.
    void setNextFilename(const QString &filename) { m_nextFilename = filename; }
    void setNextArchiveFault(ArchiveFault fault) { m_nextFault = fault; }

    // The catalogue entry as "get_worlds" lists it, the account ratings averaged in.
    std::optional<QJsonObject> entry(int id) const;
    // The rating the account gave the world, if any.
    std::optional<int> rating(const QString &playerId, int id) const;
    // Archives handed out in full.
    int archivesServed() const { return m_archivesServed; }

    // The answer the second request must carry: uppercase hex SHA-256 of salt, id and challenge.
    static QString expectedAnswer(const QString &salt, int id, const QString &challenge);

private:
    struct Listed
    {
        SampleWorld world;
        QString folder;
    };

    const Listed *find(int id) const;
    QJsonArray ownedEntries(const QString &playerId) const;
    Answer worlds(const AccountService::Call &call) const;
    Answer image(const AccountService::Call &call) const;
    Answer setRating(const AccountService::Call &call);
    Answer challenge(const AccountService::Call &call);
    Answer archive(const AccountService::Call &call);
    QByteArray archiveBytes(const Listed &listed, const QString &playerId, ArchiveFault fault);

    QString m_challengeSalt;
    QList<Listed> m_worlds;
    QHash<QString, QList<int>> m_owned;
    QMap<std::pair<QString, int>, int> m_ratings;
    QMap<std::pair<QString, int>, QString> m_challenges;
    QHash<QString, QByteArray> m_archiveCache;
    bool m_refuseChallenges = false;
    QString m_nextFilename;
    ArchiveFault m_nextFault = ArchiveFault::None;
    int m_archivesServed = 0;
};

} // namespace vq::standin
