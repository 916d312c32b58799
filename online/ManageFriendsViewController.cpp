/*
 * Shows the friends screen: three tabs drawn from one set of lists that the host fetches. A tab
 * choice sets the intro text and usually starts a reload, whose answer replaces the lists and
 * rebuilds the table. Rows are known by their position in those lists, so taps count only while
 * lists are loaded. A tap or button opens an alert whose tag tells the click handler what was
 * asked, with the user concerned kept in m_userForAlert. The answer goes out as a server request,
 * and its reply may reload the lists again.
 */
#include "online/ManageFriendsViewController.h"

#include "online/FriendsHost.h"
#include "platform/AnswerWait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace vq::online {

namespace {

constexpr int badgeSide = 14;
const QColor markerBlue(0, 122, 255);

QTextCharFormat helvetica(bool bold)
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Helvetica")});
    format.setFontPointSize(13);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

// The tab's explanation, each part in its font, with line-height multiple 1.8 over the whole.
std::unique_ptr<QTextDocument> introText(const QList<std::pair<QString, bool>> &parts)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    for (const auto &[text, bold] : parts)
        cursor.insertText(text, helvetica(bold));
    // Line height belongs to blocks, not characters, and each "\n" in a part starts a new block.
    // The format is therefore merged over a selection of the whole document; without the selection
    // only the cursor's last block would get the 180 percent spacing.
    QTextBlockFormat spacing;
    spacing.setLineHeight(180, QTextBlockFormat::ProportionalHeight);
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(spacing);
    return document;
}

} // namespace

ManageFriendsViewController::ManageFriendsViewController(platform::ScreenEnvironment &screenEnvironment,
                                                         QPointer<ManageFriendsViewController> &registryEntry,
                                                         FriendsHost &host, QObject *parent)
    : platform::RegistryScreen(screenEnvironment, parent), m_host(host)
{
    registerIn(registryEntry);
    leaveOnEveryDisappearance();
    setTitle(tr("Friends"));
}

ManageFriendsViewController::~ManageFriendsViewController() = default;

QWidget *ManageFriendsViewController::loadView()
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QHBoxLayout;
    auto *backButton = new QToolButton(view);
    backButton->setObjectName(QStringLiteral("backButton"));
    backButton->setText(tr("Back"));
    auto *addButton = new QToolButton(view);
    addButton->setObjectName(QStringLiteral("addButton"));
    addButton->setText(QStringLiteral("+"));
    bar->addWidget(backButton);
    bar->addStretch();
    bar->addWidget(new QLabel(tr("Vesk Friends"), view));
    bar->addStretch();
    bar->addWidget(addButton);
    layout->addLayout(bar);

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    // Stacks a tab button over its 3-pixel marker bar. The two pointers are taken by reference
    // because they are the members that selectTab and marker use later. The bar starts hidden, so
    // no tab looks chosen until selectTab runs.
    const auto makeTab = [view, tabs](const QString &title, QPointer<QPushButton> &button,
                                      QPointer<QWidget> &markerView) {
        auto *column = new QVBoxLayout;
        column->setSpacing(0);
        button = new QPushButton(title, view);
        button->setCheckable(true);
        button->setFlat(true);
        markerView = new QWidget(view);
        markerView->setFixedHeight(3);
        // A plain widget does not paint its palette's Window colour by itself; without this the
        // blue bar would be invisible.
        markerView->setAutoFillBackground(true);
        QPalette palette = markerView->palette();
        palette.setColor(QPalette::Window, markerBlue);
        markerView->setPalette(palette);
        markerView->hide();
        column->addWidget(button);
        column->addWidget(markerView);
        tabs->addLayout(column);
    };
    makeTab(tr("Friends"), m_friendsButton, m_friendsBlue);
    makeTab(tr("Requests"), m_requestsButton, m_requestsBlue);
    makeTab(tr("Blocked"), m_blockedButton, m_blockedBlue);
    layout->addLayout(tabs);

    m_table = new FriendsTable(view);
    layout->addWidget(m_table->widget());

    connect(backButton, &QToolButton::clicked, this, &ManageFriendsViewController::backClick);
    connect(addButton, &QToolButton::clicked, this, &ManageFriendsViewController::addClick);
    // Clicks ask for a refresh each time, so tapping the tab that is already open reloads its
    // lists too.
    connect(m_friendsButton, &QPushButton::clicked, this, [this] { friendsClick(true); });
    connect(m_requestsButton, &QPushButton::clicked, this, [this] { requestsClick(true); });
    connect(m_blockedButton, &QPushButton::clicked, this, [this] { blockedClick(true); });
    connect(m_table, &FriendsTable::rowTapped, this, &ManageFriendsViewController::tableViewWillSelectRow);
    return view;
}

