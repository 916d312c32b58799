/*
 * Lists the stored hosting configurations and lets the user select, create, edit, rename, clone or
 * delete them. The store behind m_host holds the records, while m_rowViews only pairs each row
 * widget with a store key, and a record is looked up again by that name when it is needed. Rename,
 * clone and delete change the store, save it and rebuild the list. Dialogs are chained by tag:
 * showMenu keeps the chosen name in m_menuName, and the answers that follow take it as their
 * target. Editing runs in a ConfigurationEditor that is owned here until closeEditor lets it go.
 */
#include "config/SettingsViewController.h"

#include "config/ConfigurationNames.h"
#include "config/ConfigurationRecord.h"
#include "config/HostingBadges.h"
#include "config/ListTable.h"
#include "config/SettingsHost.h"
#include "platform/AccentColor.h"
#include "platform/NavigationStack.h"
#include "platform/ScreenEnvironment.h"
#include "platform/ScreenFactory.h"
#include "platform/TableView.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>

namespace vq::config {

namespace {

using namespace configKeys;

// Only the text of the rules, appended to the message of each name prompt; the checks themselves
// are in configurationNames.
const QString nameRules = QStringLiteral("\n\n (Allowed characters A-Z, 0-9, space, comma, underscore, "
                                         "and dash. Min Length 3 characters).");

const QString introText = QStringLiteral(
    "Select a configuration to use for your server (selected configuration will highlight in "
    "green), or create a new one by tapping the + button on the top right.  You can edit a "
    "configuration by tapping the settings button.  When you are ready, start/stop your server by "
    "tapping the server status button on the top left.  Then open Minecraft PE, press 'Play' and "
    "connect to your server (which will be shown at the top in blue).\n\nYour server will only be "
    "hosted over the internet if enabled in the configuration.");

// The editor's mirror: the app's own settings store, which holds nothing else.
std::unique_ptr<QSettings> openEditorMirror()
{
    // The suffix gives the mirror an INI file of its own, apart from the one under the plain
    // application name.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QCoreApplication::organizationName(),
                                       QCoreApplication::applicationName() + QStringLiteral(" editor"));
}

} // namespace

SettingsViewController::SettingsViewController(platform::ScreenEnvironment &screenEnvironment,
                                               QPointer<SettingsViewController> &registryEntry,
                                               SettingsHost &host, QObject *parent)
    : platform::RegistryScreen(screenEnvironment, parent), m_host(host), m_mirror(openEditorMirror())
{
    registerIn(registryEntry);
    setTitle(tr("Settings"));
}

SettingsViewController::~SettingsViewController() = default;

QWidget *SettingsViewController::loadView()
{
    auto *intro = new QLabel(introText);
    intro->setFont(QFont(QStringLiteral("Helvetica"), 14));
    platform::TableView *table = introducedListTable(intro, QStringLiteral("Hosting Configurations"));
    // reloadList needs this layout and returns at once while it is null, as it is again after
    // stopObservers.
    m_rows = table->rows();
    return table;
}

void SettingsViewController::viewDidLoad()
{
    platform::RegistryScreen::viewDidLoad();
    m_addButton = new QToolButton(view());
    m_addButton->setText(QStringLiteral("+"));
    connect(m_addButton, &QToolButton::clicked, this, &SettingsViewController::newConfigClick);
    setRightBarItem(m_addButton);
    reloadList();
}

void SettingsViewController::stopObservers()
{
    // An open editor is closed first and without a reload, since the rows are dropped right after.
    closeEditor(false);
    m_rows = nullptr;
    m_rowViews.clear();
}

void SettingsViewController::reloadList()
{
    if (!m_rows)
        return;
    for (const Row &row : std::as_const(m_rowViews)) {
        // Deletion is deferred so that a row still handling an event is not destroyed under it.
        if (row.view)
            row.view->deleteLater();
    }
    m_rowViews.clear();
    const QList<store::HostingListEntry> entries = m_host.configStore().hostingConfigArray();
    for (const store::HostingListEntry &entry : entries) {
        // The size before the append is the new row's index: 0 for the first, 1 for the second.
        // The index captured in makeRow therefore matches the position in m_rowViews.
        QWidget *view = makeRow(int(m_rowViews.size()), entry.name);
        m_rowViews.append({entry.name, view});
        m_rows->addWidget(view);
    }
    // Newly made rows carry no mark, so it has to be set again after each rebuild.
    markSelectedRow();
}

