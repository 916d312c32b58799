/*
 * Shows the home screen as a one-column table with an optional heading, the intro and two
 * catalogues of help entries, all drawn from HomeHost. loadView builds the widgets, viewDidLoad
 * fills and hides them, and unhideView puts the buttons in the bar and reveals the content.
 * reload_homeString composes the intro into m_introString, from which reloadData rebuilds the
 * rows. m_rowTexts runs parallel to the table rows, with null for a heading, and row heights are
 * measured from it. The avatar and the badge are handed to the host, where later updates look them
 * up.
 */
#include "host/HomeViewController.h"

#include "host/AppImages.h"
#include "host/HomeHost.h"
#include "host/HomeText.h"
#include "platform/AccentColor.h"
#include "platform/ImageOperations.h"
#include "platform/MainThread.h"
#include "platform/ScreenEnvironment.h"

#include <QEvent>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QVBoxLayout>

namespace vq::host {

namespace {

const QColor signedOutBlue(101, 159, 205);
constexpr int headingHeight = 30;
constexpr int textPadding = 40;
// Left and right margin together: richLabel puts half on each side and updateRowHeights takes the
// whole off the width, so both must use the same value.
constexpr int textInset = 30;
constexpr int avatarSide = 30;
// The style sheet in showBadge rounds the corners by 9px, half of this, which makes the badge a
// circle; the two must change together.
constexpr int badgeSide = 18;

QTextCharFormat helvetica(int pointSize, bool bold, bool italic = false, bool underline = false)
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Helvetica")});
    format.setFontPointSize(pointSize);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic);
    format.setFontUnderline(underline);
    return format;
}

// "name\n\n" bold underlined, "ldesc\n\n" plain, then the closing text in italics.
std::unique_ptr<QTextDocument> entryText(const QString &heading, const QString &description,
                                         const QString &closing)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    cursor.insertText(heading + QStringLiteral("\n\n"), helvetica(14, true, false, true));
    cursor.insertText(description + QStringLiteral("\n\n"), helvetica(14, false));
    cursor.insertText(closing, helvetica(14, false, true));
    return document;
}

QLabel *richLabel(const QTextDocument &text)
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setContentsMargins(textInset / 2, 0, textInset / 2, 0);
    // The label gets its own copy as HTML; the document itself is afterwards needed only to
    // measure the row height.
    label->setText(text.toHtml());
    return label;
}

} // namespace

HomeViewController::HomeViewController(platform::ScreenEnvironment &screenEnvironment,
                                       QPointer<HomeViewController> &registryEntry, HomeHost &host,
                                       QObject *parent)
    : platform::RegistryScreen(screenEnvironment, parent), m_host(host),
      m_network(new QNetworkAccessManager(this))
{
    registerIn(registryEntry);
    setTitle(tr("Home"));
    // Replies delete themselves after they finish, so the handler in buildAvatar reads the data at
    // once and does not delete the reply.
    m_network->setAutoDeleteReplies(true);
}

HomeViewController::~HomeViewController() = default;

QWidget *HomeViewController::loadView()
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(view);
    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);

    // The bar items join the navigation bar once start-up is complete.
    m_socialButton = new QToolButton(m_content);
    m_socialButton->setText(tr("Contact"));
    m_socialButton->hide();
    m_signInButton = new QToolButton(m_content);
    m_signInButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_signInButton->setIconSize(QSize(avatarSide, avatarSide));
    m_signInButton->setAutoRaise(true);
    m_signInButton->hide();

    m_tableView = new QTableWidget(0, 1, m_content);
    m_tableView->horizontalHeader()->hide();
    // The single column follows the viewport's width, which updateRowHeights relies on when it
    // wraps the texts.
    m_tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_tableView->verticalHeader()->hide();
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tableViewport = m_tableView->viewport();
    // The width decides where the texts wrap, so a resize of the viewport has to reach eventFilter
    // for the heights to be measured again.
    m_tableViewport->installEventFilter(this);
    contentLayout->addWidget(m_tableView);
    layout->addWidget(m_content);

    connect(m_signInButton, &QToolButton::clicked, this, [this] { m_host.signInClick(); });
    connect(m_socialButton, &QToolButton::clicked, this, [this] { m_host.socialClick(); });
    return view;
}