void ManageFriendsViewController::viewDidLoad()
{
    platform::RegistryScreen::viewDidLoad();
    // Dropped before the table is built, so the first rows are the headers with their "none" rows
    // rather than the records of an earlier load.
    m_lists.reset();
    reloadData();
}

void ManageFriendsViewController::viewWillAppear()
{
    platform::RegistryScreen::viewWillAppear();
    m_host.showLoader(this);
}

// Returns null for Tab::None, so callers that dereference the result must pass one of the three
// real tabs, as the loop in selectTab does.
QWidget *ManageFriendsViewController::marker(Tab tab) const
{
    switch (tab) {
    case Tab::Friends:
        return m_friendsBlue;
    case Tab::Requests:
        return m_requestsBlue;
    case Tab::Blocked:
        return m_blockedBlue;
    case Tab::None:
        break;
    }
    return nullptr;
}

void ManageFriendsViewController::selectTab(Tab tab)
{
    // Called for its effect, not its result: the buttons and markers come from loadView and are
    // null before it has run, and the loop below dereferences them.
    view();
    m_tab = tab;
    const std::pair<Tab, QPushButton *> buttons[] = {
        {Tab::Friends, m_friendsButton}, {Tab::Requests, m_requestsButton}, {Tab::Blocked, m_blockedButton}};
    // Sets every button, not just the new one. A checkable button toggles itself on a click, so
    // tapping the open tab would uncheck it if its state were not written again here. Tab::None
    // matches no entry and leaves all three unchecked with their markers hidden.
    for (const auto &[each, button] : buttons) {
        button->setChecked(each == tab);
        marker(each)->setVisible(each == tab);
    }
}

// Sets the tab and its intro but does not redraw the table: the new intro and rows appear when
// reloadData next runs, which with `refresh` is when the lists arrive. Without `refresh` the rows
// on screen stay until something else rebuilds them. The other two tab methods work the same way.
void ManageFriendsViewController::friendsClick(bool refresh)
{
    selectTab(Tab::Friends);
    m_introString = introText(
        {{QStringLiteral("Add new friends to your Vesk Friends list by tapping the + icon on the top right (you "
                         "can also add friends from inside Minecraft PE). Delete friends by tapping the delete "
                         "button next to the friend name. (NOTE: Editing friends here does not affect your "
                         "Google+ friends or circles).\n"),
          false},
         {QStringLiteral("You can also invite Google+ friends who are not part of your Vesk Friends list by "
                         "tapping on a friend listed under 'G+ Friends'. If they already have a Vesk app "
                         "installed they will be invited, otherwise an invite with a download link will be "
                         "sent to their email address."),
          false}});
    if (refresh)
        refreshTable();
}

void ManageFriendsViewController::requestsClick(bool refresh)
{
    selectTab(Tab::Requests);
    m_introString = introText(
        {{QStringLiteral("Tap on a received request for more options. Remove sent requests by tapping the "
                         "delete button next to the user's name. Add new friends by tapping the + icon on the "
                         "top right (you can also add friends from inside Minecraft PE).\n"),
          false},
         {QStringLiteral("NOTE: Editing friends here does not affect your Google+ friends or circles."), true}});
    if (refresh)
        refreshTable();
}

void ManageFriendsViewController::blockedClick(bool refresh)
{
    selectTab(Tab::Blocked);
    m_introString = introText(
        {{QStringLiteral("The following users are blocked from sending you friend requests. Add a user by "
                         "tapping the + icon on the top right. Remove a user from the list by tapping the "
                         "delete button next to the friend name."),
          false}});
    if (refresh)
        refreshTable();
}

