/*
 * Fills a one-column table row by row and translates between table rows and section paths. Each
 * add function builds a cell, and appendRow stores its record in m_rows at the same index as the
 * table row, so the two must grow and empty together. m_section and m_rowInSection number the rows
 * as they arrive, which is why a header has to be added before the rows of its section. Taps go
 * from table row to path, selection from path to cell. Avatars arrive later over the network, and
 * intro rows are measured again when the viewport changes size.
 */
#include "online/FriendsTable.h"

#include "host/AppImages.h"
#include "platform/AccentColor.h"
#include "platform/ImageOperations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

namespace vq::online {

namespace {

constexpr int avatarSide = 40;
constexpr int listRowHeight = 55;
constexpr int headerHeight = 30;
constexpr int textInset = 30;
constexpr int textPadding = 40;
constexpr int avatarTimeoutMs = 10'000;
// 1,048,576 bytes, checked during the download and again at its end.
constexpr qint64 avatarByteCap = 1 << 20;

// "delete": a red disc with a white bar.
QPixmap deleteImage()
{
    constexpr int side = 22;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::red);
    painter.drawEllipse(QRectF(1, 1, side - 2, side - 2));
    painter.setBrush(Qt::white);
    // With a side of 22 the bar is 12 wide and 3 high, starting at 5 and 9.5, so it sits in the
    // middle of the disc.
    painter.drawRect(QRectF(5, side / 2.0 - 1.5, side - 10, 3));
    return QPixmap::fromImage(image);
}

// QLabel draws its text in the WindowText role. A null parent suits labels that become cells,
// because the table takes ownership of them.
QLabel *textLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

// A null picture stands for none and gives the blank profile image. The corner radius is half the
// side, 40 / 2 = 20, which turns a square picture into a disc.
QImage friendAvatar(const QImage &picture)
{
    const QImage source = picture.isNull() ? host::blankProfileImage() : picture;
    return platform::roundCorners(platform::scaleImage(source, avatarSide), avatarSide / 2.0f);
}

FriendsTable::FriendsTable(QWidget *parent)
    : QObject(parent), m_table(new QTableWidget(0, 1, parent)), m_network(new QNetworkAccessManager(this))
{
    m_network->setAutoDeleteReplies(true);
    m_network->setTransferTimeout(avatarTimeoutMs);
    m_table->horizontalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The viewport is watched rather than the table because its width also changes when a scroll
    // bar appears or goes.
    m_tableViewport = m_table->viewport();
    m_tableViewport->installEventFilter(this);
    // Only paths with a section of zero or more are passed on. The intro and "None" rows have such
    // paths too, so receivers must expect taps on them.
    connect(m_table, &QTableWidget::cellClicked, this, [this](int tableRow, int) {
        const IndexPath path = pathOf(tableRow);
        if (path.section >= 0)
            emit rowTapped(path.section, path.row);
    });
}

// Destroying the rows deletes their text documents, which needs the complete QTextDocument type
// included above.
FriendsTable::~FriendsTable() = default;

// The records go before the table rows, so a viewport resize caused by the removal finds no intro
// row to measure. Resetting the counters makes the next header section 1 again.
void FriendsTable::clear()
{
    m_rows.clear();
    m_table->setRowCount(0);
    m_section = 0;
    m_rowInSection = 0;
}

void FriendsTable::appendRow(Row row, QWidget *cell, int height)
{
    // The row's record goes first: inserting a row can resize the viewport, which lays out
    // every row.
    m_rows.push_back(std::move(row));
    const int tableRow = m_table->rowCount();
    m_table->insertRow(tableRow);
    m_table->setCellWidget(tableRow, 0, cell);
    m_table->setRowHeight(tableRow, height);
}

void FriendsTable::addIntroRow(const QTextDocument &text)
{
    // The clone is kept only for measuring at changing widths, while the label shows the same text
    // as HTML. Section 0 is the one before any header.
    Row row{{0, 0}, std::unique_ptr<QTextDocument>(text.clone()), false};
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("introRow"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setContentsMargins(textInset / 2, 0, textInset / 2, 0);
    label->setText(text.toHtml());
    // This height is provisional; updateIntroHeights sets the real one once the row exists.
    appendRow(std::move(row), label, textPadding);
    updateIntroHeights();
}

void FriendsTable::addHeader(const QString &title)
{
    // Counting up first makes the first header open section 1 and leaves 0 to rows added before
    // it.
    ++m_section;
    m_rowInSection = 0;
    QFont font;
    font.setPointSize(15);
    auto *label = textLabel(title, font, Qt::white, nullptr);
    label->setObjectName(QStringLiteral("sectionHeader"));
    // Without this the label would not paint the accent colour set as its Window role.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, platform::accentColor);
    label->setPalette(palette);
    label->setContentsMargins(textInset / 2, 0, 0, 0);
    // The header's row number of -1 and its flag keep it apart from the numbered rows; both
    // lookups skip flagged records.
    appendRow(Row{{m_section, -1}, nullptr, true}, label, headerHeight);
}

// Returns the delete button of a removable row, for the caller to connect, and null for the other
// kinds.
QToolButton *FriendsTable::addFriendRow(const FriendRecord &record, RowKind kind)
{
    auto *cell = new QWidget;
    cell->setObjectName(QStringLiteral("friendRow"));
    // Needed for setRowSelected, which shows the selection through the cell's Window colour.
    cell->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(textInset / 2, 0, textInset / 2, 0);
    auto *avatar = new QLabel(cell);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setFixedSize(avatarSide, avatarSide);
    layout->addWidget(avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *title = textLabel(displayNameOf(record), QFont(), Qt::black, cell);
    title->setObjectName(QStringLiteral("title"));
    texts->addWidget(title);
    QFont subtitleFont(QStringLiteral("Helvetica"));
    subtitleFont.setPointSize(11);
    auto *subtitle = textLabel(nicknameOf(record), subtitleFont, QColor::fromRgbF(0, 0, 0, 0.4f), cell);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);

    QToolButton *deleteButton = nullptr;
    if (kind == RowKind::Disclosure) {
        auto *indicator = new QLabel(QStringLiteral("›"), cell);
        indicator->setObjectName(QStringLiteral("disclosure"));
        layout->addWidget(indicator);
    } else if (kind == RowKind::Removable) {
        deleteButton = new QToolButton(cell);
        deleteButton->setObjectName(QStringLiteral("deleteButton"));
        deleteButton->setAutoRaise(true);
        const QPixmap image = deleteImage();
        deleteButton->setIcon(image);
        deleteButton->setIconSize(image.size());
        // Taken before the counter moves on below, so the tag equals the row number in the path:
        // the third row of a section carries 2 in both.
        deleteButton->setProperty("tag", m_rowInSection);
        layout->addWidget(deleteButton);
    }
    appendRow(Row{{m_section, m_rowInSection++}, nullptr, false}, cell, listRowHeight);
    // The placeholder is set before the fetch, so a row whose address is refused still has a
    // picture.
    avatar->setPixmap(QPixmap::fromImage(friendAvatar(host::blankProfileImage())));
    fetchAvatar(record.value(QStringLiteral("imageUrl")).toString(), avatar);
    return deleteButton;
}

void FriendsTable::addNoneRow()
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSize(15);
    auto *label = textLabel(QStringLiteral("None"), font, Qt::black, nullptr);
    label->setObjectName(QStringLiteral("noneRow"));
    label->setAlignment(Qt::AlignCenter);
    // The row takes a number in its section like a friend row, so it can be looked up by path.
    appendRow(Row{{m_section, m_rowInSection++}, nullptr, false}, label, listRowHeight);
}

void FriendsTable::setRowSelected(const IndexPath &path, bool selected)
{
    QWidget *cell = rowWidget(path);
    if (!cell)
        return;
    // The property is the only record of the selection, and isRowSelected reads it back. It lives
    // in the cell, so clearing the table forgets it.
    cell->setProperty("selected", selected);
    QPalette palette = cell->palette();
    QColor background = platform::accentColor;
    background.setAlphaF(0.3f);
    // Deselecting restores the table's own Base colour instead of a fixed one.
    palette.setColor(QPalette::Window, selected ? background : m_table->palette().color(QPalette::Base));
    cell->setPalette(palette);
}

bool FriendsTable::isRowSelected(const IndexPath &path) const
{
    const QWidget *cell = rowWidget(path);
    return cell && cell->property("selected").toBool();
}

int FriendsTable::tableRowOf(const IndexPath &path) const
{
    // A linear search over all records; headers are passed over, and an unknown path gives -1,
    // which rowWidget turns into null.
    for (size_t index = 0; index < m_rows.size(); ++index) {
        const Row &row = m_rows[index];
        if (!row.header && row.path.section == path.section && row.path.row == path.row)
            return int(index);
    }
    return -1;
}

FriendsTable::IndexPath FriendsTable::pathOf(int tableRow) const
{
    if (tableRow < 0 || tableRow >= int(m_rows.size()) || m_rows[size_t(tableRow)].header)
        return {};
    return m_rows[size_t(tableRow)].path;
}

QWidget *FriendsTable::rowWidget(const IndexPath &path) const
{
    const int tableRow = tableRowOf(path);
    return tableRow < 0 ? nullptr : m_table->cellWidget(tableRow, 0);
}

bool isFetchableAvatarAddress(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void FriendsTable::fetchAvatar(const QString &url, QLabel *target)
{
    // Addresses come from other accounts: only the web, and only a picture's worth of bytes.
    const QUrl address(url);
    if (!isFetchableAvatarAddress(address))
        return; // the placeholder stays
    QNetworkReply *reply = m_network->get(QNetworkRequest(address));
    // The total is -1 while the length is unknown, so the received count is tested as well.
    // Aborting finishes the reply with an error, and the handler below then falls back to the
    // blank image.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > avatarByteCap || total > avatarByteCap)
            reply->abort();
    });
    // The label is the connection's context: if its row is cleared before the reply finishes, the
    // connection ends and the handler never touches a deleted label.
    connect(reply, &QNetworkReply::finished, target, [reply, target] {
        QImage picture;
        // A body that arrives whole reports its progress only as the reply finishes, too late to
        // abort: its size is checked here too.
        if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() <= avatarByteCap)
            picture.loadFromData(reply->readAll());
        // A failed, oversized or undecodable download leaves the picture null, which friendAvatar
        // replaces.
        target->setPixmap(QPixmap::fromImage(friendAvatar(picture)));
    });
}

void FriendsTable::updateIntroHeights()
{
    // The 30 taken off match the label's side margins of 15 each, so the document wraps at the
    // width the label has for its text.
    const int width = m_table->viewport()->width() - textInset;
    for (size_t index = 0; index < m_rows.size(); ++index) {
        QTextDocument *text = m_rows[index].text.get();
        if (!text)
            continue;
        text->setTextWidth(width);
        // Rounding up keeps the last line from being cut: a text height of 52.3 gives 53 + 40 =
        // 93.
        m_table->setRowHeight(int(index), qCeil(text->size().height()) + textPadding);
    }
}

bool FriendsTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tableViewport && event->type() == QEvent::Resize)
        updateIntroHeights();
    // The base class answers false, so the viewport still handles the resize itself.
    return QObject::eventFilter(watched, event);
}

} // namespace vq::online
