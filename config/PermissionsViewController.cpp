/*
 * Shows the permission groups as rows and carries each change through a chain of alerts. A gear
 * tap stores its row in m_editConfigAlertIndex and opens a menu; the answers come back to
 * alertViewClickedButtonAtIndex, which tells the alerts apart by tag and reads that stored row.
 * Create, rename and clone first check that the name is free, and every change ends in
 * saveAndReload. loadView has to run before reloadList can show anything, because it supplies the
 * layout for the rows.
 */
#include "config/PermissionsViewController.h"

#include "config/ListTable.h"
#include "config/PermissionGroupNames.h"
#include "config/SettingsHost.h"
#include "config/addPermissionGroupViewController.h"
#include "platform/AccentColor.h"
#include "platform/ScreenEnvironment.h"
#include "platform/ScreenFactory.h"
#include "platform/TableView.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace vq::config {

namespace {

const QString nameRules = QStringLiteral(
    "\n\n (Allowed characters A-Z, 0-9, and underscore. Min Length 3 characters).");
const QString nameTakenRetry =
    QStringLiteral("Sorry that name already exists. Please enter a new name for the group.") + nameRules;

const QString introText = QStringLiteral(
    "<span style=\"font-family: Helvetica; font-size: 14pt;\">Permission groups allow you to set "
    "different permissions for each player. You can create a new group by tapping the + button. "
    "Use the set permissions (/sp) command to assign a permission group to a player:<br><br>"
    "/sp &lt;Player&gt; &lt;Permission Group&gt;<br><br></span>"
    "<span style=\"font-family: Helvetica; font-size: 14pt; font-weight: bold;\">NOTE: The default "
    "group cannot be deleted and applies when no other group is specified for a player.</span>");

// Supplies the second from which a new group's id is made.
qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

// m_groups works directly on the host's store, so the host and its store must outlive this screen.
PermissionsViewController::PermissionsViewController(platform::ScreenEnvironment &screenEnvironment,
                                                     QPointer<PermissionsViewController> &registryEntry,
                                                     SettingsHost &host, QObject *parent)
    : platform::RegistryScreen(screenEnvironment, parent), m_host(host), m_groups(host.configStore())
{
    registerIn(registryEntry);
    setTitle(tr("Permissions"));
}

PermissionsViewController::~PermissionsViewController() = default;

QWidget *PermissionsViewController::loadView()
{
    auto *intro = new QLabel(introText);
    intro->setObjectName(QStringLiteral("intro"));
    platform::TableView *table = introducedListTable(intro, QStringLiteral("Permission Groups"));
    // The layout is borrowed from the table; stopObservers lets go of it again.
    m_rows = table->rows();
    return table;
}

void PermissionsViewController::viewDidLoad()
{
    platform::RegistryScreen::viewDidLoad();
    m_addButton = new QToolButton(view());
    m_addButton->setText(QStringLiteral("+"));
    connect(m_addButton, &QToolButton::clicked, this, &PermissionsViewController::newConfigClick);
    setRightBarItem(m_addButton);
    // The rows can be built now because loadView has set m_rows.
    reloadList();
}

void PermissionsViewController::stopObservers()
{
    // With m_rows null, a later reloadList returns at once instead of adding rows to a layout that
    // may be gone.
    m_rows = nullptr;
    m_rowViews.clear();
}

void PermissionsViewController::reloadList()
{
    // A change can still be saved while no view is there; only the drawing is left out.
    if (!m_rows)
        return;
    // A row may already have been destroyed with its parent, in which case its pointer is null.
    // deleteLater puts off the destruction until control is back in the event loop, so a reload
    // does not destroy a widget that is still handling an event.
    for (const QPointer<QWidget> &row : std::as_const(m_rowViews)) {
        if (row)
            row->deleteLater();
    }
    m_rowViews.clear();
    for (qsizetype row = 0; row < m_groups.count(); ++row) {
        QWidget *view = makeRow(int(row), m_groups.groupAt(row));
        m_rowViews.append(view);
        m_rows->addWidget(view);
    }
}

int PermissionsViewController::rowCount() const
{
    // Counts the widgets built by the last reload, which is zero once the view has been let go.
    return int(m_rowViews.size());
}

QWidget *PermissionsViewController::rowView(int row) const
{
    return row >= 0 && row < m_rowViews.size() ? m_rowViews.at(row) : nullptr;
}

// Builds one row without a parent; reloadList hands it to the layout. The gear is what opens the
// menu, while a press elsewhere on the row just tints it.
QWidget *PermissionsViewController::makeRow(int row, const store::PermissionGroup &group)
{
    auto *cell = new QPushButton;
    cell->setObjectName(QStringLiteral("groupRow"));
    cell->setFlat(true);
    cell->setFixedHeight(55);
    // The selector must match the object name set above; it keeps the tint off the labels and the
    // gear inside the row.
    cell->setStyleSheet(QStringLiteral("#groupRow:pressed { background: %1; }").arg(platform::accentStyleColor(0.3)));
    auto *line = new QHBoxLayout(cell);
    line->setContentsMargins(15, 0, 15, 0);

    auto *icon = new QLabel(QStringLiteral("⚑"), cell);
    icon->setObjectName(QStringLiteral("PermissionsIcon"));
    line->addWidget(icon);
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(permissionGroupNames::title(group.name), cell);
    title->setObjectName(QStringLiteral("title"));
    auto *subtitle = new QLabel(permissionGroupNames::commandCountText(group.perms), cell);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setFont(QFont(QStringLiteral("Helvetica"), 11));
    subtitle->setStyleSheet(QStringLiteral("color: rgba(0, 0, 0, 0.4);"));
    // Presses on the labels pass through to the row button, so it shows its pressed colour there
    // too.
    for (QLabel *label : {icon, title, subtitle})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);

