#pragma once

#include <QHash>
#include <QHttpServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QHttpServerRequest;
class QHttpServerResponse;
class QSslCertificate;
class QSslKey;
class QUrlQuery;

namespace vq::standin {

// Stands in for the sign-in provider: the OAuth 2.0 authorization endpoint with its consent
// page (PKCE S256 required), the token endpoint, user info, profile pictures, and the people
// service's visible contacts and e-mail addresses. Serves HTTPS on loopback.
class SignInService : public QObject
{
    Q_OBJECT
public:
    struct Account
    {
        QString userId;
        QString name;
        QString email;
        bool hasPicture = true;
    };
    struct Contact
    {
        QString id;
        QString displayName;
        QString imageUrl; // empty: the contact has no picture
    };

    explicit SignInService(QString clientId, QObject *parent = nullptr);
    ~SignInService() override;

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port, 0 on failure.
    quint16 listenTls(const QSslCertificate &certificate, const QSslKey &key, quint16 port = 0);
    // "127.0.0.1:port": the value of the app's accounts, contacts and people host settings.
    QString host() const;

    void addAccount(const Account &account);
    void setVisibleContacts(const QString &userId, const QList<Contact> &contacts);
    void setEmailAddresses(const QString &personId, const QStringList &addresses);

    // Test mode: the authorization endpoint approves at once for this account instead of
    // showing the consent page. An empty id shows the page again.
    void setAutoApproveAccount(const QString &userId) { m_autoApproveUserId = userId; }
    // The provider withdraws every authorization it gave: refresh and access tokens stop working.
    void revokeAllAuthorizations();
    // Test hook: runs as each visible-contacts request arrives, before it is answered.
    void setContactsRequestObserver(std::function<void()> observer) { m_contactsRequestObserver = std::move(observer); }

private:
    struct PendingAuthorization
    {
        QString redirectUri;
        QString state;
        QString codeChallenge;
    };
    struct IssuedCode
    {
        QString userId;
        QString redirectUri;
        QString codeChallenge;
    };

    void addRoutes();
    QHttpServerResponse authorize(const QHttpServerRequest &request);
    QHttpServerResponse approve(const QHttpServerRequest &request);
    QHttpServerResponse token(const QHttpServerRequest &request);
    QHttpServerResponse exchangeCode(const QUrlQuery &form);
    QHttpServerResponse refresh(const QUrlQuery &form);
    QHttpServerResponse userInfo(const QHttpServerRequest &request) const;
    QHttpServerResponse picture(const QString &userId, const QHttpServerRequest &request) const;
    QHttpServerResponse visibleContacts(const QHttpServerRequest &request) const;
    QHttpServerResponse person(const QString &personId, const QHttpServerRequest &request) const;

    QHttpServerResponse consentPage(const QString &requestId) const;
    QHttpServerResponse redirectWithCode(const PendingAuthorization &pending, const QString &userId);
    QHttpServerResponse tokenReply(const QString &userId, bool withRefreshToken);
    QString userOfAccessToken(const QString &accessToken) const;

    QString m_clientId;
    QHttpServer m_http;
    quint16 m_port = 0;
    QString m_autoApproveUserId;
    QList<Account> m_accounts;
    QHash<QString, QList<Contact>> m_visibleContacts;
    QHash<QString, QStringList> m_emailAddresses;
    QHash<QString, PendingAuthorization> m_pending;
    QHash<QString, IssuedCode> m_codes;
    QHash<QString, QString> m_accessTokens;  // token → user id
    QHash<QString, QString> m_refreshTokens; // token → user id
    std::function<void()> m_contactsRequestObserver;
};

} // namespace vq::standin
