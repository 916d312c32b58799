#pragma once

#include <QString>
#include <QUrl>

namespace vq::platform {

// The account the sign-in client signed in, as the provider's user info describes it.
struct SignInUser
{
    QString userId;
    QString name;  // empty when the provider gives none
    QString email; // empty when the provider gives none
    QUrl pictureUrl; // empty when the account has no profile picture

    bool hasImage() const { return !pictureUrl.isEmpty(); }
    // The profile picture scaled by the provider to a square of the given side in pixels.
    QUrl imageUrl(int dimension) const;
};

} // namespace vq::platform
