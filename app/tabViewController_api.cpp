// The account API client of the central controller.
#include "app/tabViewController.h"

#include "app/AppInfo.h"
#include "store/AccountApiClient.h"

#include <QSysInfo>

namespace vq::app {

// Creates the client on the first call and returns the same one afterwards. The controller owns
// it, so callers may keep the reference no longer than the controller lives.
store::AccountApiClient &tabViewController::accountApi()
{
    if (!m_accountApi) {
        m_accountApi = std::make_unique<store::AccountApiClient>(
            store::AccountApiSettings::fromMakerSettings(m_settings),
            store::ApiClientIdentity{QSysInfo::machineHostName(),
                                     QString::fromLatin1(appBundleIdentifier),
                                     QString::fromLatin1(appShortVersion)});
        // Connected inside the creation branch so that it happens once; connecting on each call
        // would raise several alerts for one sign-out.
        connect(m_accountApi.get(), &store::AccountApiClient::signedOutElsewhere, this,
                &tabViewController::showSignedOutAlert);
    }
    return *m_accountApi;
}

void tabViewController::sendServerRequest(const QString &name,
                                          store::AccountApiClient::Parameters parameters,
                                          store::AccountApiClient::Completion completion)
{
    accountApi().sendServerRequest(name, std::move(parameters), std::move(completion));
}

void tabViewController::showSignedOutAlert(const QString &location)
{
    // Its button ends the app.
    auto *alert = new platform::Alert(store::SignedOutAlert::title(),
                                      store::SignedOutAlert::message(location), this,
                                      QStringLiteral("OK"));
    // The tag goes on before the alert is presented, so that an answer passed to the dispatcher
    // already carries it.
    alert->setTag(alertTag::signedOut);
    alert->present();
}

} // namespace vq::app
