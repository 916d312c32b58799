/*
 * Shows the online worlds and the user's own as a table of widgets that is rebuilt from the lists.
 * A reload reads the folders, draws the table and, when signed in, asks for the catalogue, whose
 * reply draws it again. Row counts, kinds and widgets follow from the lists, the segment, the
 * sign-in state and the search flag, so a change to one of them needs a table rebuild. The scroll
 * position survives the two draws through a shared value that the pending reply owns. Preview
 * images come later, for rows near the visible area.
 */
#include "worlds/WorldsViewController.h"

#include "platform/AnswerWait.h"
#include "platform/ScreenEnvironment.h"
#include "platform/ScreenFactory.h"
#include "worlds/WorldCatalogEntry.h"
#include "worlds/WorldCells.h"
#include "worlds/WorldFolders.h"
#include "worlds/WorldImages.h"
#include "worlds/WorldsHost.h"

#include <QButtonGroup>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace vq::worlds {

namespace {

using Entries = WorldLists::Entries;

constexpr int emptyRowHeight = 50;
constexpr int myWorldsRowHeight = 55;
constexpr int sortHeaderHeight = 45;
constexpr int listHeaderHeight = 30;
const QString getWorldsRequest = QStringLiteral("get_worlds");

// My Worlds' list sections, 1 to 4.
enum MyWorldsSection { Created = 1, Downloaded = 2, Update = 3, NotDownloaded = 4 };

// The blank first title stands for the intro section, so that a section number can be used
// directly as the index.
const QString sectionTitles[] = {QString(), QStringLiteral("Created Worlds"),
                                 QStringLiteral("Downloaded Worlds"),
                                 QStringLiteral("Updates Available"),
                                 QStringLiteral("Your Worlds Not Downloaded Yet")};

void appendText(QTextDocument &document, const QString &text, bool bold)
{
    QTextCursor cursor(&document);
    // Text goes in at the end, so successive calls build up one document whose parts can differ in
    // weight.
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setFont(QFont(QStringLiteral("Helvetica"), 14, bold ? QFont::Bold : QFont::Normal));
    cursor.insertText(text, format);
}

// Button ids are the positions in the title list, and callers use them as segment or sort key
// numbers. The order of the titles therefore has to follow those values.
QWidget *segmentedControl(const QStringList &titles, int selected, QButtonGroup *group,
                          QWidget *parent)
{
    auto *control = new QWidget(parent);
    auto *layout = new QHBoxLayout(control);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(0);
    for (int index = 0; index < titles.size(); ++index) {
        auto *button = new QPushButton(titles[index], control);
        button->setCheckable(true);
        button->setChecked(index == selected);
        group->addButton(button, index);
        layout->addWidget(button);
    }
    return control;
}

} // namespace

WorldsViewController::WorldsViewController(platform::ScreenEnvironment &screenEnvironment,
                                           QPointer<WorldsViewController> &registryEntry,
                                           WorldsHost &host, QObject *parent)
    : RegistryScreen(screenEnvironment, parent),
      m_host(host),
      m_menu(host, [this] { reloadWorlds(); }),
      m_previews(host, [self = QPointer(this)](const QString &cachePath) {
          // The guarded pointer turns null when the screen is destroyed, so a preview that arrives
          // after that is dropped.
          if (self)
              self->previewArrived(cachePath);
      })
{
    registerIn(registryEntry);
    setTitle(QStringLiteral("Worlds"));
    // Starting a running timer restarts it, so a burst of scroll and resize events ends in one
    // check once the event loop is free.
    m_previewCheck.setSingleShot(true);
    m_previewCheck.setInterval(0);
    connect(&m_previewCheck, &QTimer::timeout, this, &WorldsViewController::loadPreviewsInReach);
}

WorldsViewController::~WorldsViewController() = default;