void ManageFriendsViewController::refreshTable()
{
    m_host.showLoader(this);
    // The old rows stay on screen during the reload, but with no lists deleteButtonClick and
    // tableViewWillSelectRow return at once, so a tap on an old row cannot act on a record.
    m_lists.reset();
    // Only the latest reload is answered; one the client never answers fails when the time is up.
    // The reload is two transfers in a row: the time starts afresh when the lists have come, so
    // that a slow reload that goes on is not given up.
    if (m_reload)
        m_reload->abandon();
    m_reload = new platform::AnswerWait(m_requestTimeout, [this] { reloadFailed(); }, this);
    // Success and failure both go through the same wait, so an abandoned reload cannot fill the
    // lists in place of the newer one. The data is read from the host inside the answer, not
    // passed to it.
    m_host.getFriends(
        m_reload->answer([this] {
            const QJsonObject data = m_host.friendsData();
            const auto list = [&data](const char *key) { return sortedRecords(data.value(QLatin1String(key)).toObject()); };
            // Filled by position: friends, received requests, sent requests, blocked users,
            // contacts. The order must follow the members of Lists, or records would show up under
            // the wrong header.
            m_lists = Lists{list("f"), list("fri"), list("frs"), list("bl"), list("g")};
            showBadge(int(m_lists->received.size()));
            // Rebuilds for the tab selected now, which may differ from the one that started the
            // reload; all five lists are loaded together, so any tab can be drawn.
            reloadData();
            m_host.hideLoader();
        }),
        m_reload->answer([this] { reloadFailed(); }), m_reload->progress());
}

// Reached both by a reported error and by the time-out. Unlike a failed request in send, which
// leaves the screen open, a failed reload closes it, since there are no lists left to show.
void ManageFriendsViewController::reloadFailed()
{
    m_host.hideLoader();
    m_host.connectionError();
    dismissScreen(true);
}

void ManageFriendsViewController::showBadge(int receivedRequests)
{
    // The old badge goes first, so a count of zero leaves none and a new count never lies on top
    // of the previous one.
    delete m_requestsBadge;
    if (receivedRequests < 1 || !m_requestsButton)
        return;
    m_requestsBadge = new QLabel(QStringLiteral("%1").arg(receivedRequests), m_requestsButton);
    m_requestsBadge->setObjectName(QStringLiteral("requestsBadge"));
    m_requestsBadge->setAlignment(Qt::AlignCenter);
    m_requestsBadge->setFixedSize(badgeSide, badgeSide);
    m_requestsBadge->setStyleSheet(QStringLiteral("color: white; background: rgb(255, 0, 0); font-family: "
                                                  "Helvetica; font-size: 10pt; border-radius: 7px; "
                                                  "border: 1px solid transparent;"));
    const QFontMetrics metrics(m_requestsButton->font());
    const int titleWidth = metrics.horizontalAdvance(m_requestsButton->text());
    // The title is taken as centred in the button, and the badge goes 3 pixels to its right,
    // centred vertically. For a button 120 by 30 with a title 60 wide, titleLeft is 30 and the
    // badge lands at x = 30 + 60 + 3 = 93, y = (30 - 14) / 2 = 8.
    const int titleLeft = (m_requestsButton->width() - titleWidth) / 2;
    m_requestsBadge->move(titleLeft + titleWidth + 3, (m_requestsButton->height() - badgeSide) / 2);
    // A child created after its parent has been shown stays hidden until it is shown explicitly.
    m_requestsBadge->show();
}

