#pragma once

#include <QString>

namespace vq::config {

// The text of one of the editor's two friends rows, and whether it reads as a hint (light
// grey) rather than a count (dark grey).
struct FriendsRowText
{
    QString text;
    bool isHint = false;

    friend bool operator==(const FriendsRowText &, const FriendsRowText &) = default;
};

inline const QString signInToHostText = QStringLiteral("(Please Sign In to host online)");

// The online friends row for n hosted friends.
FriendsRowText onlineFriendsRowText(bool isPrivate, qsizetype count);
// The e-mail invitation row for n invited contacts.
FriendsRowText emailFriendsRowText(qsizetype count);

} // namespace vq::config