    auto *gear = new QToolButton(cell);
    gear->setObjectName(QStringLiteral("SettingsIcon"));
    gear->setText(QStringLiteral("⚙"));
    // The handler keeps the row number, not the group, so the rows must be rebuilt whenever groups
    // move.
    connect(gear, &QToolButton::clicked, this, [this, row] { editHostingCellClick(row); });
    line->addWidget(gear);
    return cell;
}

void PermissionsViewController::newConfigClick()
{
    showNamePrompt(NewGroupTag, QStringLiteral("New Permission Group"),
                   QStringLiteral("Please enter a name for the new group.") + nameRules, QString());
}

void PermissionsViewController::editHostingCellClick(int row)
{
    // A row outside the list leaves the stored index as it was and opens no menu.
    if (row < 0 || row >= m_groups.count())
        return;
    m_editConfigAlertIndex = row;
    showMenu();
}

qsizetype PermissionsViewController::getGroupIndex(const QString &name) const
{
    return m_groups.indexOf(name);
}

void PermissionsViewController::editConfig()
{
    // The new screen is owned here until presentScreen takes it over; if it is missing or of
    // another type, nothing opens.
    std::unique_ptr<platform::Screen> screen =
        environment.storyboard().create(QStringLiteral("addPermissionGroupViewController"));
    auto *editor = qobject_cast<addPermissionGroupViewController *>(screen.get());
    if (!editor)
        return;
    // The editor has to know its group before it is presented.
    editor->setEditConfigAlertIndex(m_editConfigAlertIndex);
    // The list leaves the screen for good meanwhile and is built afresh when the editor closes,
    // with the counts the editor left.
    presentScreen(std::move(screen), true);
}

// Shared by the new, rename and clone prompts. The tag decides which of them the answer belongs
// to, so it is set before the prompt appears, and the text filter refuses edits with characters
// outside the name set.
void PermissionsViewController::showNamePrompt(int tag, const QString &title,
                                               const QString &message, const QString &text)
{
    auto *prompt = new platform::Alert(title, message, this, QStringLiteral("Cancel"), {QStringLiteral("OK")});
    prompt->setTag(tag);
    prompt->addTextField(QStringLiteral("Enter Name"))->setText(text);
    prompt->setTextFilter(&permissionGroupNames::acceptsEdit);
    prompt->present();
}

void PermissionsViewController::showMenu()
{
    const QString name = m_groups.groupAt(m_editConfigAlertIndex).name;
    // Row 0 holds the default group, which can be neither renamed nor deleted.
    const bool isDefaultGroup = m_editConfigAlertIndex == 0;
    const QStringList buttons = isDefaultGroup
                                    ? QStringList{QStringLiteral("Edit"), QStringLiteral("Clone")}
                                    : QStringList{QStringLiteral("Edit"), QStringLiteral("Rename"),
                                                  QStringLiteral("Clone"), QStringLiteral("Delete")};
    auto *menu = new platform::Alert(name, QString(), this, QStringLiteral("Cancel"), buttons);
    // The two menus need separate tags because the same button index means different actions in
    // them.
    menu->setTag(isDefaultGroup ? DefaultGroupMenuTag : MenuTag);
    menu->present();
}

bool PermissionsViewController::alertViewShouldEnableFirstOtherButton(platform::Alert &alert)
{
    // The name prompts hold OK back until the name is long enough; menus and the delete question
    // have no name to wait for.
    switch (alert.tag()) {
    case NewGroupTag:
    case RenameTag:
    case CloneTag:
        return permissionGroupNames::enablesOk(alert.fieldText());
    default:
        return true;
    }
}