void HomeViewController::viewDidLoad()
{
    platform::RegistryScreen::viewDidLoad();
    reloadData();
    // Hidden until start-up is complete.
    m_content->hide();
    if (m_host.appStarted())
        unhideView();
}

void HomeViewController::viewWillAppear()
{
    // Unlike other screens, the home screen takes the status display only in unhideView.
}

void HomeViewController::unhideView()
{
    environment.setPushedView(false);
    updateSignInButton();
    setTitleView(environment.statusTitleView());
    setLeftBarItem(m_socialButton);
    setRightBarItem(m_signInButton);
    reload_homeString();
    m_content->show();
}

void HomeViewController::stopObservers()
{
    // The bar items live in the navigation bar, outside the view that goes now.
    delete m_socialButton;
    delete m_signInButton;
}

void HomeViewController::reload_homeString()
{
    // Without a stored intro nothing is composed, not even the address notes, and the earlier
    // m_introString stays in place.
    if (m_host.homeString().isEmpty())
        return;
    // The task holds the screen weakly, because the screen or its view may be gone by the time it
    // runs.
    platform::postToMain([self = QPointer(this)] {
        if (!self || !self->isViewLoaded())
            return;
        HomeHost &shared = self->m_host;
        auto intro = std::make_unique<QTextDocument>();
        QTextCursor cursor(intro.get());
        // Bold despite its name; it sets the notes that precede the stored text.
        const QTextCharFormat plain = helvetica(14, true);
        // With a direct address the intro opens with it and tells how to share it. An account
        // without one gets a hint on where to enable it. With neither, the stored text stands
        // alone.
        if (const QString ip = shared.directIp(); !ip.isNull()) {
            QTextBlockFormat centred;
            centred.setAlignment(Qt::AlignCenter);
            cursor.setBlockFormat(centred);
            cursor.insertText(QStringLiteral("IP: %1\tPort: %2").arg(ip).arg(shared.directPort()),
                              helvetica(18, true));
            // The first block ends the address line and drops its centring, which a block inserted
            // without a format would inherit; the second leaves an empty line.
            cursor.insertBlock(QTextBlockFormat(), plain);
            cursor.insertBlock(QTextBlockFormat(), plain);
            cursor.insertText(QStringLiteral(
                                  "Share the IP and PORT above with your friends to allow them to connect "
                                  "to your server directly through Minecraft PE.  This allows users on any "
                                  "device that runs Minecraft PE to connect to you (eg Android).  For more "
                                  "information scroll down to the 'Hosting Online' section below.\n\n"),
                              plain);
        } else if (shared.localPlayer()) {
            cursor.insertText(QStringLiteral(
                                  "Looking for the IP and Port for your server?  Go to your hosting config "
                                  "and enable IP Hosting!  For more information scroll down to the 'Hosting "
                                  "Online' section below.\n\n"),
                              plain);
        }
        // A text that cannot be decoded adds nothing, and the intro then consists of the notes
        // above, if there are any.
        if (const auto stored = decodeHomeString(shared.homeString()))
            cursor.insertFragment(QTextDocumentFragment(stored.get()));
        self->m_introString = std::move(intro);
        self->reloadData();
    });
}

// Here row is the entry's index in its own catalogue, not the table row. Keys missing from the
// entry give empty strings, and a command's heading gets a slash, so "help" becomes "/help".
std::unique_ptr<QTextDocument> HomeViewController::getCombinedString(int section, int row) const
{
    const QJsonObject entry = (section == optionsSection ? m_host.optionsTextArray() : m_host.cmdsTextArray())
                                  .at(row)
                                  .toObject();
    const QString description = entry.value(QStringLiteral("ldesc")).toString();
    if (section == optionsSection) {
        return entryText(entry.value(QStringLiteral("name")).toString(), description,
                         entry.value(QStringLiteral("italic")).toString());
    }
    return entryText(QStringLiteral("/") + entry.value(QStringLiteral("cmd")).toString(), description,
                     entry.value(QStringLiteral("usage")).toString());
}

