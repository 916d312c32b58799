/*
 * Carries picked contacts into the configuration's IP hosting keys and marks them again when the
 * picker is next filled. The two functions meet in the object of lower-case addresses: one writes
 * it, the other looks addresses up in it, so both must fold case alike.
 */
#include "config/EmailInvitations.h"

#include "config/ConfigurationRecord.h"
#include "platform/ContactPicker.h"

#include <QStringList>

#include <algorithm>

namespace vq::config {

void storeEmailInvitations(const QList<platform::Contact> &chosen, QJsonObject &configuration)
{
    QStringList items;
    QJsonObject addresses;
    for (const platform::Contact &contact : chosen) {
        for (const QString &address : contact.emailAddresses) {
            const QString lowerCase = address.toLower();
            // An address shared by two contacts is listed once, under the first one's name, though
            // the count includes both contacts.
            if (addresses.contains(lowerCase))
                continue;
            items.append(QStringLiteral("%1 <%2>").arg(contact.fullName, lowerCase));
            addresses.insert(lowerCase, 1);
        }
    }
    configuration.insert(configKeys::hostedFriendsIpSelected, addresses);
    configuration.insert(configKeys::hostedFriendsIpCount, chosen.size());
    configuration.insert(configKeys::hostedFriendsIp, items.join(QLatin1Char(',')));
}

void preselectHostedFriendContacts(platform::ContactPicker &picker,
                                   const QList<platform::Contact> &loaded,
                                   const QJsonObject &configuration)
{
    QList<platform::Contact> distinct;
    for (const platform::Contact &contact : loaded) {
        if (!distinct.contains(contact))
            distinct.append(contact);
    }
    // The list goes in first because setChosen below takes positions in this list without
    // duplicates, not in the loaded one.
    picker.setContacts(distinct);
    const QJsonObject selected = configuration.value(configKeys::hostedFriendsIpSelected).toObject();
    for (qsizetype i = 0; i < distinct.size(); ++i) {
        const QStringList &addresses = distinct.at(i).emailAddresses;
        picker.setChosen(i, std::any_of(addresses.cbegin(), addresses.cend(), [&](const QString &a) {
                             return selected.contains(a.toLower());
                         }));
    }
}

} // namespace vq::config
