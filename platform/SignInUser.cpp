/*
 * Builds the picture address for a requested size, replacing any earlier sz item so that the query
 * holds just one.
 */
#include "platform/SignInUser.h"

#include <QUrlQuery>

namespace vq::platform {

QUrl SignInUser::imageUrl(int dimension) const
{
    if (!hasImage())
        return {};
    QUrl sized = pictureUrl;
    QUrlQuery query(sized);
    query.removeAllQueryItems(QStringLiteral("sz"));
    query.addQueryItem(QStringLiteral("sz"), QString::number(dimension));
    sized.setQuery(query);
    return sized;
}

} // namespace vq::platform
