/*
 * Carries one invitation through two asynchronous steps: a web request for the contact's
 * addresses, then a server request that has the mail sent to them. Failure at either step, a
 * timeout and success all end in report, which shows the alert and schedules the object's
 * deletion. The host is held by reference and must outlive the invitation.
 */
#include "online/EmailInvitation.h"

#include "online/FriendsHost.h"
#include "platform/AnswerWait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

namespace vq::online {

// Nobody gets a pointer to the new object: it deletes itself after reporting, or goes with the
// owner if that is destroyed first. The contact is copied, so the caller's record need not last.
void EmailInvitation::start(FriendsHost &host, const FriendRecord &contact, QObject *owner,
                            std::chrono::milliseconds answerTimeout)
{
    (new EmailInvitation(host, contact, answerTimeout, owner))->requestAddresses();
}

EmailInvitation::EmailInvitation(FriendsHost &host, FriendRecord contact, std::chrono::milliseconds answerTimeout,
                                 QObject *owner)
    : QObject(owner),
      m_host(host),
      m_contact(std::move(contact)),
      m_answerTimeout(answerTimeout),
      m_network(new QNetworkAccessManager(this))
{
    // Replies are deleted by the manager after they finish, which is why the handler below never
    // does so.
    m_network->setAutoDeleteReplies(true);
    // A stalled transfer is aborted and finishes with an error, so it reaches the same alert as a
    // refused one.
    m_network->setTransferTimeout(peopleTimeoutMs);
}

void EmailInvitation::requestAddresses()
{
    QUrl url(QStringLiteral("https://") + m_host.peopleServiceHost());
    // The contact's id comes from outside: it stays one path segment.
    url.setPath(QStringLiteral("/v1/people/") + QString::fromLatin1(QUrl::toPercentEncoding(playerIdOf(m_contact))),
                QUrl::StrictMode);
    url.setQuery(QUrlQuery{{QStringLiteral("access_token"), m_host.accessToken()}});
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/5.0"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Stays unset both when the transfer fails and when the reply yields no address, so one
        // alert covers both.
        std::optional<QString> addresses;
        if (reply->error() == QNetworkReply::NoError)
            addresses = invitationAddresses(displayNameOf(m_contact), reply->readAll());
        if (!addresses) {
            report(QStringLiteral("Error"),
                   QStringLiteral("Sorry, contact information for user '%1' could not be retrieved so an invite "
                                  "coult not be sent. This usually means the user has restricted access to "
                                  "contact details for privacy reasons.")
                       .arg(displayNameOf(m_contact)));
            return;
        }
        sendMail(*addresses);
    });
}

void EmailInvitation::sendMail(const QString &toEmails)
{
    // The wait is made before the request because its wrapper around the handler is what the
    // request takes as completion.
    auto *wait = new platform::AnswerWait(m_answerTimeout, [this] { reportNotSent(); }, this);
    m_host.sendServerRequest(
        QStringLiteral("sendmail_VQ"),
        QVariantMap{{QStringLiteral("playerId"), m_host.signedInUserId()},
                    {QStringLiteral("fromName"), m_host.profileName()},
                    {QStringLiteral("toName"), displayNameOf(m_contact)},
                    {QStringLiteral("fromEmail"), m_host.profileEmail()},
                    {QStringLiteral("toEmails"), toEmails}},
        wait->answer([this](const QString &, const QByteArray &, const std::optional<store::ApiError> &error) {
            if (error) {
                reportNotSent();
                return;
            }
            report(QStringLiteral("Request Sent"),
                   QStringLiteral("'%1' does not currently have Vesk Varnoquill installed so was sent an "
                                  "email to download it and join you!")
                       .arg(displayNameOf(m_contact)));
        }));
}

void EmailInvitation::reportNotSent()
{
    report(QStringLiteral("Error"),
           QStringLiteral("Sorry, invite could not be sent at this time.  Please try again later."));
}

// Deletion is deferred because callers are still running inside handlers that captured this
// object; the network manager, as a child, goes with it.
void EmailInvitation::report(const QString &title, const QString &message)
{
    m_host.showAlert(title, message);
    deleteLater();
}

} // namespace vq::online
