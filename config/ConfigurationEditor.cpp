/*
 * Edits one server configuration on a settings screen, from building the screen to saving or
 * dropping the result. The values live in two places: m_configuration, a working copy apart from
 * the store, and the mirror, the settings object the screen is built on. Some edits, such as the
 * world choice and the friends, go straight to the copy; others, such as the hosting switches and
 * the default group, wait in the mirror until done() reads them back. done() checks the world
 * choice, merges both, saves, and then deletes the plugins marked on the way. makeScreen() must
 * run before the picker, friends and help handlers have anything to act on, and the picker and the
 * friends load block Done and Cancel while they last.
 */
#include "config/ConfigurationEditor.h"

#include "config/ConfigurationRecord.h"
#include "config/EditorMirror.h"
#include "config/EditorSchema.h"
#include "config/EmailInvitations.h"
#include "config/FriendsRows.h"
#include "config/HelpPopup.h"
#include "config/PermissionGroupNames.h"
#include "config/PickerPanel.h"
#include "config/SettingsHost.h"
#include "config/WorldChoice.h"
#include "platform/AnswerWait.h"
#include "platform/ContactPicker.h"
#include "platform/MainThread.h"
#include "platform/NavigationStack.h"
#include "platform/ScreenFactory.h"
#include "platform/SettingsScreen.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QScrollArea>
#include <QSettings>
#include <QToolButton>

#include <algorithm>

