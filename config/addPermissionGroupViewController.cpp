/*
 * Lets the user switch the options and commands of one permission group on and off. Loading the
 * view copies the group out of the store and builds one row per catalogue item, options first and
 * commands after them. A switch click changes the copied group, writes it back to the store and
 * updates the related switches on screen; rows elsewhere refresh when they scroll into view. Done
 * writes the group once more, saves the configuration and dismisses the screen. The index of the
 * group to edit has to be set before the view loads.
 */
#include "config/addPermissionGroupViewController.h"

#include "config/SettingsHost.h"
#include "platform/AccentColor.h"
#include "platform/ScreenEnvironment.h"
#include "platform/TableView.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace vq::config {

namespace {

constexpr int headingRowHeight = 30;
constexpr int entryRowHeight = 50;

} // namespace

QString groupEditorIntroText()
{
    return QStringLiteral(
        "<span style=\"font-family: Helvetica; font-size: 14pt;\">Please select the commands and "
        "options you want to enable for this permission group.<br><br></span>"
        "<span style=\"font-family: Helvetica; font-size: 14pt; font-weight: bold;\">NOTE: Some "
        "permissions are grouped, so may also enable other permissions in that group. (Eg. Save-on "
        "will also enable Save-off).</span>");
}

// Only keeps what it is given; the registry entry is not set until viewDidLoad.
addPermissionGroupViewController::addPermissionGroupViewController(
    platform::ScreenEnvironment &environment, QPointer<addPermissionGroupViewController> &registryEntry,
    SettingsHost &host, QObject *parent)
    : platform::Screen(parent), m_environment(environment), m_registryEntry(registryEntry), m_host(host)
{
}

addPermissionGroupViewController::~addPermissionGroupViewController() = default;

// Built afresh from the store's core info on each call. Rows remember only their index into it, so
// those arrays must keep their order while rows exist.
PermissionCatalogue addPermissionGroupViewController::catalogue(Section section) const
{
    const store::CoreInfo &info = m_host.configStore().coreInfo();
    return section == OptionsSection ? PermissionCatalogue::options(info.optionsTextArray)
                                     : PermissionCatalogue::commands(info.cmdsTextArray);
}

// Answers a copy for display; switchChanged takes a reference to the member instead, because it
// has to modify the list. Without a loaded group the list is empty.
QString addPermissionGroupViewController::groupList(Section section) const
{
    if (!m_group)
        return {};
    return section == OptionsSection ? m_group->options : m_group->perms;
}

QWidget *addPermissionGroupViewController::loadView()
{
    auto *view = new QWidget;
    auto *page = new QVBoxLayout(view);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *navBar = new QWidget(view);
    navBar->setObjectName(QStringLiteral("navBar"));
    auto *bar = new QHBoxLayout(navBar);
    bar->setContentsMargins(10, 6, 10, 6);
    m_navigationTitle = new QLabel(navBar);
    m_navigationTitle->setAlignment(Qt::AlignCenter);
    auto *doneButton = new QPushButton(tr("Done"), navBar);
    doneButton->setObjectName(QStringLiteral("doneButton"));
    doneButton->setFlat(true);
    connect(doneButton, &QPushButton::clicked, this, &addPermissionGroupViewController::doneClick);
    bar->addWidget(m_navigationTitle, 1);
    bar->addWidget(doneButton);
    page->addWidget(navBar);

    m_table = new platform::TableView(view);
    page->addWidget(m_table, 1);
    // Scrolling is what brings stale switches up to date, since switchChanged updates only the
    // rows on screen.
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &addPermissionGroupViewController::refreshRowsComingOnScreen);
    return view;
}