// Rebuilds the whole table from m_tab, m_introString and m_lists. The intro row comes first and
// each list follows under its own header; tableViewWillSelectRow relies on that order, so a
// section added or moved here changes the numbers it must test. Does nothing while there is no
// table.
void ManageFriendsViewController::reloadData()
{
    if (!m_table)
        return;
    m_table->clear();
    const QTextDocument noIntro;
    m_table->addIntroRow(m_introString ? *m_introString : noIntro);
    using Kind = FriendsTable::RowKind;
    // Null until a reload has answered; addListSection then writes the header with a "none" row,
    // just as it does for an empty list.
    const Lists *lists = m_lists ? &*m_lists : nullptr;
    switch (m_tab) {
    case Tab::Friends:
        addListSection(QStringLiteral("Vesk Friends"), lists ? &lists->friends : nullptr, Kind::Removable);
        addListSection(QStringLiteral("G+ Friends (Tap to invite)"), lists ? &lists->contacts : nullptr, Kind::Plain);
        break;
    case Tab::Requests:
        addListSection(QStringLiteral("Received Requests"), lists ? &lists->received : nullptr, Kind::Disclosure);
        addListSection(QStringLiteral("Sent Requests"), lists ? &lists->sent : nullptr, Kind::Removable);
        break;
    case Tab::Blocked:
        addListSection(QStringLiteral("Blocked Users"), lists ? &lists->blocked : nullptr, Kind::Removable);
        break;
    case Tab::None:
        addListSection(QString(), nullptr, Kind::Plain);
        break;
    }
}

void ManageFriendsViewController::addListSection(const QString &title, const QList<FriendRecord> *list,
                                                 FriendsTable::RowKind kind)
{
    m_table->addHeader(title);
    if (!list || list->isEmpty()) {
        m_table->addNoneRow();
        return;
    }
    for (const FriendRecord &record : *list) {
        if (QToolButton *deleteButton = m_table->addFriendRow(record, kind)) {
            // The tag is the row's position in `list`, which deleteButtonClick uses as an index.
            // It is copied into the lambda, so the connection does not depend on the record or the
            // loop.
            const int tag = deleteButton->property("tag").toInt();
            connect(deleteButton, &QToolButton::clicked, this, [this, tag] { deleteButtonClick(tag); });
        }
    }
}

// The tag is the only thing that tells alertViewClickedButtonAtIndex what the alert was about.
// `withField` adds the nickname field and a filter on what can be typed into it.
void ManageFriendsViewController::openDialog(int tag, const QString &title, const QString &message,
                                             const QString &cancel, const QStringList &others, bool withField)
{
    auto *alert = new platform::Alert(title, message, this, cancel, others);
    alert->setTag(tag);
    if (withField) {
        alert->addTextField(QStringLiteral("Enter Nickname or email"));
        alert->setTextFilter(&acceptsFriendPromptEdit);
    }
    alert->present();
}

void ManageFriendsViewController::openAboutUser(int tag, const FriendRecord &user, const QString &title,
                                                const QString &message)
{
    // Kept as a copy, because a reload may replace m_lists while the alert is still open and a
    // position in the old list would then mean someone else.
    m_userForAlert = user;
    openDialog(tag, title, message, QStringLiteral("Cancel"), {QStringLiteral("OK")});
}

void ManageFriendsViewController::addClick()
{
    // Only the Blocked tab turns "+" into a block prompt; the other tabs, and no tab at all, ask
    // for a friend to add.
    if (m_tab == Tab::Blocked) {
        openDialog(BlockUserTag, QStringLiteral("Block User"),
                   QStringLiteral("Please enter the nickname or email address of the user you wish to block "
                                  "from sending you friend requests."),
                   QStringLiteral("Cancel"), {QStringLiteral("OK")}, true);
        return;
    }
    openDialog(AddFriendTag, QStringLiteral("Add Friend"),
               QStringLiteral("Please enter the nickname or email address of the person you wish to add."),
               QStringLiteral("Cancel"), {QStringLiteral("OK")}, true);
}

void ManageFriendsViewController::backClick()
{
    dismissScreen(true);
}