int SettingsViewController::rowCount() const
{
    return int(m_rowViews.size());
}

QWidget *SettingsViewController::rowView(int row) const
{
    return row >= 0 && row < m_rowViews.size() ? m_rowViews.at(row).view : nullptr;
}

// Reads the property left by the last markSelectedRow, not the host's current selection.
bool SettingsViewController::isRowMarked(int row) const
{
    QWidget *view = rowView(row);
    return view && view->property("marked").toBool();
}

QWidget *SettingsViewController::makeRow(int index, const QString &name)
{
    const store::ServerConfigurationPtr record = m_host.configStore().configuration(name);
    // A list entry without a record still gets a row, built from empty values, so the indexes of
    // the rows after it do not shift.
    const QJsonObject values = record ? record->values() : QJsonObject();
    auto *row = new QPushButton;
    row->setObjectName(QStringLiteral("configurationRow"));
    row->setFlat(true);
    row->setFixedHeight(55);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(15, 0, 15, 0);

    auto *badge = new QLabel(row);
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    const bool signedIn = !m_host.signedInUserId().isEmpty();
    // The sign-in state and the hosting address are read only while the row is built, so a change
    // in either shows after the next reloadList.
    badge->setPixmap(hostingBadge(hostingBadgeTiles(values, signedIn, !m_host.hostingAddress().isEmpty())));
    line->addWidget(badge);

    auto *texts = new QVBoxLayout;
    // The title is the name stored inside the record, whereas the lookups use the list entry's
    // name, which is the store key. renameConfiguration changes both together.
    auto *title = new QLabel(values.value(configKeys::name).toString(), row);
    auto *subtitle = new QLabel(listSubtitle(values), row);
    subtitle->setFont(QFont(QStringLiteral("Helvetica"), 11));
    subtitle->setStyleSheet(QStringLiteral("color: rgba(0, 0, 0, 0.4);"));
    // Mouse events pass through the labels, so the row button receives taps on the text.
    for (QLabel *label : {title, subtitle}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(label);
    }
    line->addLayout(texts, 1);

    auto *gear = new QToolButton(row);
    gear->setObjectName(QStringLiteral("SettingsIcon"));
    gear->setText(QStringLiteral("⚙"));
    // Both handlers capture the index; the methods they call check its range and then read the
    // name from m_rowViews.
    connect(gear, &QToolButton::clicked, this, [this, index] { editHostingCellClick(index); });
    line->addWidget(gear);
    connect(row, &QPushButton::clicked, this, [this, index] { tableViewWillSelectRow(index); });
    return row;
}

// Compares names and not pointers, so a selection that is another object with the same name is
// marked too.
void SettingsViewController::markSelectedRow()
{
    const store::ServerConfigurationPtr selected = m_host.selectedConfig();
    const QString selectedName = selected ? selected->value(configKeys::name).toString() : QString();
    for (const Row &row : std::as_const(m_rowViews)) {
        if (!row.view)
            continue;
        const store::ServerConfigurationPtr record = m_host.configStore().configuration(row.name);
        // The test of selected keeps the empty name used for no selection from matching a record
        // whose name is empty.
        const bool marked = selected && record && record->value(configKeys::name).toString() == selectedName;
        // Stored as a property so that isRowMarked does not have to read the style sheet.
        row.view->setProperty("marked", marked);
        // A push button in a window draws a style sheet background only with a border rule.
        row.view->setStyleSheet(marked ? QStringLiteral("#configurationRow { background: %1; border: none; }").arg(platform::accentStyleColor(0.3))
                                       : QString());
    }
}