void addPermissionGroupViewController::viewDidLoad()
{
    m_registryEntry = this;
    const store::ConfigStore &store = m_host.configStore();
    m_configKey = store.permissionsConfigArray().value(m_editConfigAlertIndex);
    m_group.reset();
    // If the key is not in the store, m_group stays empty: the title is blank, and switch clicks
    // change nothing.
    if (store.permissionsConfig().contains(m_configKey))
        m_group = store.permissionsConfig().value(m_configKey);
    m_navigationTitle->setText(m_group ? m_group->name : QString());

    auto *intro = new QLabel(groupEditorIntroText());
    intro->setObjectName(QStringLiteral("intro"));
    intro->setWordWrap(true);
    intro->setContentsMargins(15, 20, 15, 20);
    m_table->addHeaderView(intro);
    m_rows.clear();
    addCatalogueRows(m_table->rows(), OptionsSection);
    addCatalogueRows(m_table->rows(), CommandsSection);
    // Lays the rows out now, because the refresh that follows decides by their positions, which
    // are not settled until the layout has run.
    m_table->widget()->layout()->activate();
    refreshRowsComingOnScreen();
}

// The view may have a different size once shown than it had in viewDidLoad, so more rows can have
// come into the viewport.
void addPermissionGroupViewController::viewDidAppear()
{
    refreshRowsComingOnScreen();
}

// The rows point at widgets of the view, so they go before the view is released. The registry
// entry is cleared only while it still names this screen, which leaves an entry set by another
// instance alone.
void addPermissionGroupViewController::viewDidDisappear()
{
    m_rows.clear();
    if (m_registryEntry == this)
        m_registryEntry = nullptr;
    releaseView();
}

void addPermissionGroupViewController::didReceiveMemoryWarning()
{
    m_environment.releaseMemory();
}

void addPermissionGroupViewController::addCatalogueRows(QLayout *column, Section section)
{
    const PermissionCatalogue items = catalogue(section);
    for (qsizetype index = 0; index < items.items.size(); ++index) {
        m_rows.append({section, index, nullptr, nullptr, nullptr});
        // This reference holds only until the next append, which may move the list's storage; it
        // must not be kept beyond this pass.
        Row &row = m_rows.last();
        // An item without an entry is a section heading given as plain text. Headings use up an
        // index too: with a heading at 0 and two entries after it, the switches belong to indexes
        // 1 and 2.
        const std::optional<QJsonObject> entry = items.entryAt(index);
        row.view = entry ? makeEntryRow(row, *entry) : makeHeadingRow(items.items.at(index).toString());
        column->addWidget(row.view);
    }
}

QWidget *addPermissionGroupViewController::makeHeadingRow(const QString &text)
{
    auto *heading = new QLabel(text);
    heading->setFixedHeight(headingRowHeight);
    heading->setContentsMargins(15, 0, 15, 0);
    heading->setStyleSheet(QStringLiteral("background: %1; color: white; font-size: 15pt;").arg(platform::accentStyleColor()));
    return heading;
}

QWidget *addPermissionGroupViewController::makeEntryRow(Row &row, const QJsonObject &entry)
{
    auto *cell = new QWidget;
    cell->setFixedHeight(entryRowHeight);
    auto *line = new QHBoxLayout(cell);
    line->setContentsMargins(15, 0, 15, 0);
    auto *texts = new QVBoxLayout;
    const QString title = entry.value(row.section == OptionsSection ? QLatin1String("name") : QLatin1String("cmd")).toString();
    row.title = new QLabel(title, cell);
    auto *subtitle = new QLabel(entry.value(QLatin1String("sdesc")).toString(), cell);
    subtitle->setFont(QFont(QStringLiteral("Helvetica"), 11));
    subtitle->setStyleSheet(QStringLiteral("color: rgba(0, 0, 0, 0.4);"));
    texts->addWidget(row.title);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);

    row.toggle = new QCheckBox(cell);
    const Section section = row.section;
    const qsizetype index = row.index;
    // The lambda captures section and index by value because the Row may move as the list grows.
    // It listens to clicked, not toggled: setChecked does not emit clicked, so showing a state
    // from code never comes back as a user change.
    connect(row.toggle, &QCheckBox::clicked, this, [this, section, index](bool on) {
        section == OptionsSection ? optionSwitchChanged(index, on) : cmdSwitchChanged(index, on);
    });
    line->addWidget(row.toggle);
    showSwitchState(row);
    return cell;
}

