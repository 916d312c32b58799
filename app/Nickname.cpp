/*
 * Checks edits of the nickname field before they are applied, and the finished text for its
 * minimum length.
 */
#include "app/Nickname.h"

#include "platform/Alert.h"

#include <algorithm>

namespace vq::app::nickname {

namespace {

bool isAllowed(QChar character)
{
    const char16_t c = character.unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

} // namespace

bool acceptsChange(const platform::TextChange &change)
{
    const qsizetype currentLength = change.current.size();
    if (change.position < 0 || change.removedLength < 0
        || change.position + change.removedLength > currentLength)
        return false;
    // Counts the length after the edit: with 15 characters, replacing 2 by 3 gives 16 and passes,
    // by 4 gives 17 and fails.
    if (currentLength + change.replacement.size() - change.removedLength > maximumLength)
        return false;
    return std::all_of(change.replacement.begin(), change.replacement.end(), isAllowed);
}

bool isLongEnough(const QString &text)
{
    return text.size() > 2;
}

} // namespace vq::app::nickname