QWidget *WorldsViewController::loadView()
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_segments = new QButtonGroup(view);
    column->addWidget(segmentedControl({QStringLiteral("Online Worlds"), QStringLiteral("My Worlds")},
                                       catalogueSegment, m_segments, view));
    m_searchBar = new QLineEdit(view);
    m_searchBar->setPlaceholderText(QStringLiteral("Search"));
    m_searchBar->setClearButtonEnabled(true);
    column->addWidget(m_searchBar);

    m_tableView = new QScrollArea(view);
    m_tableView->setWidgetResizable(true);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableViewport = m_tableView->viewport();
    // Row heights depend on the viewport's width, so its resize events are watched, not those of
    // the scroll area around it.
    m_tableViewport->installEventFilter(this);
    // The overload without arguments is picked on purpose: the other one would take the scroll
    // value as the timer's interval in milliseconds.
    connect(m_tableView->verticalScrollBar(), &QScrollBar::valueChanged, &m_previewCheck,
            qOverload<>(&QTimer::start));
    column->addWidget(m_tableView, 1);
    return view;
}

void WorldsViewController::viewDidLoad()
{
    RegistryScreen::viewDidLoad();
    connect(m_segments, &QButtonGroup::idClicked, this, &WorldsViewController::setWorldSegment);
    connect(m_searchBar, &QLineEdit::textChanged, this,
            &WorldsViewController::searchBarTextDidChange);
    connect(m_searchBar, &QLineEdit::returnPressed, this,
            &WorldsViewController::searchBarSearchButtonClicked);
    m_lists.setSortKey(WorldLists::SortKey::Id);
    m_isSearching = false;
    m_searchText.clear();
    m_keptScroll.reset();

    // The intro documents are members and text is appended to them, so they are cleared first;
    // otherwise a second load of the view would double the text.
    m_myWorldsIntroString.clear();
    appendText(m_myWorldsIntroString,
               QStringLiteral("Rename, Clone (to create backups etc), or Delete your worlds here by "
                              "tapping the settings button next to the world you want to edit.\n\n"),
               false);
    appendText(m_myWorldsIntroString,
               QStringLiteral("WANRING: Once you delete a world it is gone FOREVER. There is no way "
                              "to recover a deleted world.\n\n"),
               true);
    m_getWorldsIntroString.clear();
    appendText(m_getWorldsIntroString,
               QStringLiteral("Worlds made by the community, ready to play. Tap a world to see its "
                              "pictures and download it, or to update it when a newer version is "
                              "out.\n\n"),
               false);
}

void WorldsViewController::viewWillAppear()
{
    RegistryScreen::viewWillAppear();
    reloadWorlds();
}

bool WorldsViewController::signedIn() const
{
    return !m_host.signedInUserId().isEmpty();
}

int WorldsViewController::worldSegment() const
{
    // Before the view is loaded there are no buttons to ask, and the online segment counts as
    // selected.
    return m_segments ? m_segments->checkedId() : catalogueSegment;
}

void WorldsViewController::setWorldSegment(int segment)
{
    // Checking the button from code does not emit idClicked, so this does not call the method
    // again; for a user's click the button is already checked.
    if (QAbstractButton *button = m_segments->button(segment))
        button->setChecked(true);
    // A search that stays active follows the segment it now shows.
    if (m_isSearching)
        runSearch();
    reloadTable();
}

void WorldsViewController::reloadWorlds()
{
    if (!isViewLoaded())
        return;
    // While a reply is pending, the position kept by the first reload is used again. Say the owner
    // was at 900: clearing the catalogue shortens the table and pushes the bar back to 0, and a
    // second reload measuring now would keep 0.
    std::shared_ptr<const int> keptScroll = m_keptScroll.lock();
    if (!keptScroll) {
        keptScroll = std::make_shared<const int>(scrollPosition());
        m_keptScroll = keptScroll;
    }
    m_lists.reloadFromFolders(m_host.documentsPath());
    // The folder reload has emptied the search results along with the lists, so an active search
    // has to be filled again before the table is drawn.
    if (m_isSearching)
        runSearch();
    reloadTable();
    // Signed in, the kept position passes to the request so that the second draw can restore it.
    // Signed out, no second draw follows and it is dropped at once.
    if (signedIn())
        requestCatalogue(std::move(keptScroll));
    else
        m_keptScroll.reset();
}

int WorldsViewController::scrollPosition() const
{
    return m_tableView ? m_tableView->verticalScrollBar()->value() : 0;
}

