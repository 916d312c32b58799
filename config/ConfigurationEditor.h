#pragma once

#include "config/EditorRows.h"
#include "config/HelpPopup.h"
#include "config/LevelChoice.h"
#include "config/PickerPanel.h"
#include "config/MemoryLimits.h"
#include "platform/Alert.h"
#include "store/ApiReply.h"
#include "store/ServerConfiguration.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <memory>
#include <optional>

class QSettings;

namespace vq::platform {
class NavigationStack;
class ScreenFactory;
class SettingsScreen;
} // namespace vq::platform

namespace vq::config {

class PickerPanel;
class SettingsHost;

// The editor of one server configuration: a settings screen over the configuration's mirror
// with the app's own rows, its pickers and reactions, and the end of an edit by Cancel (every
// change dropped) or Done (the world made, the values written back, the store saved).
class ConfigurationEditor : public QObject, public platform::AlertDelegate
{
    Q_OBJECT
public:
    static constexpr int deletePluginAlertTag = 6;

    // Sets the configuration up for editing: the stored one of that name, or a new one.
    ConfigurationEditor(SettingsHost &host, QSettings &mirror, platform::ScreenFactory &storyboard,
                        const QString &name, const MemoryLimits &limits, QObject *parent = nullptr);
    ~ConfigurationEditor() override;

    // The editor's screen in its navigation container, to be presented.
    std::unique_ptr<platform::NavigationStack> makeScreen();

    store::ServerConfigurationPtr configuration() const { return m_configuration; }
    platform::SettingsScreen *settingsScreen() const { return m_settingsScreen; }
    EditorRows &rows() { return m_rows; }
    const QStringList &pluginsArray() const { return m_plugins; }
    PickerPanel *pickerPanel() const { return m_picker; }

    // Both do nothing while a picker or the friends-loading overlay is up.
    void cancelSettingsBundle();
    void done();

    void hideKey(const QString &key);
    void showKey(const QString &key);
    void settingDidChange(const QString &key, const QVariant &value);

    // Whether the editor currently holds the server as private.
    bool editsPrivateServer() const;
    void updateFriendsCell();
    void updateFriendsCell_ip();
    void friendsCell_tapPress();
    void friendsCell_tapPress_ip();
    // How long each of the friends load's two transfers is waited for; the account service never
    // answers some loads.
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }

    void world_select_Cell_tapPress();
    void default_permission_group_tapPress();
    void picker_segmentChange(int segment);
    void picker_doneClick();

    void deletePluginCellClick(int index);
    // Shows help text `number` over the editor until the next tap.
    void helpClick(int number);
    HelpPopup *helpPopup() const { return m_helpPopup; }
    void alertViewClickedButtonAtIndex(platform::Alert &alert, int buttonIndex) override;

    // The world entry as coloured text: "Clone " or "New " before new worlds' names.
    static QString aNameFromLevelDict(const LevelChoice &choice);

signals:
    // The editor is finished: dismiss it, and reload the list when asked.
    void closeRequested(bool reloadList);

private:
    enum class PickerKind { World, Group };

    QSet<QString> openingHiddenKeys() const;
    bool isSignedIn() const;
    std::optional<LevelChoice> levelChoice() const;
    void showWorldRow();
    void showGroupRow();
    void openPicker(PickerKind kind);
    int updateExistingWorldsList(bool newWorlds);
    void closePicker();
    QStringList readPlugins() const;
    bool pickerOrLoaderShown() const;
    void presentHostedFriendsPicker();
    // A friends load that failed or timed out: the connection error, and the editor closes unsaved.
    void friendsLoadFailed();

    SettingsHost &m_host;
    QSettings &m_mirror;
    platform::ScreenFactory &m_storyboard;
    const MemoryLimits m_limits;
    // The editor's own copy of the configuration.
    const store::ServerConfigurationPtr m_configuration;
    QStringList m_plugins;
    QStringList m_pluginsDeletion;
    int m_deletePluginIndex = -1;
    EditorRows m_rows;

    QPointer<platform::SettingsScreen> m_settingsScreen;
    QPointer<platform::NavigationStack> m_navigation;
    QPointer<PickerPanel> m_picker;
    QPointer<HelpPopup> m_helpPopup;
    bool m_loadingFriends = false;
    std::chrono::milliseconds m_requestTimeout = store::unansweredRequestTimeout;
    PickerKind m_pickerKind = PickerKind::World;
    QList<LevelChoice> m_worldEntries;
};

} // namespace vq::config