// The open tab decides which list the tag points into: friends, sent requests or blocked users,
// the three lists drawn with Removable rows. A tag past the end is ignored, so tag 2 in a list of
// two opens nothing.
void ManageFriendsViewController::deleteButtonClick(int tag)
{
    if (!m_lists || tag < 0)
        return;
    const auto open = [this, tag](const QList<FriendRecord> &list, int alertTag, const QString &title,
                                  const QString &message) {
        if (tag < list.size())
            openAboutUser(alertTag, list[tag], title, message.arg(displayNameOf(list[tag])));
    };
    switch (m_tab) {
    case Tab::Friends:
        open(m_lists->friends, RemoveFriendTag, QStringLiteral("Remove Friend"),
             QStringLiteral("Are you sure you want to unfriend '%1'?"));
        break;
    case Tab::Requests:
        open(m_lists->sent, RemoveRequestTag, QStringLiteral("Remove Request"),
             QStringLiteral("Are you sure you want to revoke your request to '%1'?"));
        break;
    case Tab::Blocked:
        open(m_lists->blocked, UnblockTag, QStringLiteral("UnBlock User"),
             QStringLiteral("Are you sure you want to unblock '%1'?"));
        break;
    case Tab::None:
        break;
    }
}

void ManageFriendsViewController::tableViewWillSelectRow(int section, int row)
{
    if (!m_lists || row < 0)
        return;
    // Section numbers follow the order in reloadData, with the intro ahead of the lists: on
    // Requests, section 1 is the received requests; on Friends, section 2 is the contacts, after
    // the friends in section 1. Rows in other sections do nothing when tapped.
    if (m_tab == Tab::Requests && section == 1 && row < m_lists->received.size()) {
        const FriendRecord &user = m_lists->received[row];
        m_userForAlert = user;
        // The cancel title is empty, so the buttons count from Accept = 0, Decline = 1, Ignore = 2
        // to Block User = 3. Alerts that have a Cancel button give it index 0 and OK index 1.
        openDialog(ReceivedRequestTag, QStringLiteral("Friend Request"),
                   QStringLiteral("%1 (%2) has a pending friend request.").arg(displayNameOf(user), nicknameOf(user)),
                   QString(),
                   {QStringLiteral("Accept"), QStringLiteral("Decline"), QStringLiteral("Ignore"),
                    QStringLiteral("Block User")});
    } else if (m_tab == Tab::Friends && section == 2 && row < m_lists->contacts.size()) {
        openAboutUser(InviteContactTag, m_lists->contacts[row], QStringLiteral("Invite Google+ user"),
                      QStringLiteral("Invite '%1' to join your Vesk Friends list?").arg(displayNameOf(m_lists->contacts[row])));
    }
}

// Only the two prompts with a text field hold their OK button back until enough is typed; the
// others have nothing to check.
bool ManageFriendsViewController::alertViewShouldEnableFirstOtherButton(platform::Alert &alert)
{
    if (alert.tag() != AddFriendTag && alert.tag() != BlockUserTag)
        return true;
    return friendPromptIsLongEnough(alert.fieldText());
}

// Turns the alert's tag and button into a request. The received-request alert is handled first
// because its indexes start at its first choice; for the rest, anything but index 1 is a cancel.
void ManageFriendsViewController::alertViewClickedButtonAtIndex(platform::Alert &alert, int buttonIndex)
{
    const int tag = alert.tag();
    if (tag == ReceivedRequestTag) {
        if (!m_userForAlert)
            return;
        const FriendRecord user = *m_userForAlert;
        if (buttonIndex == 0)
            sendPlain(QStringLiteral("accept_fr"), user);
        else if (buttonIndex == 1)
            sendPlain(QStringLiteral("decline_fr"), user);
        else if (buttonIndex == 3)
            sendWithStatus(QStringLiteral("add_blocked"),
                           {{QStringLiteral("t"), QStringLiteral("id")}, {QStringLiteral("s"), playerIdOf(user)}},
                           FriendRequestKind::BlockById, QString(), user);
        return;
    }
    if (buttonIndex != 1)
        return;
    const QString typed = alert.fieldText();
    switch (tag) {
    case AddFriendTag:
        // An empty field sends nothing, whatever the button's state was.
        if (!typed.isEmpty())
            sendWithStatus(QStringLiteral("add_friend"), {{QStringLiteral("s"), typed}},
                           FriendRequestKind::AddFriend, typed, {});
        break;
    case BlockUserTag:
        if (!typed.isEmpty())
            sendWithStatus(QStringLiteral("add_blocked"),
                           {{QStringLiteral("t"), QStringLiteral("search")}, {QStringLiteral("s"), typed}},
                           FriendRequestKind::BlockBySearch, typed, {});
        break;
    case RemoveFriendTag:
        if (m_userForAlert)
            sendPlain(QStringLiteral("remove_friend"), *m_userForAlert);
        break;
    case RemoveRequestTag:
        if (m_userForAlert)
            sendPlain(QStringLiteral("remove_frs"), *m_userForAlert);
        break;
    case UnblockTag:
        if (m_userForAlert)
            sendPlain(QStringLiteral("remove_blocked"), *m_userForAlert);
        break;
    case InviteContactTag:
        // The record goes along with the request because the reply may call for an email
        // invitation, which sendWithStatus makes from it.
        if (m_userForAlert)
            sendWithStatus(QStringLiteral("add_friend_by_id"), {{QStringLiteral("id"), playerIdOf(*m_userForAlert)}},
                           FriendRequestKind::AddFriendById, QString(), *m_userForAlert);
        break;
    default:
        break;
    }
}