void WorldsViewController::requestCatalogue(std::shared_ptr<const int> keptScroll)
{
    m_host.showLoader(this);
    // Only the reply of the latest request is used; one the account service never answers (a
    // refusal) fails when the time is up, as a failed request does.
    if (m_catalogueWait)
        m_catalogueWait->abandon();
    // This call's own share keeps the scroll value alive while the previous request is abandoned
    // and until the new reply's handler has taken it over.
    m_catalogueWait = new platform::AnswerWait(m_requestTimeout, [this] { catalogueFailed(); }, this);
    // The reply holds the kept position for as long as it may still come.
    m_host.sendServerRequest(
        getWorldsRequest, {{QStringLiteral("playerId"), m_host.signedInUserId()}},
        m_catalogueWait->answer([this, keptScroll = std::move(keptScroll)](
                                    const QString &data, const QByteArray &, bool failed) {
            if (failed) {
                catalogueFailed();
                return;
            }
            // The loader goes away before the view is checked, so it also ends when the view has
            // been unloaded in the meantime.
            m_host.hideLoader();
            if (!isViewLoaded())
                return;
            // The reply changes the full lists, so the search results copied from them are
            // refreshed before the rows are built.
            m_lists.applyCatalogue(data);
            if (m_isSearching)
                runSearch();
            reloadTable();
            // This follows the table's rebuild, which reads the kept position. From here on, a
            // reload measures the scroll bar afresh.
            m_keptScroll.reset();
        }));
}

void WorldsViewController::catalogueFailed()
{
    m_host.hideLoader();
    // No second draw will come, so the next reload should start from the current position. The
    // rows built from the folders stay on screen.
    m_keptScroll.reset();
    m_host.connectionError();
}

void WorldsViewController::sortSegmentChange(int index)
{
    // The index is a button id, 0 to 2 in the order of the sort header's titles, which matches the
    // SortKey values.
    m_lists.setSortKey(static_cast<WorldLists::SortKey>(index));
    reloadTable();
}

void WorldsViewController::searchBarTextDidChange(const QString &text)
{
    m_searchText = text;
    // Clearing the text ends the search. The old results stay in the lists but are not read while
    // the flag is off.
    m_isSearching = !text.isEmpty();
    if (m_isSearching)
        runSearch();
    reloadTable();
}

void WorldsViewController::searchBarSearchButtonClicked()
{
    runSearch();
    reloadTable();
    if (m_searchBar)
        m_searchBar->clearFocus();
}

void WorldsViewController::runSearch()
{
    m_lists.search(worldSegment() == catalogueSegment ? WorldLists::Segment::Catalogue
                                                      : WorldLists::Segment::MyWorlds,
                   m_searchText);
}

// In the online segment the section number is ignored. In My Worlds, callers handle the created
// worlds first, as those are folder names and not entries. The reference points into the lists, so
// it must not be held across a reload or a search.
const QList<QJsonObject> &WorldsViewController::entriesOf(int section) const
{
    if (worldSegment() == catalogueSegment)
        return m_lists.entries(Entries::Catalogue, m_isSearching);
    switch (section) {
    case Downloaded:
        return m_lists.entries(Entries::Downloaded, m_isSearching);
    case Update:
        return m_lists.entries(Entries::Update, m_isSearching);
    default:
        return m_lists.entries(Entries::NotDownloaded, m_isSearching);
    }
}

int WorldsViewController::numberOfSections() const
{
    // Section 0 is the intro. The online segment adds one list; My Worlds adds four, or two when
    // signed out. The two that drop out need the account's worlds and come last, so the other
    // section numbers do not shift.
    if (worldSegment() == catalogueSegment)
        return 2;
    return signedIn() ? 5 : 3;
}

bool WorldsViewController::isEmptyListSection(int section) const
{
    if (section < 1 || section >= numberOfSections())
        return false;
    if (worldSegment() == myWorldsSegment && section == Created)
        return m_lists.createdWorlds(m_isSearching).isEmpty();
    return entriesOf(section).isEmpty();
}

int WorldsViewController::numberOfRows(int section) const
{
    if (section == 0)
        return 1;
    // An empty list still takes one row, for its message: no created worlds give 1 row and three
    // give 3. A row count of 1 therefore does not prove that there is an entry to index.
    if (isEmptyListSection(section))
        return 1;
    if (worldSegment() == myWorldsSegment && section == Created)
        return int(m_lists.createdWorlds(m_isSearching).size());
    return int(entriesOf(section).size());
}