void HomeViewController::reloadData()
{
    // Before the view is loaded there is no table to fill; viewDidLoad calls this again once there
    // is one.
    if (!m_tableView)
        return;
    // The rows go before their texts: a resize in between would otherwise make updateRowHeights
    // look up texts that are already gone.
    m_tableView->setRowCount(0);
    m_rowTexts.clear();
    if (const QString heading = m_host.homeTitle(); !heading.isEmpty())
        addHeadingRow(heading);
    // addTextRow takes ownership, so it gets a clone and m_introString remains for the next
    // reload. Until an intro is composed, an empty text holds its place.
    auto intro = std::make_unique<QTextDocument>();
    if (m_introString)
        intro.reset(m_introString->clone());
    addTextRow(std::move(intro));
    const std::pair<int, QJsonArray> catalogues[] = {
        {optionsSection, m_host.optionsTextArray()},
        {commandsSection, m_host.cmdsTextArray()},
    };
    for (const auto &[section, items] : catalogues) {
        for (int row = 0; row < items.size(); ++row) {
            // A string is a section heading and anything else an entry. Headings count in the
            // index too: in a catalogue of one heading and two entries, the entries are looked up
            // at 1 and 2.
            if (items.at(row).isString())
                addHeadingRow(items.at(row).toString());
            else
                addTextRow(getCombinedString(section, row));
        }
    }
    // Rows inserted without a viewport resize still have the default height at this point.
    updateRowHeights();
}

void HomeViewController::addHeadingRow(const QString &text)
{
    // The row's text goes first: inserting a row can resize the viewport, which lays out
    // every row by its text.
    m_rowTexts.push_back(nullptr);
    const int row = m_tableView->rowCount();
    m_tableView->insertRow(row);
    auto *item = new QTableWidgetItem(text);
    item->setForeground(Qt::white);
    item->setBackground(platform::accentColor);
    QFont font = item->font();
    font.setPointSize(15);
    item->setFont(font);
    m_tableView->setItem(row, 0, item);
}

void HomeViewController::addTextRow(std::unique_ptr<QTextDocument> text)
{
    // The reference stays valid after the move, since only the pointer changes hands and the
    // document remains where it is.
    const QTextDocument &shown = *text;
    m_rowTexts.push_back(std::move(text));
    const int row = m_tableView->rowCount();
    m_tableView->insertRow(row);
    // The label was made without a parent; the table takes ownership and deletes it with the row.
    m_tableView->setCellWidget(row, 0, richLabel(shown));
}

void HomeViewController::updateRowHeights()
{
    // A viewport 375 wide leaves 345 for the text, matching the label's margins of 15 on each
    // side.
    const int width = m_tableView->viewport()->width() - textInset;
    for (int row = 0; row < m_tableView->rowCount(); ++row) {
        QTextDocument *text = m_rowTexts[size_t(row)].get();
        if (!text) {
            m_tableView->setRowHeight(row, headingHeight);
            continue;
        }
        text->setTextWidth(width);
        // An empty document still measures one line, so it is counted as 0 and its row is 40 high
        // from the padding alone. A text 85.2 high is rounded up to 86 and gives 126.
        const int textHeight = text->isEmpty() ? 0 : qCeil(text->size().height());
        m_tableView->setRowHeight(row, textHeight + textPadding);
    }
}

bool HomeViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tableViewport && event->type() == QEvent::Resize)
        updateRowHeights();
    return platform::RegistryScreen::eventFilter(watched, event);
}

void HomeViewController::updateSignInButton()
{
    if (!m_signInButton)
        return;
    // The old badge goes in either case: a signed-out button has none, and a signed-in one waits
    // for the new count.
    removeBadge();
    if (!m_host.isSignedIn()) {
        m_signInButton->setIcon(QPixmap::fromImage(loginIcon()));
        m_signInButton->setText(QStringLiteral(" Sign In"));
        m_signInButton->setStyleSheet(QStringLiteral("color: %1").arg(signedOutBlue.name()));
        m_signInButton->adjustSize();
        return;
    }
    m_signInButton->setText(QStringLiteral(" %1").arg(m_host.nickname()));
    m_signInButton->setStyleSheet(QStringLiteral("color: black"));
    // A null pixmap means that the host holds no avatar yet; only then is one built, otherwise the
    // kept one is reused.
    if (const QPixmap avatar = m_host.profileImage(); avatar.isNull())
        buildAvatar();
    else
        m_signInButton->setIcon(avatar);
    m_signInButton->adjustSize();
    m_host.getFriends(
        [self = QPointer(this)] {
            if (self)
                self->showBadge(self->m_host.receivedFriendRequests());
        },
        [self = QPointer(this)] {
            if (!self)
                return;
            self->m_host.silentSignOut();
            self->m_host.connectionError();
        });
}

