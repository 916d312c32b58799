#pragma once

#include "platform/RegistryScreen.h"
#include "store/ApiReply.h"
#include "worlds/CataloguePreviews.h"
#include "worlds/CreatedWorldMenu.h"
#include "worlds/WorldLists.h"

#include <QHash>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>

#include <chrono>
#include <memory>

class QButtonGroup;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace vq::platform {
class AnswerWait;
}

namespace vq::worlds {

class CatalogueRow;
class WorldsHost;

// The Worlds tab: two segments over one table. The catalogue lists the account server's worlds
// with a sort header and their state on this device; My Worlds lists the created worlds with
// their settings menu, the downloaded worlds, and the account's worlds that have an update or
// are not downloaded yet. A tap on a world of the catalogue or of the account opens the world
// detail popup, which leaves the screen in place behind it. Everything is rebuilt each time the
// tab comes on screen; a rebuild of the table keeps its scroll position.
class WorldsViewController : public platform::RegistryScreen
{
    Q_OBJECT
public:
    enum class RowKind { Intro, Empty, Created, Downloaded, Update, NotDownloaded, Catalogue };

    static constexpr int catalogueSegment = 0;
    static constexpr int myWorldsSegment = 1;

    WorldsViewController(platform::ScreenEnvironment &screenEnvironment,
                         QPointer<WorldsViewController> &registryEntry, WorldsHost &host,
                         QObject *parent = nullptr);
    ~WorldsViewController() override;

    // Rebuilds every list from the folders and asks the account server for the catalogue.
    void reloadWorlds();
    int worldSegment() const;
    void setWorldSegment(int segment);
    WorldLists::SortKey sortIndex() const { return m_lists.sortKey(); }
    void sortSegmentChange(int index);
    void searchBarTextDidChange(const QString &text);
    void searchBarSearchButtonClicked();
    bool isSearching() const { return m_isSearching; }
    // How long the catalogue request waits for the account service, which never answers some.
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }

    // The table as it stands.
    int numberOfSections() const;
    int numberOfRows(int section) const;
    RowKind rowKind(int section, int row) const;
    double heightForRow(int section, int row) const;
    double heightForHeader(int section) const;
    QWidget *rowView(int section, int row) const;
    QWidget *headerView(int section) const;
    // A tap on a row: opens the popup for a world of the catalogue or of the account.
    void tableViewWillSelectRow(int section, int row);
    // The settings button of a created world's row.
    void editWorldClick(int row);

    const WorldLists &lists() const { return m_lists; }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool signedIn() const;
    const QList<QJsonObject> &entriesOf(int section) const;
    bool isEmptyListSection(int section) const;
    void reloadTable();
    void runSearch();
    void requestCatalogue(std::shared_ptr<const int> keptScroll);
    // A catalogue request that failed or timed out: the lists stay as the folders left them.
    void catalogueFailed();
    int scrollPosition() const;
    QWidget *makeRow(int section, int row);
    QWidget *makeCreatedRow(int row);
    QWidget *makeEntryRow(RowKind kind, const QJsonObject &entry);
    QWidget *makeCatalogueRow(const QJsonObject &entry);
    QWidget *makeSortHeader();
    // Rows that are on screen or about to come on screen.
    bool isInReach(const QWidget *row) const;
    // Gives the rows in reach their previews from the cache, and asks once per row for those
    // not cached.
    void loadPreviewsInReach();
    void previewArrived(const QString &cachePath);
    void resizeRows();

    WorldsHost &m_host;
    CreatedWorldMenu m_menu;
    WorldLists m_lists;
    bool m_isSearching = false;
    QString m_searchText;
    // The latest catalogue request.
    QPointer<platform::AnswerWait> m_catalogueWait;
    std::chrono::milliseconds m_requestTimeout = store::unansweredRequestTimeout;
    // Where the table stood when a rebuild of every list began: the lists are empty until the
    // catalogue comes, and its reply puts the table back there. Owned by the catalogue requests
    // under way, so that it ends with them however they end, a reply that never comes included.
    std::weak_ptr<const int> m_keptScroll;
    QTextDocument m_myWorldsIntroString;
    QTextDocument m_getWorldsIntroString;

    QButtonGroup *m_segments = nullptr;
    QLineEdit *m_searchBar = nullptr;
    QScrollArea *m_tableView = nullptr;
    // Watched for resizes; compared without going through its scroll area, which may be part way
    // through its destruction when the viewport's last events arrive.
    QPointer<QWidget> m_tableViewport;
    QPointer<QWidget> m_tableContent;
    QHash<QPair<int, int>, QPointer<QWidget>> m_rows;
    QHash<int, QPointer<QWidget>> m_headers;

    // Catalogue rows still without their preview.
    struct AwaitingPreview
    {
        QPointer<CatalogueRow> row;
        QJsonObject entry;
        QString cachePath;
        bool asked = false;
    };
    QList<AwaitingPreview> m_awaitingPreviews;
    CataloguePreviews m_previews;
    // Runs loadPreviewsInReach once the table has laid out after a rebuild, a scroll or a resize.
    QTimer m_previewCheck;
};

} // namespace vq::worlds
