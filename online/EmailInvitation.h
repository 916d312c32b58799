#pragma once

#include "online/FriendRecords.h"

#include <QObject>

#include <chrono>

class QNetworkAccessManager;

namespace vq::online {

class FriendsHost;

// Invites a provider contact by e-mail: reads the contact's addresses from the people service,
// asks the account service to send the mail and tells the owner how it went. It runs apart from
// the friends screen, so closing the screen does not end it; it goes once it has reported.
class EmailInvitation : public QObject
{
    Q_OBJECT
public:
    static constexpr int peopleTimeoutMs = 10'000;

    // Starts an invitation that lives under `owner` until it has reported its outcome. The
    // account service answers some mails with nothing: those count as not sent after
    // `answerTimeout`.
    static void start(FriendsHost &host, const FriendRecord &contact, QObject *owner,
                      std::chrono::milliseconds answerTimeout);

private:
    EmailInvitation(FriendsHost &host, FriendRecord contact, std::chrono::milliseconds answerTimeout,
                    QObject *owner);

    void requestAddresses();
    void sendMail(const QString &toEmails);
    void reportNotSent();
    void report(const QString &title, const QString &message);

    FriendsHost &m_host;
    const FriendRecord m_contact;
    const std::chrono::milliseconds m_answerTimeout;
    QNetworkAccessManager *m_network;
};

} // namespace vq::online
