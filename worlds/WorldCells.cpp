/*
 * Builds the rows and section headers of the Worlds table from Qt widgets. Each row type derives
 * from a common frame that turns a mouse release into a tap signal. The text rows are filled once
 * in their constructors, whereas a catalogue row switches between a loading look and a detailed
 * look as its preview comes and goes. That row paints the preview itself, and its child widgets
 * appear on top of the picture.
 */
#include "worlds/WorldCells.h"

#include "platform/AccentColor.h"
#include "platform/ActivityIndicator.h"
#include "platform/StarRating.h"
#include "worlds/WorldImages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QVBoxLayout>

namespace vq::worlds {

namespace {

// Totals for both sides together: the constructor of IntroRow gives half to each edge, and
// heightFor() uses the whole. The two must stay in step, or rows come out too tall or cut off.
constexpr int introSideMargins = 30;
constexpr int introExtraHeight = 40;
constexpr int starMargin = 5;
constexpr int maximumStars = 5;

QFont helvetica(int points, bool bold = false)
{
    QFont font(QStringLiteral("Helvetica"), points);
    font.setBold(bold);
    return font;
}

} // namespace

WorldRow::WorldRow(QWidget *parent) : QFrame(parent) {}

void WorldRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt keeps sending mouse events to the pressed widget even when the pointer leaves it, so a
    // press dragged off the row and released elsewhere is not a tap.
    if (rect().contains(event->position().toPoint()))
        emit tapped();
}

// The header is returned without a parent, so the caller has to place it in a layout or otherwise
// own it.
QWidget *makeSectionHeader(const QString &title, int height)
{
    auto *header = new QLabel(title);
    header->setFixedHeight(height);
    header->setContentsMargins(15, 0, 15, 0);
    header->setFont(QFont(QString(), 15));
    // Without this the label would not paint its Window colour, and the white text would lose its
    // accent background.
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, platform::accentColor);
    palette.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(palette);
    return header;
}

IntroRow::IntroRow(QTextDocument *text, QWidget *parent)
    : WorldRow(parent), m_label(new QLabel(this))
{
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::RichText);
    // The label takes an HTML copy, so the row does not hold on to the document after
    // construction.
    m_label->setText(text->toHtml());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(introSideMargins / 2, introExtraHeight / 2, introSideMargins / 2,
                               introExtraHeight / 2);
    layout->addWidget(m_label);
}

double IntroRow::heightFor(const QTextDocument &text, double width)
{
    // Measures a copy, which leaves the caller's document and its text width untouched. At width
    // 320 the text is laid out at 290; if it is then 60 high, the result is 100.
    QTextDocument layout;
    layout.setHtml(text.toHtml());
    // The default document margin would be added on top of the row's own margins, which the
    // constants already cover.
    layout.setDocumentMargin(0);
    layout.setTextWidth(width - introSideMargins);
    return layout.size().height() + introExtraHeight;
}

QString IntroRow::plainText() const
{
    // The label holds HTML, so it is parsed again to get the text without markup.
    QTextDocument document;
    document.setHtml(m_label->text());
    return document.toPlainText();
}

// The labels start without a parent; the layouts hand them to this row, which then deletes them.
// The accessory may be null, and once added to the layout it belongs to the row as well.
SubtitleRow::SubtitleRow(const QImage &image, const QString &text, const QString &detail,
                         QWidget *accessory, QWidget *parent)
    : WorldRow(parent), m_text(new QLabel(text)), m_detail(new QLabel(detail)),
      m_accessory(accessory)
{
    auto *icon = new QLabel;
    icon->setPixmap(QPixmap::fromImage(image));
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_detail->setFont(helvetica(11));
    QPalette palette = m_detail->palette();
    // Black at 102 of 255, which is 40 percent opacity.
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0, 102));
    m_detail->setPalette(palette);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_text);
    texts->addWidget(m_detail);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(15, 4, 10, 4);
    layout->addWidget(icon);
    // The stretch gives the texts all spare width, which pushes the accessory to the right end.
    layout->addLayout(texts, 1);
    if (accessory)
        layout->addWidget(accessory);
}

QString SubtitleRow::text() const
{
    return m_text->text();
}

QString SubtitleRow::detail() const
{
    return m_detail->text();
}

