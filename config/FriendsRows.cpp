/*
 * Words the two friends rows from a count, with one shared helper choosing between hint and
 * sentence.
 */
#include "config/FriendsRows.h"

namespace vq::config {

namespace {

// Zero gives the hint. Otherwise only 1 goes without the plural: "1 friend invited. (Tap to
// edit)", but "3 friends invited. (Tap to edit)".
FriendsRowText counted(qsizetype count, const QString &hint, const char *noun, const char *verb)
{
    if (count == 0)
        return {hint, true};
    return {QStringLiteral("%1 %2%3 %4. (Tap to edit)")
                .arg(count)
                .arg(QLatin1String(noun), count == 1 ? QString() : QStringLiteral("s"),
                     QLatin1String(verb)),
            false};
}

} // namespace

FriendsRowText onlineFriendsRowText(bool isPrivate, qsizetype count)
{
    return isPrivate ? counted(count, QStringLiteral("Tap here to add allowed friends."), "friend", "allowed")
                     : counted(count, QStringLiteral("Tap here to invite friends."), "friend", "invited");
}

FriendsRowText emailFriendsRowText(qsizetype count)
{
    return counted(count, QStringLiteral("Tap here to invite friends (Email)."), "friend", "invited");
}

} // namespace vq::config
