#pragma once

#include "platform/VCardContacts.h"

#include <QJsonObject>
#include <QList>

namespace vq::platform {
class ContactPicker;
}

namespace vq::config {

// Writes the contacts picked for IP hosting into the configuration: one item
// "<full name> <<address>>" per distinct lower-case address ("_hostedFriends_ip", joined by
// ","), the picked addresses ("_hostedFriends_ip_selected", replaced whole) and the number of
// picked contacts ("_hostedFriends_ip_count").
void storeEmailInvitations(const QList<platform::Contact> &chosen, QJsonObject &configuration);

// The picker's step after the address book has loaded: it lists the contacts without
// duplicates and marks each one with an address picked before.
void preselectHostedFriendContacts(platform::ContactPicker &picker,
                                   const QList<platform::Contact> &loaded,
                                   const QJsonObject &configuration);

} // namespace vq::config
