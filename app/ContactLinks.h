#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace vq::app {

// The maker's contact addresses behind the "Contact Us!" alert.
class ContactLinks
{
public:
    using UrlOpener = std::function<bool(const QUrl &url)>;

    ContactLinks(QString twitterPageUrl, QString facebookPageUrl, QString supportEmailAddress);

    // Tests put their own opener in place of the desktop's.
    void setUrlOpener(UrlOpener opener);

    void openTwitterPage() const;
    void openFacebookPage() const;
    void openSupportMail() const;

    // A new mail to the support address, subject "Vesk Varnoquill Support (<version>)".
    static QUrl supportMailUrl(const QString &address, const QString &shortVersion);

private:
    QString m_twitterPageUrl;
    QString m_facebookPageUrl;
    QString m_supportEmailAddress;
    UrlOpener m_open;
};

} // namespace vq::app
