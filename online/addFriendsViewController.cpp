/*
 * Shows the friends as a table in which each tap adds a friend to, or removes one from, the edited
 * configuration. loadView builds the bar and the table, then viewDidLoad fills the table from the
 * host's friend data and marks the friends the configuration already holds. Rows of section 1 are
 * indexes into m_friendsArray, so the array and the rows must keep the same order. The
 * configuration is read afresh and written back on each tap, which leaves the Done button nothing
 * to save.
 */
#include "online/addFriendsViewController.h"

#include "online/HostedFriendsHost.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace vq::online {

namespace {

// The value under this key is an object that maps a player id to that friend's whole record.
const QString hostedFriendsKey = QStringLiteral("_hostedFriends");

QTextCharFormat helvetica(bool bold, bool italic)
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Helvetica")});
    format.setFontPointSize(14);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic);
    return format;
}

// The heading is bold, the explanation plain and the closing note italic; only the first two
// depend on the kind of server.
std::unique_ptr<QTextDocument> introText(bool privateServer)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    if (privateServer) {
        cursor.insertText(QStringLiteral("Please select the friends you want to allow on your Private server.\n\n"),
                          helvetica(true, false));
        cursor.insertText(QStringLiteral("Remember ONLY the friends you select here will be able to see and join "
                                         "your server.\n\n"),
                          helvetica(false, false));
    } else {
        cursor.insertText(QStringLiteral("Please select the friends you want to invite to your Public server.\n\n"),
                          helvetica(true, false));
        cursor.insertText(QStringLiteral("Remember all players (except blocked players) will be able to see and "
                                         "join your server, but the friends you select here will ALSO be sent an "
                                         "invitation to join your server. This is an easy way to let friends know "
                                         "you have put your server online and they can join.\n\n"),
                          helvetica(false, false));
    }
    cursor.insertText(QStringLiteral("NOTE: You can manage friends in your account by tapping on your username at "
                                     "the top of the Home tab."),
                      helvetica(false, true));
    return document;
}

} // namespace

addFriendsViewController::addFriendsViewController(platform::ScreenEnvironment &screenEnvironment,
                                                   QPointer<addFriendsViewController> &registryEntry,
                                                   HostedFriendsHost &host, QObject *parent)
    : platform::RegistryScreen(screenEnvironment, parent), m_host(host)
{
    registerIn(registryEntry);
    leaveOnEveryDisappearance();
}

// Defined here, where QTextDocument is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
addFriendsViewController::~addFriendsViewController() = default;

QWidget *addFriendsViewController::loadView()
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QHBoxLayout;
    auto *title = new QLabel(view);
    title->setObjectName(QStringLiteral("navTitle"));
    // The label starts empty and follows the screen's title, which viewDidLoad sets later. The
    // label is the connection's context, so the connection ends with it. The method needs this->
    // because the local variable hides it.
    connect(this, &platform::Screen::navigationItemChanged, title, [this, title] { title->setText(this->title()); });
    auto *doneButton = new QToolButton(view);
    doneButton->setObjectName(QStringLiteral("doneButton"));
    doneButton->setText(tr("Done"));
    bar->addStretch();
    bar->addWidget(title);
    bar->addStretch();
    bar->addWidget(doneButton);
    layout->addLayout(bar);
    // Created here because viewDidLoad fills it without a null check.
    m_table = new FriendsTable(view);
    layout->addWidget(m_table->widget());
    connect(doneButton, &QToolButton::clicked, this, &addFriendsViewController::doneClick);
    connect(m_table, &FriendsTable::rowTapped, this, &addFriendsViewController::tableViewDidTapRow);
    return view;
}

void addFriendsViewController::viewDidLoad()
{
    platform::RegistryScreen::viewDidLoad();
    // Read once, so the rows stay tied to this array while the screen is open. A missing "f" gives
    // an empty object and so no friends.
    m_friendsArray = sortedRecords(m_host.friendsData().value(QStringLiteral("f")).toObject());
    const bool privateServer = m_host.editingPrivateServer();
    setTitle(privateServer ? QStringLiteral("Allow Friends") : QStringLiteral("Invite Friends"));
    // Kept as a member because introString() hands out a pointer to it.
    m_introString = introText(privateServer);

    m_table->addIntroRow(*m_introString);
    m_table->addHeader(QStringLiteral("Friends"));
    if (m_friendsArray.isEmpty())
        m_table->addNoneRow();
    // Taken once before the loop, since the configuration does not change while the rows are
    // added.
    const QJsonObject hosted = hostedFriends();
    for (int row = 0; row < m_friendsArray.size(); ++row) {
        m_table->addFriendRow(m_friendsArray[row], FriendsTable::RowKind::Plain);
        // The mark comes from the configuration by player id, so earlier picks show again when the
        // screen is reopened.
        m_table->setRowSelected({1, row}, hosted.contains(playerIdOf(m_friendsArray[row])));
    }
}

QJsonObject addFriendsViewController::hostedFriends() const
{
    const store::ServerConfigurationPtr configuration = m_host.editingConfig();
    // Without a configuration, or with a value that is not an object, this is empty and no friend
    // shows as picked.
    return configuration ? configuration->value(hostedFriendsKey).toObject() : QJsonObject();
}

void addFriendsViewController::setHostedFriends(const QJsonObject &hosted)
{
    // With no configuration being edited, the change is dropped.
    if (const store::ServerConfigurationPtr configuration = m_host.editingConfig())
        configuration->setValue(hostedFriendsKey, hosted);
}

void addFriendsViewController::tableViewDidTapRow(int section, int row)
{
    // Only section 1 holds friends. The upper bound also refuses a tap when the list is empty,
    // where no record stands behind the row.
    if (section != 1 || row < 0 || row >= m_friendsArray.size())
        return;
    const FriendRecord &record = m_friendsArray[row];
    // This is a copy, so the change reaches the configuration only through setHostedFriends below.
    QJsonObject hosted = hostedFriends();
    // The table's mark decides the direction. It agrees with the configuration because viewDidLoad
    // sets it from there and each tap changes both.
    const bool selecting = !m_table->isRowSelected({section, row});
    // Inserting under an id that is already present replaces its record, so a friend is never held
    // twice.
    if (selecting)
        hosted.insert(playerIdOf(record), record);
    else
        hosted.remove(playerIdOf(record));
    setHostedFriends(hosted);
    m_table->setRowSelected({section, row}, selecting);
}

void addFriendsViewController::doneClick()
{
    // The picks are already stored by now; the host only has to bring its friends cell up to date
    // before the screen closes.
    m_host.updateFriendsCell();
    dismissScreen(true);
}

} // namespace vq::online
