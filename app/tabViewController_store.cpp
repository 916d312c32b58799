// The configuration store and the command port of the central controller.
#include "app/tabViewController.h"

namespace vq::app {

// Publishes the store to the shared state and connects its signals. A signal emitted before these
// connections exist is lost, so this has to run before any store work whose alerts should be seen.
// The shared state gets a pointer to a member of this controller, which is valid only as long as
// the controller lives.
void tabViewController::wireConfigStore()
{
    app.allConfig = &m_configStore;
    connect(&m_configStore, &store::ConfigStore::updateDescriptionReady, this,
            &tabViewController::showAlert);
    connect(&m_configStore, &store::ConfigStore::unreadableDataFileKept, this, [this](const QString &fileName) {
        showAlert(QStringLiteral("Configurations Could Not Be Read!"),
                  QStringLiteral("Your saved configurations could not be read, so the defaults were "
                                 "restored. The unreadable file was kept as \"%1\" in the app's "
                                 "documents folder.")
                      .arg(fileName));
    });
    // The store's messages go straight to the command port, without passing through
    // sendConsoleCommand() of this class. A change made there would not affect them.
    connect(&m_configStore, &store::ConfigStore::commandPortMessageReady, &m_commandPort,
            &host::CommandPort::sendConsoleCommand);
}

QString tabViewController::storeUserId() const
{
    return app.localPlayer ? app.localPlayer->userId : QString();
}

store::ConfigStore *tabViewController::configStore()
{
    return &m_configStore;
}

// The core info is published only after a successful load. On failure the shared fields keep the
// values they had before.
bool tabViewController::loadConfig()
{
    if (!m_configStore.loadConfig())
        return false;
    publishCoreInfo();
    return true;
}

// The shared fields are set only when this runs, so core info that changes later needs another
// call to show up in them. The list version is not among them: listVersion() reads it from the
// store directly.
void tabViewController::publishCoreInfo()
{
    const store::CoreInfo &core = m_configStore.coreInfo();
    app.cmdsTextArray = core.cmdsTextArray;
    app.optionsTextArray = core.optionsTextArray;
    app.vesk_mp_name = core.vesk_mp_name;
    app.homeTitle = core.homeTitle;
    app.homeString = core.homeString;
    app.vqSSH = core.vqSSH;
    app.yamlSSH = core.yamlSSH;
}

void tabViewController::saveConfig()
{
    m_configStore.saveConfig();
}

void tabViewController::syncConfigArrays()
{
    m_configStore.syncConfigArrays();
}

QString tabViewController::getJSONPermissions() const
{
    return m_configStore.getJSONPermissions();
}

QString tabViewController::listVersion()
{
    return m_configStore.coreInfo().list_version;
}

void tabViewController::sendConsoleCommand(const QString &text)
{
    m_commandPort.sendConsoleCommand(text);
}

void tabViewController::sendStop()
{
    m_commandPort.sendStop();
}

} // namespace vq::app