WorldsViewController::RowKind WorldsViewController::rowKind(int section, int) const
{
    if (section == 0)
        return RowKind::Intro;
    // The empty case is decided before the list kinds, so code that handles those kinds can index
    // the list with the row number.
    if (isEmptyListSection(section))
        return RowKind::Empty;
    if (worldSegment() == catalogueSegment)
        return RowKind::Catalogue;
    switch (section) {
    case Created:
        return RowKind::Created;
    case Downloaded:
        return RowKind::Downloaded;
    case Update:
        return RowKind::Update;
    default:
        return RowKind::NotDownloaded;
    }
}

double WorldsViewController::heightForRow(int section, int row) const
{
    const double width = m_tableView ? m_tableView->viewport()->width() : 0;
    switch (rowKind(section, row)) {
    case RowKind::Intro:
        // While searching, the intro shrinks to nothing but keeps its section and row, so the
        // numbering of the other rows stays the same.
        return m_isSearching ? 0
                             : IntroRow::heightFor(worldSegment() == catalogueSegment
                                                       ? m_getWorldsIntroString
                                                       : m_myWorldsIntroString,
                                                   width);
    case RowKind::Empty:
        return emptyRowHeight;
    case RowKind::Catalogue:
        return catalogueRowHeight(width);
    default:
        return myWorldsRowHeight;
    }
}

double WorldsViewController::heightForHeader(int section) const
{
    // A height of 0 also tells reloadTable to build no header for the intro section.
    if (section == 0)
        return 0;
    return worldSegment() == catalogueSegment ? sortHeaderHeight : listHeaderHeight;
}

QWidget *WorldsViewController::rowView(int section, int row) const
{
    return m_rows.value({section, row});
}

QWidget *WorldsViewController::headerView(int section) const
{
    return m_headers.value(section);
}

void WorldsViewController::reloadTable()
{
    if (!m_tableView)
        return;
    // A kept position wins over the scroll bar, which may already have been cut back by a shorter
    // table drawn in between.
    const std::shared_ptr<const int> keptScroll = m_keptScroll.lock();
    const int scroll = keptScroll ? *keptScroll : scrollPosition();
    // These refer to the rows of the old content, which setWidget deletes further down, so they
    // are emptied before the new rows are entered.
    m_rows.clear();
    m_headers.clear();
    m_awaitingPreviews.clear();
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int section = 0; section < numberOfSections(); ++section) {
        if (heightForHeader(section) > 0) {
            QWidget *header = worldSegment() == catalogueSegment
                ? makeSortHeader()
                : makeSectionHeader(sectionTitles[section], int(heightForHeader(section)));
            m_headers.insert(section, header);
            rows->addWidget(header);
        }
        for (int row = 0; row < numberOfRows(section); ++row) {
            QWidget *view = makeRow(section, row);
            // Heights are cut to whole pixels, so 150.4 becomes 150; a row of height 0 is hidden
            // as well.
            view->setFixedHeight(int(heightForRow(section, row)));
            view->setVisible(heightForRow(section, row) > 0);
            m_rows.insert({section, row}, view);
            rows->addWidget(view);
            // The tap carries the section and row numbers, not the entry, and they are looked up
            // in the lists at that moment. They fit only as long as the table is rebuilt after
            // each change of the lists.
            if (auto *tappable = qobject_cast<WorldRow *>(view))
                connect(tappable, &WorldRow::tapped, this,
                        [this, section, row] { tableViewWillSelectRow(section, row); });
        }
    }
    rows->addStretch(1);
    m_tableView->setWidget(content); // the previous rows go with their content
    m_tableContent = content;
    // Back where the owner left it, as far as the new rows reach.
    m_tableView->verticalScrollBar()->setValue(scroll);
    // The new rows may not have their final places yet, so the check for previews waits for the
    // timer.
    m_previewCheck.start();
}

