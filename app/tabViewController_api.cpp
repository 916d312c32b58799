// The account API client of the central controller.
#include "app/tabViewController.h"

#include "app/AppInfo.h"
#include "store/AccountApiClient.h"

#include <QSysInfo>

namespace vq::app {

store::AccountApiClient &tabViewController::accountApi()
{
    if (!m_accountApi) {
        store::AccountApiSettings settings;
        settings.host = m_settings.apiHost();
        settings.keys = {m_settings.apiPathToken(), m_settings.apiSigningSalt()};
        settings.caCertificateFile = m_settings.apiCaCertificateFile();
        m_accountApi = std::make_unique<store::AccountApiClient>(
            settings,
            store::ApiClientIdentity{QSysInfo::machineHostName(), QString::fromLatin1(appBundleIdentifier),
                                     QString::fromLatin1(appShortVersion)});
    }
    return *m_accountApi;
}

} // namespace vq::app
