#include "standin/world-catalogue/WorldCatalogue.h"

#include "standin/account-service/ZipWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>

namespace vq::standin {

namespace {

// Used for an account without an entry in m_owned.
const QList<int> defaultOwnedWorlds = {12, 21, 5};
constexpr int maximumRating = 5;

QString param(const AccountService::Call &call, const char *name)
{
    return call.parameters.value(QLatin1String(name));
}

// Gives nothing for a missing parameter as well as for text that is not a whole number, since
// toInt fails on both.
std::optional<int> intParam(const AccountService::Call &call, const char *name)
{
    bool ok = false;
    const int value = param(call, name).toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// What the real server sends when it will not hand out an archive: no length, no archive.
Answer refusal()
{
    Answer answer = Answer::raw(R"({"status":"NOK"})", "application/json");
    answer.withLength = false;
    return answer;
}

} // namespace

// The handlers capture `this`, so the catalogue must stay alive and at the same address for as
// long as the service may call them.
WorldCatalogue::WorldCatalogue(AccountService &service, QString challengeSalt,
                               const QString &worldsFolder)
    : m_challengeSalt(std::move(challengeSalt))
{
    for (const SampleWorld &world : sampleWorlds())
        addWorld(world, QDir(worldsFolder).filePath(world.filename()));
    service.addHandler(QStringLiteral("get_worlds"), [this](const auto &call) { return worlds(call); });
    service.addHandler(QStringLiteral("get_image"), [this](const auto &call) { return image(call); });
    service.addHandler(QStringLiteral("set_rating"),
                       [this](const auto &call) { return setRating(call); });
    service.addHandler(QStringLiteral("get_world_request1"),
                       [this](const auto &call) { return challenge(call); });
    service.addHandler(QStringLiteral("get_world_request2"),
                       [this](const auto &call) { return archive(call); });
}

void WorldCatalogue::addWorld(const SampleWorld &world, const QString &folder)
{
    // Ids are not checked for duplicates; find returns the first match. Appending may move the
    // list's elements, so pointers obtained from find must not be kept across this call.
    m_worlds.append({world, folder});
}

// The version is part of the config and so of the archive cache key, which means the next archive
// is built afresh. An unknown id changes nothing.
void WorldCatalogue::setVersion(int id, int version)
{
    for (Listed &listed : m_worlds) {
        if (listed.world.id == id)
            listed.world.version = version;
    }
}

// Replaces the account's whole list. An empty list means that it owns nothing, because the
// defaults apply only where no entry exists.
void WorldCatalogue::setOwnedWorlds(const QString &playerId, const QList<int> &ids)
{
    m_owned.insert(playerId, ids);
}

const WorldCatalogue::Listed *WorldCatalogue::find(int id) const
{
    for (const Listed &listed : m_worlds) {
        if (listed.world.id == id)
            return &listed;
    }
    return nullptr;
}

std::optional<QJsonObject> WorldCatalogue::entry(int id) const
{
    const Listed *listed = find(id);
    if (!listed)
        return std::nullopt;
    // The catalogue's own rating counts as one vote beside the accounts' ratings.
    double sum = listed->world.rating;
    int votes = 1;
    // The map is ordered by account first, so finding the ratings of one world takes a pass over
    // all of them.
    for (auto rated = m_ratings.cbegin(); rated != m_ratings.cend(); ++rated) {
        if (rated.key().second == id) {
            sum += rated.value();
            ++votes;
        }
    }
    return listed->world.entry(std::round(sum / votes * 10) / 10);
}

std::optional<int> WorldCatalogue::rating(const QString &playerId, int id) const
{
    const auto found = m_ratings.constFind({playerId, id});
    return found == m_ratings.cend() ? std::nullopt : std::optional(found.value());
}

// The three parts are joined without separators, and the id is written in decimal. Both sides must
// build exactly this text, and the uppercase matters because archive compares the strings
// case-sensitively.
QString WorldCatalogue::expectedAnswer(const QString &salt, int id, const QString &challenge)
{
    const QByteArray text = (salt + QString::number(id) + challenge).toUtf8();
    return QString::fromLatin1(
        QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().toUpper());
}

QJsonArray WorldCatalogue::ownedEntries(const QString &playerId) const
{
    QJsonArray owned;
    // Owned ids that the catalogue does not list are left out of the reply.
    for (int id : m_owned.value(playerId, defaultOwnedWorlds)) {
        if (const auto listed = entry(id))
            owned.append(*listed);
    }
    return owned;
}

Answer WorldCatalogue::worlds(const AccountService::Call &call) const
{
    QJsonArray all;
    // The id comes from m_worlds itself, so entry finds a world and the result can be
    // dereferenced.
    for (const Listed &listed : m_worlds)
        all.append(*entry(listed.world.id));
    return Answer::ok(json({{QStringLiteral("worlds"), all},
                            {QStringLiteral("ownedWorlds"), ownedEntries(param(call, "playerId"))}}));
}

Answer WorldCatalogue::image(const AccountService::Call &call) const
{
    const QString file = param(call, "file");
    const QString name = param(call, "image");
    for (const Listed &listed : m_worlds) {
        // Only the images a world lists, so no request reaches another file.
        if (listed.world.filename() != file || !listed.world.images.contains(name))
            continue;
        // If the file cannot be opened, the loop goes on and the request ends in the same refusal
        // as an unknown image.
        QFile image(QDir(listed.folder).filePath(QStringLiteral("data/") + name));
        if (image.open(QIODevice::ReadOnly))
            return Answer::image(image.readAll()); // the contract's content type for any image
    }
    return Answer::nok();
}

Answer WorldCatalogue::setRating(const AccountService::Call &call)
{
    const auto id = intParam(call, "id");
    const auto given = intParam(call, "rating");
    const QString playerId = param(call, "playerId");
    // The checks for missing values come first, since the later ones dereference `id` and `given`.
    // Ratings are whole numbers from 0 to 5.
    if (!id || !given || !find(*id) || playerId.isEmpty() || *given < 0 || *given > maximumRating)
        return Answer::nok();
    // insert replaces an earlier rating, so an account has one vote per world however often it
    // rates.
    m_ratings.insert({playerId, *id}, *given);
    return Answer::ok(QStringLiteral("OK"));
}

Answer WorldCatalogue::challenge(const AccountService::Call &call)
{
    const auto id = intParam(call, "id");
    const QString playerId = param(call, "playerId");
    const Listed *listed = id ? find(*id) : nullptr;
    if (m_refuseChallenges || !listed || playerId.isEmpty())
        return Answer::ok(QStringLiteral("NOK"));
    const QString challengeText =
        QString::number(QRandomGenerator::system()->generate64(), 16).toUpper();
    // A new challenge overwrites the pending one for the same account and world, so only the
    // latest can be answered.
    m_challenges.insert({playerId, *id}, challengeText);
    // std::exchange clears the replacement name as it is used, so it affects one reply. A request
    // refused above leaves it set for the next.
    const QString filename =
        m_nextFilename.isNull() ? listed->world.filename() : std::exchange(m_nextFilename, {});
    return Answer::ok(json({{QStringLiteral("challenge"), challengeText},
                            {QStringLiteral("filename"), filename}}));
}

Answer WorldCatalogue::archive(const AccountService::Call &call)
{
    const auto id = intParam(call, "id");
    const QString playerId = param(call, "playerId");
    const Listed *listed = id ? find(*id) : nullptr;
    // A challenge answers one request only.
    const QString challengeText = m_challenges.take({playerId, id.value_or(-1)});
    // The challenge has been taken by now, so a wrong response uses it up too and the client must
    // start again with "get_world_request1". `id` holds a value once `listed` is not null.
    if (!listed || challengeText.isEmpty()
        || param(call, "response") != expectedAnswer(m_challengeSalt, *id, challengeText))
        return refusal();

    // The fault is consumed only after a correct response; refused requests leave it waiting.
    const ArchiveFault fault = std::exchange(m_nextFault, ArchiveFault::None);
    const QByteArray bytes = archiveBytes(*listed, playerId, fault);
    if (bytes.isEmpty())
        return refusal();
    Answer answer = Answer::raw(bytes, "application/zip");
    answer.withLength = fault != ArchiveFault::WithoutLength;
    if (fault == ArchiveFault::CutShort)
        answer.delivery = Answer::Delivery::HalfThenClose;
    else
        ++m_archivesServed;
    return answer;
}

QByteArray WorldCatalogue::archiveBytes(const Listed &listed, const QString &playerId,
                                        ArchiveFault fault)
{
    // The archive's "data/config" is the account's: its own rating, or -1 for none yet.
    QJsonObject config = listed.world.entry(-1);
    // The account's rating replaces the -1 as text with six decimals: a rating of 4 becomes
    // "4.000000".
    if (const auto given = rating(playerId, listed.world.id))
        config.insert(QStringLiteral("rating"), QString::asprintf("%f", double(*given)));
    // The key holds whatever varies in the archive's config, plus the fault. Accounts with the
    // same rating for a world share one archive, and a new rating or version leads to a new one.
    // Changes to files in the world's folder are not part of the key, so an archive already cached
    // does not pick them up.
    const QString cacheKey = json(config) + QString::number(int(fault));
    if (const auto cached = m_archiveCache.constFind(cacheKey); cached != m_archiveCache.cend())
        return *cached;

    // The temporary folder vanishes when the method returns, so the finished archive is read into
    // memory before that.
    const QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("world.zip"));
    const QString top = (fault == ArchiveFault::WrongTopFolder ? QStringLiteral("Other World")
                                                               : listed.world.filename())
        + QLatin1Char('/');
    bool ok = false;
    {
        // The inner scope ends the writer's life before the file is opened for reading.
        ZipWriter zip(path);
        ok = zip.addFolder(listed.folder, top)
            && zip.addFile(top + QStringLiteral("data/config"), json(config).toUtf8());
        if (ok && fault == ArchiveFault::EntryOutside)
            ok = zip.addFile(top + QStringLiteral("../../outside.txt"), "escaped");
        if (ok && fault == ArchiveFault::SymbolicLink)
            ok = zip.addSymbolicLink(top + QStringLiteral("world/link"), QStringLiteral("/tmp"));
        if (ok && fault == ArchiveFault::Oversized)
            ok = zip.addFile(top + QStringLiteral("world/db/filler.ldb"),
                             QByteArray(oversizedEntryBytes, '\0'));
        // close stands first so that it also runs when an earlier step has failed.
        ok = zip.close() && ok;
    }
    QFile file(path);
    if (!ok || !file.open(QIODevice::ReadOnly))
        return {};
    // Only a complete archive is cached; a failed build returns empty bytes above and is tried
    // again on the next request.
    return m_archiveCache[cacheKey] = file.readAll();
}

} // namespace vq::standin