// Changes the heights of the existing rows without rebuilding them, which keeps their previews and
// taps. Going from a width of 400 to 532 takes a catalogue row from 150 to 200.
void WorldsViewController::resizeRows()
{
    for (auto row = m_rows.cbegin(); row != m_rows.cend(); ++row) {
        if (row.value())
            row.value()->setFixedHeight(int(heightForRow(row.key().first, row.key().second)));
    }
}

bool WorldsViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tableViewport && event->type() == QEvent::Resize) {
        resizeRows();
        // A new size can bring further rows within reach, even when the scroll bar does not move.
        m_previewCheck.start();
    }
    return RegistryScreen::eventFilter(watched, event);
}

QWidget *WorldsViewController::makeRow(int section, int row)
{
    const RowKind kind = rowKind(section, row);
    switch (kind) {
    case RowKind::Intro:
        return new IntroRow(worldSegment() == catalogueSegment ? &m_getWorldsIntroString
                                                               : &m_myWorldsIntroString);
    case RowKind::Empty: {
        auto *empty = new WorldRow;
        // Signed out, no catalogue is requested and the online list stays empty after a reload, so
        // the message asks for a sign-in.
        auto *label = new QLabel(worldSegment() == catalogueSegment && !signedIn()
                                     ? QStringLiteral("Please Sign In to download worlds.")
                                     : QStringLiteral("No worlds found."),
                                 empty);
        label->setAlignment(Qt::AlignCenter);
        (new QVBoxLayout(empty))->addWidget(label);
        return empty;
    }
    case RowKind::Created:
        return makeCreatedRow(row);
    case RowKind::Catalogue:
        return makeCatalogueRow(entriesOf(section)[row]);
    default:
        return makeEntryRow(kind, entriesOf(section)[row]);
    }
}

QWidget *WorldsViewController::makeCreatedRow(int row)
{
    // The row counts within the list on show, which is the search results during a search. The
    // settings button passes on the same number, and editWorldClick reads it against the same
    // list.
    const QString world = m_lists.createdWorlds(m_isSearching)[row];
    const QString type = worldFolders::shownWorldType(world);
    auto *settings = new QToolButton;
    const QImage icon = settingsIcon();
    settings->setIcon(QIcon(QPixmap::fromImage(icon)));
    settings->setIconSize(icon.size());
    settings->setFixedSize(icon.size());
    settings->setAutoRaise(true);
    settings->setProperty("tag", row);
    connect(settings, &QToolButton::clicked, this, [this, row] { editWorldClick(row); });
    return new SubtitleRow(worldsIcon(), worldFolders::worldName(world),
                           m_isSearching ? type : QStringLiteral("Type: %1").arg(type), settings);
}

QWidget *WorldsViewController::makeEntryRow(RowKind kind, const QJsonObject &entry)
{
    auto *disclosure = new QLabel(QStringLiteral("\u203A"));
    disclosure->setFont(QFont(QString(), 20));
    // Update and not downloaded worlds share the download icon, as both still have something to
    // fetch.
    return new SubtitleRow(kind == RowKind::Downloaded ? worldsIcon() : downloadIcon(),
                           catalogEntry::name(entry), catalogEntry::description(entry),
                           disclosure);
}

QWidget *WorldsViewController::makeCatalogueRow(const QJsonObject &entry)
{
    auto *row = new CatalogueRow;
    row->setWorld(catalogEntry::name(entry), catalogEntry::rating(entry),
                  catalogEntry::downloads(entry));
    switch (m_lists.kindOf(entry)) {
    case WorldKind::Downloaded:
        row->setState(QStringLiteral("Downloaded"), Qt::green);
        break;
    case WorldKind::Update:
        row->setState(QStringLiteral("Update"), Qt::red);
        break;
    case WorldKind::NotDownloaded:
        row->setState(QStringLiteral("Download"), QColor(255, 165, 0));
        break;
    }
    // A null path means no preview is loaded for this row. With a path, a readable file is shown
    // at once, and otherwise the row is queued until it comes within reach.
    const QString cache = m_previews.cachePath(entry);
    const QImage cached = cache.isNull() ? QImage() : QImage(cache);
    if (!cached.isNull())
        row->setPreview(cached);
    else if (!cache.isNull())
        m_awaitingPreviews.append({row, entry, cache});
    return row;
}