// Returns true only when the tapped configuration has become the selection.
bool SettingsViewController::tableViewWillSelectRow(int row)
{
    if (row < 0 || row >= m_rowViews.size())
        return false;
    // Any state but 0 blocks the change, and a tap on the row already selected gets the same
    // alert.
    if (m_host.serverState() != 0) {
        m_host.showAlert(QStringLiteral("Can't Change Running Config!"),
                         QStringLiteral("Sorry you can't change the current running configuration while "
                                        "the server is started. Please stop the server and try again."));
        return false;
    }
    // The record may have left the store since the rows were built.
    const store::ServerConfigurationPtr record = m_host.configStore().configuration(m_rowViews.at(row).name);
    if (!record)
        return false;
    m_host.setSelectedConfig(record);
    // Restyling is enough here, and it leaves the tapped button alive while its click is still
    // being handled.
    markSelectedRow();
    return true;
}

void SettingsViewController::editHostingCellClick(int row)
{
    if (row < 0 || row >= m_rowViews.size())
        return;
    const QString name = m_rowViews.at(row).name;
    const store::ServerConfigurationPtr selected = m_host.selectedConfig();
    // Only the selected configuration is locked while the server is not stopped; the menu still
    // opens for the others.
    if (m_host.serverState() != 0 && selected && selected->value(configKeys::name).toString() == name) {
        m_host.showAlert(QStringLiteral("Can't Edit Running Config!"),
                         QStringLiteral("Sorry you can't edit the current running configuration while "
                                        "the server is started. Please stop the server and try again."));
        return;
    }
    showMenu(name);
}

void SettingsViewController::newConfigClick()
{
    // Asked before the prompt, so nobody types a name only to be turned away.
    if (m_host.signedInUserId().isEmpty()) {
        m_host.showSignInRequired();
        return;
    }
    showNamePrompt(NewConfigurationTag, QStringLiteral("New Configuration"),
                   QStringLiteral("Please enter a name for the new configuration.") + nameRules, QString());
}

// Takes the name of a stored configuration or a free one from answerNewName, and leaves the
// difference to the editor.
void SettingsViewController::editConfig(const QString &name)
{
    // One editor at a time: replacing m_editor here would destroy the one whose screen is still
    // shown.
    if (m_editor)
        return;
    // The editor holds on to what this screen owns, so m_mirror is opened once in the constructor
    // and handed to each editor in turn.
    m_editor = std::make_unique<ConfigurationEditor>(m_host, *m_mirror, environment.storyboard(), name,
                                                     MemoryLimits::forThisDevice());
    // The signal's argument arrives as closeEditor's reload flag.
    connect(m_editor.get(), &ConfigurationEditor::closeRequested, this, &SettingsViewController::closeEditor);
    presentChild(m_editor->makeScreen(), true);
}

void SettingsViewController::editPluginConfigs(const QString &name)
{
    // Set before the browser is made, because the browser asks its host for the edited
    // configuration when its view loads.
    m_host.setEditingConfig(m_host.configStore().configuration(name));
    // A browser is registered only while it is on screen, covering this list: each one opened
    // from here is new.
    std::unique_ptr<platform::Screen> browser =
        environment.storyboard().create(QStringLiteral("PluginsConfigViewController"));
    if (browser)
        presentChild(std::make_unique<platform::NavigationStack>(std::move(browser)), true);
}

// Does nothing without an open editor, which is why stopObservers can call it unconditionally.
// With reload set, the rows are rebuilt to show what the editor changed.
void SettingsViewController::closeEditor(bool reload)
{
    if (!m_editor)
        return;
    // Closing starts in a callback of the editor: let it finish first.
    m_editor.release()->deleteLater();
    // m_editor is already null at this point, so a second call made during the dismissal returns
    // at the top.
    dismissScreen(true);
    if (reload)
        reloadList();
}

