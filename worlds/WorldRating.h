#pragma once

#include <QJsonObject>
#include <QString>

namespace vq::worlds {

// A downloaded world's "data/config" holds this user's rating; -1 means not rated yet.
namespace worldRating {

inline constexpr double notRated = -1;

// The whole-star rating sent to the account server: halves round away from zero.
int rounded(double rating);

// The stored rating's text: "%f", six decimals ("4.000000").
QString storedText(double rating);

// Writes the world's entry with its rating replaced into "tworlds/<filename>/data/config",
// atomically. False when the entry names no plain folder or the write fails.
bool saveRating(const QString &documentsPath, const QJsonObject &world, double rating);

} // namespace worldRating

// The answer to a download's challenge: the uppercase hexadecimal SHA-256 of the salt, the
// world id and the challenge, one after the other.
QString worldChallengeAnswer(const QString &salt, qint64 worldId, const QString &challenge);

} // namespace vq::worlds