void HomeViewController::buildAvatar()
{
    // Fetched without blocking the screen; the placeholder stands in when there is no picture.
    const platform::SignInUser *account = m_host.localPlayer();
    if (!account || !account->hasImage()) {
        // The placeholder is stored with the host like a real picture, so later updates reuse it
        // as well.
        showAvatar(blankProfileImage());
        return;
    }
    QNetworkRequest request(account->imageUrl(60));
    QNetworkReply *reply = m_network->get(request);
    // With this screen as the context object, the connection ends when the screen is destroyed, so
    // the handler cannot run on a screen that is gone.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Stays null when the request fails or the data is not a readable image; both cases end
        // with the placeholder.
        QImage picture;
        if (reply->error() == QNetworkReply::NoError)
            picture.loadFromData(reply->readAll());
        // The user may have signed out during the download; the late picture must not replace the
        // sign-in icon or be stored as the avatar.
        if (m_host.isSignedIn())
            showAvatar(picture.isNull() ? blankProfileImage() : picture);
    });
}

void HomeViewController::showAvatar(const QImage &picture)
{
    // The radius is 30 / 2 = 15, half the side, which turns a 30 by 30 picture into a disc.
    const QImage disc = platform::roundCorners(platform::scaleImage(picture, avatarSide), avatarSide / 2.0f);
    const QImage avatar = platform::drawImage(platform::scaleImage(gearImage(), 11), disc, QPointF(20, 20));
    // Stored even when the button is gone, so that the next updateSignInButton finds the avatar
    // without another download.
    m_host.setProfileImage(QPixmap::fromImage(avatar));
    if (m_signInButton) {
        m_signInButton->setIcon(m_host.profileImage());
        m_signInButton->adjustSize();
    }
}

void HomeViewController::removeBadge()
{
    if (QLabel *badge = m_host.profileBadge()) {
        // The host lets go of the badge before it is deleted, so it is not left holding a
        // destroyed label.
        m_host.setProfileBadge(nullptr);
        delete badge;
    }
    // Gives back the room that showBadge reserved beside the title.
    if (m_signInButton)
        m_signInButton->setMinimumWidth(0);
}

void HomeViewController::showBadge(int receivedRequests)
{
    // Of overlapping loads, each answer replaces the badge: the last one shows the latest count.
    removeBadge();
    // The old badge is already removed here, so a count of 0 simply leaves the button without one.
    if (!m_signInButton || receivedRequests < 1)
        return;
    auto *badge = new QLabel(QString::number(receivedRequests), m_signInButton);
    badge->setObjectName(QStringLiteral("profileBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(badgeSide, badgeSide);
    badge->setStyleSheet(QStringLiteral("color: white; background: red; font-family: Helvetica; "
                                        "font-size: 10pt; border-radius: 9px;"));
    const QFontMetrics metrics(m_signInButton->font());
    // The title's right edge is reckoned as icon plus text. With an icon of 30 and a text of 60 it
    // is 90, which puts the badge at 93 and the minimum width at 90 + 3 + 18 + 3 = 114.
    const int titleRight = m_signInButton->iconSize().width() + metrics.horizontalAdvance(m_signInButton->text());
    badge->move(titleRight + 3, (m_signInButton->height() - badgeSide) / 2);
    m_signInButton->setMinimumWidth(titleRight + 3 + badgeSide + 3);
    // A child added to a widget that is already visible stays hidden until it is shown explicitly.
    badge->show();
    badge->raise();
    // removeBadge finds the badge only through the host, so it must be registered there to be
    // replaced later.
    m_host.setProfileBadge(badge);
}

} // namespace vq::host