// Adds the signed-in user's id to the parameters and covers the screen until the answer or the
// time-out. `handler` runs only for a reply without an error. Each request has its own wait, so
// unlike reloads a later one does not abandon an earlier one.
void ManageFriendsViewController::send(const QString &name, QVariantMap parameters,
                                       std::function<void(const QString &data)> handler)
{
    parameters.insert(QStringLiteral("playerId"), m_host.signedInUserId());
    m_host.showLoader(this);
    // The client gives no completion to some refusals: the time-out takes the overlay down then.
    auto *wait = new platform::AnswerWait(m_requestTimeout, [this] {
        m_host.hideLoader();
        m_host.connectionError();
    }, this);
    m_host.sendServerRequest(name, std::move(parameters),
                             wait->answer([this, handler = std::move(handler)](
                                              const QString &data, const QByteArray &,
                                              const std::optional<store::ApiError> &error) {
                                 // Taken down before the handler runs: the handler may call
                                 // refreshTable, which puts the overlay up again, and hiding it
                                 // afterwards would uncover the screen in the middle of the
                                 // reload.
                                 m_host.hideLoader();
                                 if (error) {
                                     m_host.connectionError();
                                     return;
                                 }
                                 handler(data);
                             }));
}

// For requests whose reply text does not matter: any reply without an error reloads the lists,
// which then show the result.
void ManageFriendsViewController::sendPlain(const QString &name, const FriendRecord &user)
{
    send(name, {{QStringLiteral("friendId"), playerIdOf(user)}}, [this](const QString &) { refreshTable(); });
}

void ManageFriendsViewController::sendWithStatus(const QString &name, QVariantMap parameters,
                                                 FriendRequestKind kind, const QString &typed, const FriendRecord &user)
{
    // The reply comes after this method has returned, so the kind, the typed text and the user are
    // captured as copies.
    send(name, std::move(parameters), [this, kind, typed, user](const QString &data) {
        const std::optional<FriendReplyOutcome> outcome = friendReplyOutcome(kind, data, typed);
        // No outcome means the reply could not be turned into one; it is reported like a
        // connection error, with no refresh and no invitation.
        if (!outcome) {
            m_host.connectionError();
            return;
        }
        if (!outcome->title.isEmpty())
            m_host.showAlert(outcome->title, outcome->message);
        using Refresh = FriendReplyOutcome::Refresh;
        // m_tab is read when the reply arrives, not when the request was sent. A reply that
        // matters only to the Requests tab therefore reloads nothing if the user has moved to
        // Friends meanwhile.
        if (outcome->refresh == Refresh::Always
            || (outcome->refresh == Refresh::OnRequestsTab && m_tab == Tab::Requests)
            || (outcome->refresh == Refresh::OnBlockedTab && m_tab == Tab::Blocked))
            refreshTable();
        // Only useful with a real record: the typed prompts pass an empty one, while the contact
        // invitation passes the tapped contact.
        if (outcome->inviteByEmail)
            m_host.inviteByEmail(user);
    });
}

} // namespace vq::online