// The activity indicator is given this row as parent at once because no layout holds it;
// resizeEvent() places it. The other widgets are adopted through the two layouts below.
CatalogueRow::CatalogueRow(QWidget *parent)
    : WorldRow(parent),
      m_title(new QLabel),
      m_box(new QWidget),
      m_stars(new platform::StarRating),
      m_downloads(new QLabel),
      m_state(new QLabel),
      m_activity(new platform::ActivityIndicator(platform::ActivityIndicator::Size::Large, this)),
      m_shade(new QWidget)
{
    m_stars->setStarImages(starTemplate(), starHighlightedTemplate());
    m_stars->setMaximumRating(maximumStars);
    m_stars->setHorizontalMargin(starMargin);
    m_stars->setEditable(false);
    m_stars->setTintColor(QColor(255, 204, 0));
    m_title->setFont(helvetica(17, true));
    m_title->setStyleSheet(QStringLiteral("color: white;"));
    m_downloads->setStyleSheet(QStringLiteral("color: white;"));
    m_state->setFont(helvetica(14, true));

    // The box with rounded corners that carries the texts at the row's foot.
    m_box->setObjectName(QStringLiteral("worldBox"));
    // The selector names the box itself, so the background and rounded corners are not repeated on
    // the labels inside it.
    m_box->setStyleSheet(QStringLiteral(
        "#worldBox { background: rgba(0, 0, 0, 140); border-radius: 5px; }"));
    auto *boxLayout = new QGridLayout(m_box);
    boxLayout->addWidget(m_title, 0, 0, 1, 2);
    boxLayout->addWidget(m_stars, 1, 0);
    boxLayout->addWidget(m_state, 1, 1, Qt::AlignRight);
    boxLayout->addWidget(m_downloads, 2, 0, 1, 2);
    m_shade->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 40);"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    // The stretch lets the shade fill the height above the box, which keeps the box at the foot.
    layout->addWidget(m_shade, 1);
    layout->addWidget(m_box);
    showLoading();
}

void CatalogueRow::setWorld(const QString &title, double rating, const QString &downloads)
{
    m_title->setText(title);
    m_stars->setRating(rating);
    m_downloads->setText(downloads);
}

void CatalogueRow::setState(const QString &state, const QColor &colour)
{
    m_state->setText(state);
    // The box's style sheet styles its labels, so a palette colour would not show.
    m_state->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

void CatalogueRow::setPreview(const QImage &preview)
{
    // Even a null image ends the loading look: the details show, and paintEvent() then has no
    // picture to draw.
    m_preview = preview;
    showDetails(true);
    m_activity->stopAnimating();
    update();
}

void CatalogueRow::showLoading()
{
    // Dropping the old preview makes paintEvent() draw no picture until setPreview() is called
    // again.
    m_preview = QImage();
    showDetails(false);
    m_activity->setColor(Qt::gray);
    m_activity->startAnimating();
    update();
}

bool CatalogueRow::isLoading() const
{
    return m_activity->isAnimating();
}

void CatalogueRow::showDetails(bool shown)
{
    // The casts give the list a single element type; without them the mixed pointer types could
    // not be deduced.
    for (QWidget *detail : {static_cast<QWidget *>(m_title), m_box, static_cast<QWidget *>(m_stars),
                            static_cast<QWidget *>(m_downloads), static_cast<QWidget *>(m_state),
                            m_shade})
        detail->setVisible(shown);
}

QString CatalogueRow::title() const
{
    return m_title->text();
}

QString CatalogueRow::state() const
{
    return m_state->text();
}

QString CatalogueRow::downloads() const
{
    return m_downloads->text();
}

void CatalogueRow::resizeEvent(QResizeEvent *event)
{
    WorldRow::resizeEvent(event);
    // Centred by hand on each resize: a row 300 wide with an indicator 40 wide puts it at x = 130.
    const QSize activity = m_activity->sizeHint();
    m_activity->setGeometry((width() - activity.width()) / 2, (height() - activity.height()) / 2,
                            activity.width(), activity.height());
}

void CatalogueRow::paintEvent(QPaintEvent *event)
{
    WorldRow::paintEvent(event);
    if (m_preview.isNull())
        return;
    // Aspect fill: the whole row covered, the overflow cut off evenly.
    const QImage filled =
        m_preview.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // A 400 x 300 preview in a 300 x 100 row is scaled to 300 x 225 and drawn at y = -62, so
    // roughly equal strips are lost above and below.
    QPainter painter(this);
    painter.drawImage(QPoint((width() - filled.width()) / 2, (height() - filled.height()) / 2),
                      filled);
}

} // namespace vq::worlds