void SettingsViewController::showNamePrompt(int tag, const QString &title, const QString &message,
                                            const QString &text)
{
    auto *prompt = new platform::Alert(title, message, this, QStringLiteral("Cancel"), {QStringLiteral("OK")});
    prompt->setTag(tag);
    // When a name was taken, the prompt opens again with that name as its text, so the user can
    // amend it.
    prompt->addTextField(QStringLiteral("Enter Name"))->setText(text);
    // The filter covers the edits in the field, while alertViewShouldEnableFirstOtherButton
    // decides separately whether OK can be tapped.
    prompt->setTextFilter(&configurationNames::acceptsEdit);
    prompt->present();
}

void SettingsViewController::showMenu(const QString &name)
{
    // Kept for the whole chain of dialogs: the rename, clone and delete answers arrive in later
    // calls and carry only a tag and the typed text.
    m_menuName = name;
    auto *menu = new platform::Alert(name, QString(), this, QStringLiteral("Cancel"),
                                     {QStringLiteral("Edit"), QStringLiteral("Rename"), QStringLiteral("Clone"),
                                      QStringLiteral("Delete"), QStringLiteral("Edit Plugin Configs")});
    menu->setTag(MenuTag);
    menu->present();
}

// In the name prompts the first other button is OK, and it depends on the typed text. The menu and
// the delete question have no text to judge, so theirs stays enabled.
bool SettingsViewController::alertViewShouldEnableFirstOtherButton(platform::Alert &alert)
{
    switch (alert.tag()) {
    case NewConfigurationTag:
    case RenameTag:
    case CloneTag:
        return configurationNames::enablesOk(alert.fieldText());
    default:
        return true;
    }
}

// Receives the answers of all the tagged dialogs. For "Alpha", Clone arrives as MenuTag with index
// 3 and opens a prompt filled with "Alpha"; OK on that text finds the name in the store and asks
// again, while OK on a free "Beta" calls cloneConfiguration("Alpha", "Beta").
void SettingsViewController::alertViewClickedButtonAtIndex(platform::Alert &alert, int buttonIndex)
{
    const QString typed = alert.fieldText();
    // Looked up for each answer, since the store may have changed while a dialog was open.
    // renameConfiguration, cloneConfiguration and deleteConfiguration use the record without a
    // null test and rely on this one.
    const bool menuTargetExists = m_host.configStore().configuration(m_menuName) != nullptr;
    switch (alert.tag()) {
    case NewConfigurationTag:
        // Cancel arrives as 0 and is not filtered out beforehand, so each case tests the index
        // itself.
        if (buttonIndex == 1 && !typed.isEmpty())
            answerNewName(typed);
        break;
    case MenuTag:
        if (!menuTargetExists)
            break;
        // The indexes follow the button order in showMenu: 1 Edit, 2 Rename, 3 Clone, 4 Delete, 5
        // Edit Plugin Configs. A new button in the middle would shift them.
        if (buttonIndex == 1)
            editConfig(m_menuName);
        else if (buttonIndex == 2)
            showNamePrompt(RenameTag, QStringLiteral("Rename Configuration"),
                           QStringLiteral("Please enter a new name for the configuration.") + nameRules, m_menuName);
        else if (buttonIndex == 3)
            showNamePrompt(CloneTag, QStringLiteral("Clone Configuration"),
                           QStringLiteral("Please enter a name for the clone configuration.") + nameRules, m_menuName);
        else if (buttonIndex == 4) {
            auto *confirm = new platform::Alert(
                QStringLiteral("Delete '%1'?").arg(m_menuName),
                QStringLiteral("Are you sure you want to delete this configuration? This cannot be undone!"
                               "\n\n(NOTE: The world configured for this configuration will NOT be "
                               "deleted, to delete it go to the Worlds tab)."),
                this, QStringLiteral("Cancel"), {QStringLiteral("OK")});
            confirm->setTag(DeleteTag);
            confirm->present();
        } else if (buttonIndex == 5) {
            editPluginConfigs(m_menuName);
        }
        break;
    case RenameTag:
        // An unchanged name ends the rename quietly; without this test it would be found in the
        // store and reported as already existing.
        if (typed == m_menuName || buttonIndex != 1 || typed.isEmpty() || !menuTargetExists)
            break;
        // The new prompt has the same tag and m_menuName still holds the original name, so this
        // repeats until a free name is given or the user cancels.
        if (m_host.configStore().configuration(typed))
            showNamePrompt(RenameTag, QStringLiteral("Rename Configuration"),
                           QStringLiteral("Sorry that name already exists. Please enter a new name for the "
                                          "configuration.") + nameRules, typed);
        else
            renameConfiguration(m_menuName, typed);
        break;
    case CloneTag:
        if (buttonIndex != 1 || typed.isEmpty() || !menuTargetExists)
            break;
        if (m_host.configStore().configuration(typed))
            showNamePrompt(CloneTag, QStringLiteral("Clone Configuration"),
                           QStringLiteral("Sorry that name already exists. Please enter a name for the clone "
                                          "configuration.") + nameRules, typed);
        else
            cloneConfiguration(m_menuName, typed);
        break;
    case DeleteTag:
        if (buttonIndex == 1 && menuTargetExists)
            deleteConfiguration(m_menuName);
        break;
    default:
        break;
    }
}