void PermissionsViewController::alertViewClickedButtonAtIndex(platform::Alert &alert, int buttonIndex)
{
    const QString typed = alert.fieldText();
    // Index 0 is Cancel and index 1 the first other button, here OK. An empty name counts as no
    // answer.
    const bool ok = buttonIndex == 1 && !typed.isEmpty();
    switch (alert.tag()) {
    case NewGroupTag:
        if (ok)
            createGroup(typed);
        break;
    case MenuTag:
    case DefaultGroupMenuTag:
        answerMenu(alert.tag(), buttonIndex);
        break;
    case RenameTag:
        // The stored name typed again changes nothing, whichever button was pressed.
        if (typed != m_groups.groupAt(m_editConfigAlertIndex).name && ok)
            renameGroup(typed);
        break;
    case CloneTag:
        if (ok)
            cloneGroup(typed);
        break;
    case DeleteTag:
        if (buttonIndex == 1)
            deleteGroup();
        break;
    default:
        break;
    }
}

void PermissionsViewController::answerMenu(int tag, int buttonIndex)
{
    enum class Action { None, Edit, Rename, Clone, Delete };
    // Each list repeats the button order of showMenu with Cancel in front, so the two must be
    // changed together. Index 2 is Clone for the default group but Rename for the others.
    const QList<Action> actions = tag == DefaultGroupMenuTag
                                      ? QList<Action>{Action::None, Action::Edit, Action::Clone}
                                      : QList<Action>{Action::None, Action::Edit, Action::Rename,
                                                      Action::Clone, Action::Delete};
    const QString name = m_groups.groupAt(m_editConfigAlertIndex).name;
    // An index outside the list falls back to None and does nothing.
    switch (actions.value(buttonIndex, Action::None)) {
    case Action::None:
        break;
    case Action::Edit:
        editConfig();
        break;
    case Action::Rename:
        showNamePrompt(RenameTag, QStringLiteral("Rename Group"),
                       QStringLiteral("Please enter a new name for the group.") + nameRules, name);
        break;
    case Action::Clone:
        showNamePrompt(CloneTag, QStringLiteral("Clone Group"),
                       QStringLiteral("Please enter a name for the clone group.") + nameRules, name);
        break;
    case Action::Delete: {
        auto *confirm = new platform::Alert(
            QStringLiteral("Delete '%1'?").arg(name),
            QStringLiteral("Are you sure you want to delete this group? This cannot be undone!\n\n"
                           "(NOTE: Any players who were assigned this group will be reverted to the "
                           "default group)."),
            this, QStringLiteral("Cancel"), {QStringLiteral("OK")});
        // Nothing is deleted yet; the answer arrives under this tag and deleteGroup then uses the
        // stored row.
        confirm->setTag(DeleteTag);
        confirm->present();
        break;
    }
    }
}

bool PermissionsViewController::askAgainWhenTaken(int tag, const QString &title,
                                                  const QString &message, const QString &name)
{
    // The lookup lower-cases the name, so "Admin" is taken when "admin" exists.
    if (getGroupIndex(name) == -1)
        return false;
    // Reusing the caller's tag sends the next answer through the same check, until the name is
    // free or the user cancels.
    showNamePrompt(tag, title, message, name);
    return true;
}

void PermissionsViewController::createGroup(const QString &name)
{
    if (askAgainWhenTaken(NewGroupTag, QStringLiteral("Group Already Exists!"),
                          QStringLiteral("Sorry, that group name already exists, please enter a "
                                         "different name for the new group.") + nameRules, name))
        return;
    // The new group starts with its name alone; the other two texts are empty.
    m_groups.add({name.toLower(), QString(), QString()}, now());
    saveAndReload();
    // The row is looked up by name after adding, since the store decides where the group goes. The
    // name was free before, so the first match is the new group, and editConfig opens the row
    // stored here.
    m_editConfigAlertIndex = getGroupIndex(name);
    editConfig();
}

void PermissionsViewController::renameGroup(const QString &name)
{
    if (askAgainWhenTaken(RenameTag, QStringLiteral("Rename Group"), nameTakenRetry, name))
        return;
    m_groups.rename(m_editConfigAlertIndex, name);
    saveAndReload();
}

void PermissionsViewController::cloneGroup(const QString &name)
{
    if (askAgainWhenTaken(CloneTag, QStringLiteral("Clone Group"), nameTakenRetry, name))
        return;
    // The copy is taken from the row whose menu was opened.
    m_groups.clone(m_editConfigAlertIndex, name.toLower(), now());
    saveAndReload();
}

void PermissionsViewController::deleteGroup()
{
    m_groups.remove(m_editConfigAlertIndex);
    saveAndReload();
}

void PermissionsViewController::saveAndReload()
{
    // Rebuilding also renews the row numbers held by the gears: after row 2 is deleted, the former
    // row 3 is row 2, and its old gear would point one row too far.
    m_host.saveConfig();
    reloadList();
}

} // namespace vq::config