// Works the state out from the catalogue and the group's current list, so it is right however many
// changes the row missed while off screen. Forced entries are shown but cannot be clicked. Heading
// rows have no switch and are skipped.
void addPermissionGroupViewController::showSwitchState(const Row &row)
{
    const PermissionCatalogue items = catalogue(row.section);
    const std::optional<QJsonObject> entry = items.entryAt(row.index);
    if (!row.toggle || !entry)
        return;
    row.toggle->setEnabled(!items.isForced(*entry));
    row.toggle->setChecked(items.isEnabled(*entry, groupList(row.section)));
}

bool addPermissionGroupViewController::isOnScreen(const QWidget *rowView) const
{
    if (!m_table || !rowView)
        return false;
    const QWidget *viewport = m_table->viewport();
    // The row's rectangle in viewport coordinates; partly visible counts as on screen. With a
    // viewport 400 high, a 50 high row at y = -20 covers -20 to 29 and counts, while one at y =
    // 400 does not.
    const QRect shown(rowView->mapTo(viewport, QPoint(0, 0)), rowView->size());
    return shown.intersects(viewport->rect());
}

// Refreshes a row only as it passes from off screen to on screen, then remembers where it stands.
// Rows that stay visible are left alone, so whoever changes the group must update those directly,
// as switchChanged does.
void addPermissionGroupViewController::refreshRowsComingOnScreen()
{
    for (Row &row : m_rows) {
        const bool onScreen = isOnScreen(row.view);
        if (onScreen && !row.onScreen)
            showSwitchState(row);
        row.onScreen = onScreen;
    }
}

// Indexes start at 0 in both sections, so the section is needed to tell rows apart. The pointer is
// good only until m_rows next changes.
const addPermissionGroupViewController::Row *addPermissionGroupViewController::findRow(Section section,
                                                                                       qsizetype index) const
{
    for (const Row &row : m_rows) {
        if (row.section == section && row.index == index)
            return &row;
    }
    return nullptr;
}

// Null for a heading as well as for a row that does not exist.
QCheckBox *addPermissionGroupViewController::switchAt(Section section, qsizetype row) const
{
    const Row *found = findRow(section, row);
    return found ? found->toggle : nullptr;
}

QLabel *addPermissionGroupViewController::rowTitle(Section section, qsizetype row) const
{
    const Row *found = findRow(section, row);
    return found ? found->title : nullptr;
}

void addPermissionGroupViewController::scrollToRow(Section section, qsizetype row)
{
    const Row *found = findRow(section, row);
    // Zero margins scroll just far enough to show the row. If the scroll bar moves, its signal
    // refreshes the rows that appear.
    if (m_table && found && found->view)
        m_table->ensureWidgetVisible(found->view, 0, 0);
}

void addPermissionGroupViewController::optionSwitchChanged(qsizetype row, bool on)
{
    switchChanged(OptionsSection, row, on);
}

void addPermissionGroupViewController::cmdSwitchChanged(qsizetype row, bool on)
{
    switchChanged(CommandsSection, row, on);
}

void addPermissionGroupViewController::switchChanged(Section section, qsizetype row, bool on)
{
    if (!m_group)
        return;
    // Brings the onScreen flags up to date first, since the partner loop below relies on them.
    refreshRowsComingOnScreen();
    // A reference into m_group, so assigning the new list changes the group that is stored next.
    QString &list = section == OptionsSection ? m_group->options : m_group->perms;
    const PermissionToggle toggle = togglePermission(catalogue(section), row, on, list);
    list = toggle.list;
    // The store gets every change at once, but saveConfig is called only from doneClick.
    m_host.configStore().setPermissionGroup(m_configKey, *m_group);
    // Partners on screen follow at once; the others show their state when they come into view.
    for (qsizetype partner : toggle.followingRows) {
        const Row *shown = findRow(section, partner);
        if (shown && shown->onScreen && shown->toggle)
            shown->toggle->setChecked(on);
    }
}

// The group goes into the store before saveConfig, so the save includes it. With no group loaded,
// Done still saves and closes.
void addPermissionGroupViewController::doneClick()
{
    if (m_group)
        m_host.configStore().setPermissionGroup(m_configKey, *m_group);
    m_host.saveConfig();
    dismissScreen(true);
}

} // namespace vq::config