// A free name goes straight to the editor, and nothing is put in the store here.
void SettingsViewController::answerNewName(const QString &name)
{
    if (m_host.configStore().configuration(name)) {
        showNamePrompt(NewConfigurationTag, QStringLiteral("Configuration Already Exists!"),
                       QStringLiteral("Sorry, that name already exists, please enter a different name for "
                                      "the new configuration.") + nameRules, name);
        return;
    }
    editConfig(name);
}

// The caller makes sure that the first name exists and the second is free. The configuration's
// folder keeps its path, because that is derived from the time stamp and not from the name.
void SettingsViewController::renameConfiguration(const QString &from, const QString &to)
{
    // The record moves under its new name, so a selection of it stays with it.
    store::ServerConfigurationPtr record = m_host.configStore().configuration(from);
    // The name is held twice, inside the record and as its key in the store, so both have to
    // change. The local pointer keeps the record alive between the removal and the insertion.
    record->setValue(configKeys::name, to);
    m_host.configStore().removeConfiguration(from);
    m_host.configStore().insertConfiguration(to, record);
    m_host.saveConfig();
    reloadList();
}

void SettingsViewController::cloneConfiguration(const QString &from, const QString &to)
{
    const store::ServerConfigurationPtr source = m_host.configStore().configuration(from);
    QJsonObject values = source->values(); // a value copy, nested objects included
    // The folder path is made from this stamp, so it is chosen with the store at hand: a stamp
    // already in use would give two configurations the same folder.
    const QString stamp = freeFolderTimeStamp(QDateTime::currentSecsSinceEpoch(), m_host.configStore());
    values.insert(configKeys::name, to);
    values.insert(configKeys::ts, stamp);
    // Without this the clone would keep the source's folder, and deleting either configuration
    // would delete the other's files.
    values.insert(configKeys::configDirectory, configDirectoryFor(stamp));
    // A source without a folder has nothing to copy; the clone gets its folder path in the values
    // all the same.
    if (source->contains(configKeys::configDirectory))
        m_host.copyDirectory(source->value(configKeys::configDirectory).toString(), configDirectoryFor(stamp));
    m_host.configStore().insertConfiguration(to, std::make_shared<store::ServerConfiguration>(values));
    m_host.saveConfig();
    reloadList();
}

void SettingsViewController::deleteConfiguration(const QString &name)
{
    // The local pointer keeps the record valid after it leaves the selection and the store.
    const store::ServerConfigurationPtr record = m_host.configStore().configuration(name);
    if (record->contains(configKeys::configDirectory))
        m_host.deleteDirectory(record->value(configKeys::configDirectory).toString());
    // A deleted configuration must never be started.
    if (m_host.selectedConfig() == record)
        m_host.setSelectedConfig(nullptr);
    m_host.configStore().removeConfiguration(name);
    m_host.saveConfig();
    reloadList();
}

} // namespace vq::config
