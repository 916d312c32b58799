/*
 * Opens the contact pages and a prefilled support mail by handing a URL to one replaceable
 * function, at first platform::Application::openUrl.
 */
#include "app/ContactLinks.h"

#include "app/AppInfo.h"
#include "platform/Application.h"

#include <QUrlQuery>

namespace vq::app {

ContactLinks::ContactLinks(QString twitterPageUrl, QString facebookPageUrl,
                           QString supportEmailAddress)
    : m_twitterPageUrl(std::move(twitterPageUrl)),
      m_facebookPageUrl(std::move(facebookPageUrl)),
      m_supportEmailAddress(std::move(supportEmailAddress)),
      m_open(&platform::Application::openUrl)
{
}

void ContactLinks::setUrlOpener(UrlOpener opener)
{
    // Replaces the opener for all three links; an empty function would make the next open throw
    // std::bad_function_call.
    m_open = std::move(opener);
}

void ContactLinks::openTwitterPage() const
{
    m_open(QUrl(m_twitterPageUrl));
}

void ContactLinks::openFacebookPage() const
{
    m_open(QUrl(m_facebookPageUrl));
}

void ContactLinks::openSupportMail() const
{
    m_open(supportMailUrl(m_supportEmailAddress, QString::fromLatin1(appShortVersion)));
}

QUrl ContactLinks::supportMailUrl(const QString &address, const QString &shortVersion)
{
    QUrl mail(QStringLiteral("mailto:") + address);
    QUrlQuery query;
    // QUrlQuery keeps the subject apart from the address, so the spaces in it are percent-encoded
    // when the mail URL is written out.
    query.addQueryItem(QStringLiteral("subject"),
                       QStringLiteral("Vesk Varnoquill Support (%1)").arg(shortVersion));
    mail.setQuery(query);
    return mail;
}

} // namespace vq::app