QWidget *WorldsViewController::makeSortHeader()
{
    auto *group = new QButtonGroup;
    QWidget *header = segmentedControl({QStringLiteral("Newest"), QStringLiteral("Downloads"),
                                        QStringLiteral("Rating")},
                                       int(m_lists.sortKey()), group, nullptr);
    // The group has to exist before the header is built, so it gets its parent afterwards and is
    // then deleted with the header on the next rebuild.
    group->setParent(header);
    header->setFixedHeight(sortHeaderHeight);
    connect(group, &QButtonGroup::idClicked, this, &WorldsViewController::sortSegmentChange);
    return header;
}

bool WorldsViewController::isInReach(const QWidget *row) const
{
    if (!m_tableViewport || !row || !row->isVisibleTo(m_tableViewport))
        return false;
    // Half a screen ahead either way: the rows a scroll brings next.
    const int ahead = m_tableViewport->height() / 2;
    // With a viewport 600 high, the reach runs from 300 above its top to 300 below its bottom: a
    // row starting at 850 counts, one starting at 900 does not.
    const QRect reach = m_tableViewport->rect().adjusted(0, -ahead, 0, ahead);
    return reach.intersects(QRect(row->mapTo(m_tableViewport, QPoint()), row->size()));
}

void WorldsViewController::loadPreviewsInReach()
{
    if (!isViewLoaded())
        return;
    for (AwaitingPreview &awaiting : m_awaitingPreviews) {
        // Rows that are gone, already filled or too far away are passed over; the distant ones get
        // their turn in a later check.
        if (!awaiting.row || awaiting.row->hasPreview() || !isInReach(awaiting.row))
            continue;
        // It may have come for an earlier row of the same world.
        const QImage cached(awaiting.cachePath);
        if (!cached.isNull()) {
            awaiting.row->setPreview(cached);
        } else if (!awaiting.asked && signedIn()) {
            // The mark is kept per row, so scrolling back and forth does not ask again. A rebuilt
            // table starts with new marks and may ask once more.
            awaiting.asked = true;
            m_previews.fetch(awaiting.entry);
        }
    }
}

void WorldsViewController::previewArrived(const QString &cachePath)
{
    for (const AwaitingPreview &awaiting : std::as_const(m_awaitingPreviews)) {
        // Several rows can share one cache path, so the loop does not stop at the first. A row out
        // of reach is left alone and reads the file when a later check finds it near.
        if (awaiting.cachePath == cachePath && awaiting.row && isInReach(awaiting.row))
            awaiting.row->setPreview(QImage(cachePath));
    }
}

void WorldsViewController::tableViewWillSelectRow(int section, int row)
{
    const RowKind kind = rowKind(section, row);
    WorldKind popupKind = WorldKind::Downloaded;
    switch (kind) {
    case RowKind::Catalogue:
        // The online list mixes all three states, so the kind is looked up by id; in My Worlds the
        // section already tells it.
        popupKind = m_lists.kindOf(entriesOf(section)[row]);
        break;
    case RowKind::Downloaded:
        popupKind = WorldKind::Downloaded;
        break;
    case RowKind::Update:
        popupKind = WorldKind::Update;
        break;
    case RowKind::NotDownloaded:
        popupKind = WorldKind::NotDownloaded;
        break;
    default:
        // Intro, message and created rows open no popup; created worlds are edited through their
        // settings button.
        return;
    }
    // The popup takes its world from the host, so the world is set before the popup is created.
    m_host.setPopupWorld(entriesOf(section)[row], popupKind);
    if (auto popup = environment.storyboard().create(QStringLiteral("WorldDetailViewController"))) {
        // The screen stays as it is behind the popup: closing it shows the same rows again.
        popup->setPresentationStyle(PresentationStyle::OverCurrent);
        presentChild(std::move(popup), false);
    }
}

void WorldsViewController::editWorldClick(int row)
{
    const QStringList &worlds = m_lists.createdWorlds(m_isSearching);
    // The number dates from when the button was built, so one that no longer fits the list is
    // ignored.
    if (row >= 0 && row < worlds.size())
        m_menu.open(worlds[row]);
}

} // namespace vq::worlds