namespace vq::config {

namespace {

using namespace configKeys;

const QColor pickerTint(11, 211, 24);

// A copy of the stored configuration of that name, or a new one; either enters the store only
// at Done, so no reload of the store takes back an edit and no save writes an unfinished one.
// Its default group is one that exists.
store::ServerConfigurationPtr setUpConfiguration(SettingsHost &host, QSettings &mirror,
                                                 const QString &name, const MemoryLimits &limits)
{
    const store::ServerConfigurationPtr stored = host.configStore().configuration(name);
    const auto configuration = std::make_shared<store::ServerConfiguration>(
        stored ? stored->values()
               : newConfiguration(name, {!host.signedInUserId().isEmpty(), !host.hostingAddress().isEmpty(),
                                         limits.defaultLimit}));
    // The group a configuration names may be missing from the permission groups, and "0" takes its
    // place. This has to precede the fill below, because the group row and its picker read the
    // group from the mirror.
    if (!host.configStore().permissionsConfig().contains(
            configuration->value(defaultPermissionGroup).toString()))
        configuration->setValue(defaultPermissionGroup, QStringLiteral("0"));
    editorMirror::fill(mirror, configuration->values());
    return configuration;
}

} // namespace

// The initialisers build on one another: setUpConfiguration also fills the mirror, readPlugins()
// reads m_host and m_configuration, and m_rows takes both the configuration and the plugin list.
// Members are initialised in the order the class declares them, so that order must keep m_host and
// m_configuration before m_plugins, and m_plugins before m_rows.
ConfigurationEditor::ConfigurationEditor(SettingsHost &host, QSettings &mirror,
                                         platform::ScreenFactory &storyboard, const QString &name,
                                         const MemoryLimits &limits, QObject *parent)
    : QObject(parent),
      m_host(host),
      m_mirror(mirror),
      m_storyboard(storyboard),
      m_limits(limits),
      m_configuration(setUpConfiguration(host, mirror, name, limits)),
      m_plugins(readPlugins()),
      m_rows(m_configuration, mirror, limits.maxLimit, m_plugins)
{
    // Hands out the working copy itself, not the stored configuration, so what another screen
    // changes in it through the host is part of what done() saves.
    host.setEditingConfig(m_configuration);
    connect(&m_rows, &EditorRows::rowTapped, this, [this](const QString &key) {
        if (key == EditorRows::worldSelectKey)
            world_select_Cell_tapPress();
        else if (key == EditorRows::defaultGroupKey)
            default_permission_group_tapPress();
        else if (key == EditorRows::friendsKey)
            friendsCell_tapPress();
        else if (key == EditorRows::friendsIpKey)
            friendsCell_tapPress_ip();
    });
    // These four rows show texts worked out from the current state, so they are written again
    // whenever their cell is made, not just when a value changes.
    connect(&m_rows, &EditorRows::cellMade, this, [this](const QString &key) {
        if (key == EditorRows::worldSelectKey)
            showWorldRow();
        else if (key == EditorRows::defaultGroupKey)
            showGroupRow();
        else if (key == EditorRows::friendsKey)
            updateFriendsCell();
        else if (key == EditorRows::friendsIpKey)
            updateFriendsCell_ip();
    });
    connect(&m_rows, &EditorRows::deletePluginTapped, this, &ConfigurationEditor::deletePluginCellClick);
    connect(&m_rows, &EditorRows::helpTapped, this, &ConfigurationEditor::helpClick);
}

ConfigurationEditor::~ConfigurationEditor() = default;

// The caller owns the returned stack, and the stack owns the settings screen; m_settingsScreen and
// m_navigation merely point to them. Other methods test these pointers before use, since taps and
// posted tasks can arrive when there is no screen.
std::unique_ptr<platform::NavigationStack> ConfigurationEditor::makeScreen()
{
    auto screen = std::make_unique<platform::SettingsScreen>(serverConfigurationEditorSchema(), m_mirror);
    m_settingsScreen = screen.get();
    screen->setTitle(m_configuration->value(name).toString());
    screen->setShowDoneButton(true);
    screen->setFinishHandler([this] { done(); });
    screen->setDelegate(&m_rows);
    screen->setHiddenKeys(openingHiddenKeys());
    connect(screen.get(), &platform::SettingsScreen::settingChanged, this,
            &ConfigurationEditor::settingDidChange);

    // The move leaves the local screen pointer empty, so everything that uses it stands above;
    // from here on the screen is reached through m_settingsScreen. The Cancel button comes after,
    // because its parent is the view of the stack.
    auto navigation = std::make_unique<platform::NavigationStack>(std::move(screen));
    m_navigation = navigation.get();
    auto *cancel = new QToolButton(m_navigation->view());
    cancel->setText(tr("Cancel"));
    connect(cancel, &QToolButton::clicked, this, &ConfigurationEditor::cancelSettingsBundle);
    m_settingsScreen->setLeftBarItem(cancel);
    m_rows.followTableWidth(m_settingsScreen->tableView()->viewport());
    return navigation;
}

// The name and seed rows start hidden and appear when a new world is picked. Signed out, all the
// online hosting rows go as well. Signed in with hostingInternet off and hostingInternetIp on, for
// example, the hidden rows are the world name, the seed, isPrivate and the friends row, while the
// row for email friends stays.
QSet<QString> ConfigurationEditor::openingHiddenKeys() const
{
    QSet<QString> hidden = {editorMirror::worldName, editorMirror::levelSeed};
    // A negative radius stands for protection switched off, the -1 that settingDidChange stores.
    if (m_configuration->value(spawnProtection).toInt() < 0)
        hidden.insert(spawnProtection);
    if (!isSignedIn()) {
        hidden.unite({hostingInternet, isPrivate, EditorRows::friendsKey, hostingInternetIp,
                      EditorRows::friendsIpKey});
        return hidden;
    }
    if (!isOn(m_configuration->value(hostingInternet)))
        hidden.unite({isPrivate, EditorRows::friendsKey});
    if (!isOn(m_configuration->value(hostingInternetIp)))
        hidden.insert(EditorRows::friendsIpKey);
    return hidden;
}

// Asked of the host each time and not kept, because the user may be signed out while the editor is
// open.
bool ConfigurationEditor::isSignedIn() const
{
    return !m_host.signedInUserId().isEmpty();
}

std::optional<LevelChoice> ConfigurationEditor::levelChoice() const
{
    return LevelChoice::fromJson(m_configuration->value(level));
}

// True from openPicker() to closePicker(), and from the tap on the friends row until its load has
// succeeded or failed. Cancel and Done do nothing meanwhile, so the editor does not ask to be
// closed underneath either.
bool ConfigurationEditor::pickerOrLoaderShown() const
{
    return m_picker || m_loadingFriends;
}

// The edits are in the working copy and the mirror, and plugins marked for deletion are just paths
// in m_pluginsDeletion, so leaving without done() neither stores the edits nor deletes those
// plugins.
void ConfigurationEditor::cancelSettingsBundle()
{
    if (pickerOrLoaderShown())
        return;
    m_host.loadConfig();
    emit closeRequested(true);
}

void ConfigurationEditor::done()
{
    if (pickerOrLoaderShown())
        return;
    // A visible name row means that a new world was picked in this session. With the row hidden,
    // no name is passed on, even if the mirror still holds a text from an earlier pick.
    const bool namingNewWorld = m_settingsScreen && !m_settingsScreen->hiddenKeys().contains(editorMirror::worldName);
    QJsonObject values = m_configuration->values();
    const std::optional<QString> typedWorldName =
        namingNewWorld ? std::optional(m_mirror.value(editorMirror::worldName).toString()) : std::nullopt;
    // Works on the local copy of the values, so a refusal leaves m_configuration and the store as
    // they were and the user can correct the choice and press Done again.
    if (const auto refusal = settleWorldChoice(values, typedWorldName, m_host)) {
        m_host.showAlert(refusal->title, refusal->message);
        return;
    }
    // Must come before the test of hostingInternet below: settingDidChange leaves that switch in
    // the mirror and does not write it to the configuration.
    editorMirror::readBack(m_mirror, m_rows.descriptionText(), values);

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // A configuration gets its folder at its first Done, named from a stamp that is still free.
    // Later saves renew ts but keep configDirectory, so the folder name cannot be worked out from
    // the current ts.
    const bool needsFolder = !values.contains(configDirectory);
    const QString stamp = needsFolder ? freeFolderTimeStamp(now, m_host.configStore()) : timeStamp(now);
    values.insert(ts, stamp);
    if (needsFolder) {
        values.insert(configDirectory, configDirectoryFor(stamp));
        m_host.createDirectory(configDirectoryFor(stamp));
    }
    // The user's id stays in the configuration only while someone is signed in and hostingInternet
    // is on; otherwise an id from an earlier save is taken out. hostingInternetIp has no say in
    // this.
    const QString userId = m_host.signedInUserId();
    if (!userId.isEmpty() && isOn(values.value(hostingInternet)))
        values.insert(uid, userId);
    else
        values.remove(uid);
    m_configuration->setValues(values);

    m_host.configStore().setConfigurationValues(values.value(name).toString(), values);
    m_host.saveConfig();
    // Deletion comes last, after the call that saves the configuration, because it cannot be taken
    // back. An early return above leaves the marked plugins on disk.
    for (const QString &path : std::as_const(m_pluginsDeletion))
        m_host.deleteDirectory(path);
    emit closeRequested(true);
}

// The hidden set is read inside the posted task, not when hideKey is called. Two calls in a row,
// as for the name and the seed, therefore add up; a set captured at the call would make the second
// task undo the first. The screen may be gone by the time the task runs, hence the test.
void ConfigurationEditor::hideKey(const QString &key)
{
    platform::postToMain([screen = m_settingsScreen, key] {
        if (screen)
            screen->setHiddenKeys(screen->hiddenKeys() + QSet<QString>{key});
    });
}

void ConfigurationEditor::showKey(const QString &key)
{
    platform::postToMain([screen = m_settingsScreen, key] {
        if (screen)
            screen->setHiddenKeys(screen->hiddenKeys() - QSet<QString>{key});
    });
}

// Reacts to the switches that show or hide other rows or change their text; other keys pass
// through without effect. The friends texts are worked out from the mirror and not from value, so
// the mirror must already hold the new state when this runs.
void ConfigurationEditor::settingDidChange(const QString &key, const QVariant &value)
{
    const bool on = value.toBool();
    if (key == editorMirror::spawnProtectionEnabled) {
        // Switching protection on again always starts from the radius 16.
        const int radius = on ? 16 : -1;
        // The old radius is not remembered: with 30 set, switching off stores -1 and switching on
        // again stores 16.
        m_configuration->setValue(spawnProtection, radius);
        if (on) {
            showKey(spawnProtection);
            m_rows.showSliderValue(spawnProtection, radius);
        } else {
            hideKey(spawnProtection);
        }
    } else if (key == hostingInternet) {
        for (const QString &row : {isPrivate, EditorRows::friendsKey})
            on ? showKey(row) : hideKey(row);
        if (on)
            updateFriendsCell();
    } else if (key == isPrivate) {
        updateFriendsCell();
    } else if (key == hostingInternetIp) {
        on ? showKey(EditorRows::friendsIpKey) : hideKey(EditorRows::friendsIpKey);
        if (on)
            updateFriendsCell_ip();
    }
}

// Read from the mirror because the switch reaches m_configuration only at Done, while the friends
// row has to follow it at once.
bool ConfigurationEditor::editsPrivateServer() const
{
    return m_mirror.value(isPrivate).toBool();
}

// Signed out, the row asks the user to sign in. With hosting off it is left alone, since it is
// hidden then and is refreshed when the switch goes on. Otherwise the text depends on the private
// switch and on the number of entries in hostedFriends; a missing value counts as 0.
void ConfigurationEditor::updateFriendsCell()
{
    if (!isSignedIn()) {
        m_rows.setFriendsRow(EditorRows::friendsKey, {signInToHostText, true}, false);
        return;
    }
    if (!m_mirror.value(hostingInternet).toBool())
        return;
    m_rows.setFriendsRow(EditorRows::friendsKey,
                         onlineFriendsRowText(editsPrivateServer(),
                                              m_configuration->value(hostedFriends).toObject().size()),
                         true);
}

// Works like updateFriendsCell, but the number comes from the stored hostedFriendsIpCount and is
// not counted here, so whatever changes the invitations must keep that value in step. A missing
// count reads as 0.
void ConfigurationEditor::updateFriendsCell_ip()
{
    if (!isSignedIn()) {
        m_rows.setFriendsRow(EditorRows::friendsIpKey, {signInToHostText, true}, false);
        return;
    }
    if (!m_mirror.value(hostingInternetIp).toBool())
        return;
    m_rows.setFriendsRow(EditorRows::friendsIpKey,
                         emailFriendsRowText(m_configuration->value(hostedFriendsIpCount).toInteger()),
                         true);
}

// The friends picker opens only after the lists have loaded. Until then m_loadingFriends makes a
// second tap do nothing. Both ways out, presentHostedFriendsPicker and friendsLoadFailed, must
// clear the flag and hide the loader, or the editor could no longer be left.
void ConfigurationEditor::friendsCell_tapPress()
{
    if (!isSignedIn() || !m_settingsScreen || m_loadingFriends)
        return;
    m_host.showLoader(m_settingsScreen);
    m_loadingFriends = true;
    // A load the account service never answers (a refusal, a sign-out meanwhile) fails when the
    // time is up, so that the editor can be left. The load is two transfers in a row: the time
    // starts afresh when the first has answered, so that a slow load that goes on is not given up.
    auto *wait = new platform::AnswerWait(m_requestTimeout, [this] { friendsLoadFailed(); }, this);
    // The handlers may run on any thread; the wait is answered on the main thread.
    m_host.getFriends(
        [loaded = wait->answer([this] { presentHostedFriendsPicker(); })] { platform::postToMain(loaded); },
        [failed = wait->answer([this] { friendsLoadFailed(); })] { platform::postToMain(failed); },
        [listsLoaded = wait->progress()] { platform::postToMain(listsLoaded); });
}

// If no picker can be created, the flag is still cleared and the loader hidden, which leaves the
// editor usable.
void ConfigurationEditor::presentHostedFriendsPicker()
{
    m_loadingFriends = false;
    // The hosted-friends picker edits the configuration through the shared state.
    if (auto picker = m_storyboard.create(QStringLiteral("addFriendsViewController")))
        m_navigation->presentScreen(std::move(picker), false);
    m_host.hideLoader();
}

// Asks for the editor to be closed without passing through done(), so the edits made so far are
// not saved. The signal carries false here, where Done and Cancel send true.
void ConfigurationEditor::friendsLoadFailed()
{
    m_loadingFriends = false;
    m_host.hideLoader();
    m_host.connectionError();
    emit closeRequested(false);
}

void ConfigurationEditor::friendsCell_tapPress_ip()
{
    if (!isSignedIn() || !m_navigation)
        return;
    auto picker = std::make_unique<platform::ContactPicker>(m_host.contactsVCardFile());
    picker->setTitle(tr("Invite by Email"));
    picker->setTintColor(pickerTint);
    picker->setSelectButtonTitle(tr("Done"));
    // Runs once the contacts have loaded, and reads the configuration at that moment to mark those
    // already invited.
    picker->setAfterLoad([this](platform::ContactPicker &shown, const QList<platform::Contact> &loaded) {
        preselectHostedFriendContacts(shown, loaded, m_configuration->values());
    });
    // The choice goes into the working copy, so Cancel in the editor still drops it. The row is
    // refreshed after setValues because its text is made from the count stored there.
    picker->setSelectionHandler([this](const QList<platform::Contact> &chosen) {
        QJsonObject values = m_configuration->values();
        storeEmailInvitations(chosen, values);
        m_configuration->setValues(values);
        m_navigation->dismissScreen(true);
        updateFriendsCell_ip();
    });
    m_navigation->presentScreen(std::make_unique<platform::NavigationStack>(std::move(picker)), true);
}

// Ignores a tap while a help popup is up and a number that has no text.
void ConfigurationEditor::helpClick(int number)
{
    if (!m_navigation || m_helpPopup || !editorHelp::hasText(number))
        return;
    QWidget *editorView = m_navigation->view();
    const HelpTextValues values{m_host.configStore().coreInfo().vesk_mp_name, m_host.pluginIndexUrl()};
    m_helpPopup = new HelpPopup(editorHelp::pieces(number, values), editorView->window()->size(), editorView);
}

// The result is rich text, so names are escaped before markup is put around them: an existing
// world called A<B becomes A&lt;B and is not taken for a tag. An existing world shows its bare
// name, a copy of a created one gets a green "Clone", and whatever remains, a new default world or
// a copy of a downloaded one, gets a red "New".
QString ConfigurationEditor::aNameFromLevelDict(const LevelChoice &choice)
{
    const auto black = [](const QString &text) { return text.toHtmlEscaped(); };
    if (choice.action == LevelChoice::existing)
        return black(choice.name);
    if (choice.action == LevelChoice::copyOfCreated)
        return QStringLiteral("<span style=\"color: green;\">Clone </span>") + black(choice.name);
    const QString shown = choice.action == LevelChoice::copyOfDownloaded ? getNameFromTWordName(choice.name)
                                                                        : choice.name;
    return QStringLiteral("<span style=\"color: red;\">New </span>") + black(shown);
}

void ConfigurationEditor::showWorldRow()
{
    const std::optional<LevelChoice> choice = levelChoice();
    m_rows.setWorldText(choice ? aNameFromLevelDict(*choice)
                               : QStringLiteral("<span style=\"color: lightgray;\">Select a world</span>"));
}

// The group is taken from the mirror, where picker_doneClick puts it, whereas the world row reads
// its choice from m_configuration.
void ConfigurationEditor::showGroupRow()
{
    const QString id = m_mirror.value(editorMirror::defaultPermissionGroup).toString();
    m_rows.setGroupText(permissionGroupNames::title(m_host.configStore().permissionsConfig().value(id).name));
}

void ConfigurationEditor::world_select_Cell_tapPress()
{
    openPicker(PickerKind::World);
}

void ConfigurationEditor::default_permission_group_tapPress()
{
    openPicker(PickerKind::Group);
}

void ConfigurationEditor::openPicker(PickerKind kind)
{
    if (!m_settingsScreen || m_picker)
        return;
    m_settingsScreen->endEditing();
    m_pickerKind = kind;
    if (kind == PickerKind::World) {
        const std::optional<LevelChoice> choice = levelChoice();
        // Segment 1 lists existing worlds and segment 0 new ones; with no world chosen yet the
        // panel opens on the new ones.
        const int segment = choice && !choice->isNewWorld() ? 1 : 0;
        m_picker = new PickerPanel(m_settingsScreen->view(), PickerPanel::Segments::NewOrExisting, segment);
        connect(m_picker, &PickerPanel::segmentChanged, this, &ConfigurationEditor::picker_segmentChange);
        // The panel was given its first segment before the signal was connected, so the rows are
        // filled by a direct call. It needs m_picker to be set already.
        picker_segmentChange(segment);
    } else {
        m_picker = new PickerPanel(m_settingsScreen->view(), PickerPanel::Segments::None, 0);
        QStringList rows;
        // One row per id, in the order of this list, because picker_doneClick turns the selected
        // row back into an id by its position.
        const QStringList ids = m_host.configStore().permissionsConfigArray();
        for (const QString &id : ids)
            rows.append(permissionGroupNames::title(m_host.configStore().permissionsConfig().value(id).name).toHtmlEscaped());
        // An id that is not in the list gives -1, which is raised to 0. With ids 0, 3 and 7, the
        // group 3 selects row 1 and an unknown group 9 selects row 0.
        m_picker->setRows(rows, int(std::max<qsizetype>(0, ids.indexOf(m_mirror.value(editorMirror::defaultPermissionGroup).toString()))));
    }
    connect(m_picker, &PickerPanel::donePressed, this, &ConfigurationEditor::picker_doneClick);
}

void ConfigurationEditor::picker_segmentChange(int segment)
{
    if (!m_picker)
        return;
    const int selected = updateExistingWorldsList(segment == 0);
    QStringList rows;
    for (const LevelChoice &entry : std::as_const(m_worldEntries))
        rows.append(aNameFromLevelDict(entry));
    m_picker->setRows(rows, selected);
}

// Besides returning the row of the current choice, this replaces m_worldEntries, the list
// picker_doneClick indexes. The panel's rows must therefore be set again after each call, as
// picker_segmentChange does.
int ConfigurationEditor::updateExistingWorldsList(bool newWorlds)
{
    m_worldEntries = worldPickerEntries(m_host.documentsPath(), newWorlds);
    return indexOfChoice(m_worldEntries, levelChoice());
}

// Applies the selected row and closes the panel. A row outside the list, as with an empty one,
// changes nothing but still closes it. A group goes into the mirror, a world straight into
// m_configuration.
void ConfigurationEditor::picker_doneClick()
{
    if (!m_picker)
        return;
    const int row = m_picker->selectedRow();
    if (m_pickerKind == PickerKind::Group) {
        const QStringList ids = m_host.configStore().permissionsConfigArray();
        if (row >= 0 && row < ids.size()) {
            m_mirror.setValue(editorMirror::defaultPermissionGroup, ids.at(row));
            showGroupRow();
        }
    } else if (row >= 0 && row < m_worldEntries.size()) {
        // A reference into m_worldEntries, so the list must not be rebuilt before the last use of
        // picked below.
        const LevelChoice &picked = m_worldEntries.at(row);
        m_configuration->setValue(level, picked.toJson());
        showWorldRow();
        if (!picked.isNewWorld()) {
            hideKey(editorMirror::worldName);
            hideKey(editorMirror::levelSeed);
        } else {
            // The name is emptied so that a text typed for an earlier pick does not carry over to
            // this world. The seed is asked for only with newDefault; for other new worlds its row
            // is hidden.
            m_mirror.setValue(editorMirror::worldName, QString());
            showKey(editorMirror::worldName);
            if (picked.action == LevelChoice::newDefault) {
                m_mirror.setValue(editorMirror::levelSeed, QString());
                showKey(editorMirror::levelSeed);
            } else {
                hideKey(editorMirror::levelSeed);
            }
        }
    }
    closePicker();
}

// Called from a signal of the panel itself, so the panel is deleted later and not on the spot. The
// pointer is cleared at once, which lets Done, Cancel and the next picker work without waiting for
// the deletion.
void ConfigurationEditor::closePicker()
{
    if (m_picker)
        m_picker->deleteLater();
    m_picker = nullptr;
}

// Only asks; the answer arrives in alertViewClickedButtonAtIndex, which finds the plugin through
// m_deletePluginIndex. The title drops the five characters of ".phar", so Shop.phar is shown as
// Shop; readPlugins lets no other ending into the list.
void ConfigurationEditor::deletePluginCellClick(int index)
{
    if (index < 0 || index >= m_plugins.size())
        return;
    m_deletePluginIndex = index;
    auto *alert = new platform::Alert(
        QStringLiteral("Delete Plugin?"),
        QStringLiteral("Are you sure you want to delete '%1' and it's configuration. This cannot be "
                       "undone!\n\nIf you change your mind later re-install this plugin using the "
                       "/plugins command.")
            .arg(m_plugins.at(index).chopped(5)),
        this, QStringLiteral("Cancel"), {QStringLiteral("Delete")});
    alert->setTag(deletePluginAlertTag);
    alert->present();
}

void ConfigurationEditor::alertViewClickedButtonAtIndex(platform::Alert &alert, int buttonIndex)
{
    // Button 1 is Delete. The index is checked again because it was stored when the alert was made
    // and the list may have become shorter since.
    if (alert.tag() != deletePluginAlertTag || buttonIndex != 1 || m_deletePluginIndex < 0
        || m_deletePluginIndex >= m_plugins.size())
        return;
    const QString archive = m_plugins.takeAt(m_deletePluginIndex);
    const QString plugin = archive.chopped(5);
    const QString folder = m_configuration->value(configDirectory).toString();
    // Marks both the plugin's folder and its archive: srv and Shop.phar give srv/plugins/Shop and
    // srv/plugins/Shop.phar. The folder name is not empty here, since readPlugins lists nothing
    // for a configuration without one. The files stay until done().
    m_pluginsDeletion.append(QStringLiteral("%1/plugins/%2").arg(folder, plugin));
    m_pluginsDeletion.append(QStringLiteral("%1/plugins/%2").arg(folder, archive));
    m_rows.setPlugins(m_plugins);
    if (m_settingsScreen)
        m_settingsScreen->reloadData();
    m_host.showAlert(QStringLiteral("Plugin Deleted!"),
                     QStringLiteral("Plugin '%1' has been marked for deletion.\n\nPress 'Done' in the "
                                    "title bar to save changes to this config and really delete the "
                                    "plugin, or press 'Cancel' to ignore your changes")
                         .arg(plugin));
}

// A configuration that has never been saved has no folder and so no plugins. The constructor calls
// this while initialising members, so it may use only m_host and m_configuration.
QStringList ConfigurationEditor::readPlugins() const
{
    const QString folder = m_configuration->value(configDirectory).toString();
    if (folder.isEmpty())
        return {};
    // Directories are listed too, so a plugin whose name ends in .phar is found whether it is a
    // file or a folder.
    QStringList archives = QDir(QDir(m_host.documentsPath()).filePath(folder + QStringLiteral("/plugins")))
                               .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared in lower case, so Shop.PHAR is kept as well.
    archives.removeIf([](const QString &entry) { return !entry.toLower().endsWith(QLatin1String(".phar")); });
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(archives.begin(), archives.end(), collator);
    return archives;
}

} // namespace vq::config
