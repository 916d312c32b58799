/*
 * Runs the popup that shows one world and lets the user download or rate it. The view is built
 * once, then filled from the host's chosen world on each appearance, and the world's kind decides
 * which buttons and rating controls show. The carousel asks for its pictures by index; they come
 * from disk, or are requested from the server and stored for the next time. Server replies may
 * arrive after a label has been reused or the popup is gone, so their callbacks hold only what
 * they can still use then.
 */
#include "worlds/WorldDetailViewController.h"

#include "platform/AccentColor.h"
#include "platform/AnswerWait.h"
#include "platform/Carousel.h"
#include "platform/StarRating.h"
#include "worlds/WorldCatalogEntry.h"
#include "worlds/WorldCells.h"
#include "worlds/WorldFolders.h"
#include "worlds/WorldImages.h"
#include "worlds/WorldRating.h"
#include "worlds/WorldsHost.h"

#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace vq::worlds {

namespace {

constexpr int maximumStars = 5;
constexpr int starMargin = 5;
// Dynamic property on a carousel label that records which image it currently stands for; the reply
// in requestImage() checks it.
const char indexProperty[] = "carouselIndex";

QString rateNowText(double storedRating)
{
    return storedRating == worldRating::notRated ? QStringLiteral("< Rate now!")
                                                 : QStringLiteral("< Change rating");
}

// QSaveFile writes to a temporary file and puts it at the path only on commit(). A short write or
// failed commit leaves no partial file there, which matters because carouselItem() takes an
// existing file as a complete image.
bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

// Both references are stored, not copied, so the registry entry and the host must outlive this
// object. The entry is not set until viewDidLoad().
WorldDetailViewController::WorldDetailViewController(
    QPointer<WorldDetailViewController> &registryEntry, WorldsHost &host, QObject *parent)
    : Screen(parent), m_registryEntry(registryEntry), m_host(host)
{
}

WorldDetailViewController::~WorldDetailViewController() = default;

QWidget *WorldDetailViewController::background() const
{
    return m_background;
}

QWidget *WorldDetailViewController::loadView()
{
    auto *view = new QWidget;
    auto *stack = new QGridLayout(view);
    stack->setContentsMargins(0, 0, 0, 0);

    m_background = new QWidget(view);
    m_background->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 150);"));
    stack->addWidget(m_background, 0, 0);

    auto *card = new QFrame(view);
    card->setObjectName(QStringLiteral("worldCard"));
    card->setStyleSheet(QStringLiteral("#worldCard { background: white; border-radius: 8px; }"));
    card->setMaximumWidth(520);
    auto *column = new QVBoxLayout(card);
    m_title = new QLabel(card);
    m_title->setFont(QFont(QStringLiteral("Helvetica"), 18, QFont::Bold));
    m_title->setAlignment(Qt::AlignCenter);
    m_carousel = new platform::Carousel(card);
    m_description = new QTextBrowser(card);
    m_stars = new platform::StarRating(card);
    m_ratingChange = new QLabel(card);
    m_downloads = new QLabel(card);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), card);
    m_downloadButton = new QPushButton(QStringLiteral("Download"), card);
    m_okButton = new QPushButton(QStringLiteral("OK"), card);

    auto *rating = new QHBoxLayout;
    rating->addWidget(m_stars);
    rating->addWidget(m_ratingChange);
    rating->addStretch(1);
    rating->addWidget(m_downloads);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cancelButton);
    buttons->addStretch(1);
    buttons->addWidget(m_downloadButton);
    buttons->addWidget(m_okButton);
    column->addWidget(m_title);
    column->addWidget(m_carousel, 2);
    column->addWidget(m_description, 1);
    column->addLayout(rating);
    column->addLayout(buttons);
    // Card and background share one grid cell; the card is created later, so it lies above the
    // dimmed background.
    stack->addWidget(card, 0, 0, Qt::AlignCenter);
    return view;
}

void WorldDetailViewController::viewDidLoad()
{
    m_registryEntry = this;
    connect(m_cancelButton, &QPushButton::clicked, this,
            &WorldDetailViewController::cancelButtonClick);
    connect(m_okButton, &QPushButton::clicked, this, &WorldDetailViewController::okButtonClick);
    connect(m_downloadButton, &QPushButton::clicked, this,
            &WorldDetailViewController::downloadButtonClick);
    m_stars->setChangeCallback([this](double rating) { ratingChanged(rating); });
}

void WorldDetailViewController::viewWillAppear()
{
    // Connected on each appearance and dropped in viewDidDisappear(), so repeated appearances do
    // not pile up connections. There may be no primary screen, in which case nothing is connected.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        m_orientation = connect(screen, &QScreen::orientationChanged, this,
                                &WorldDetailViewController::orientationChanged);
    m_background->show();
    setUpForKind();
}

void WorldDetailViewController::viewDidDisappear()
{
    disconnect(m_orientation);
    // Another popup may have taken the entry meanwhile; only this object's own registration is
    // cleared.
    if (m_registryEntry == this)
        m_registryEntry = nullptr;
}

// Order matters here: the kind and the world must be settled before the controls are filled and
// before the carousel gets its data source, whose callbacks read both members whenever they are
// called.
void WorldDetailViewController::setUpForKind()
{
    m_kind = m_host.popupWorldType();
    m_world = m_host.popupWorldDict();
    const bool signedIn = !m_host.signedInUserId().isEmpty();
    const bool downloaded = m_kind == WorldKind::Downloaded;
    if (downloaded) {
        // A downloaded world shows its own record, with this user's rating.
        const auto folder = DownloadedWorld::at(m_host.documentsPath(), catalogEntry::filename(m_world));
        // If the folder or its config cannot be read, the host's record stays in use. Otherwise
        // the host is given the local record too, so that both work from the same data.
        if (const auto own = folder ? folder->readConfig() : std::nullopt) {
            m_world = *own;
            m_host.setPopupWorld(m_world, m_kind);
        }
    }
    m_storedRating = catalogEntry::rating(m_world);

    // A downloaded world offers only OK, while the other kinds offer Cancel and Download or
    // Update. Rating needs both a downloaded world and a signed-in user.
    m_downloads->setVisible(!downloaded);
    m_ratingChange->setVisible(downloaded && signedIn);
    m_cancelButton->setVisible(!downloaded);
    m_downloadButton->setVisible(!downloaded);
    m_downloadButton->setText(m_kind == WorldKind::Update ? QStringLiteral("Update")
                                                          : QStringLiteral("Download"));
    m_okButton->setVisible(downloaded);
    m_ratingChange->setText(rateNowText(m_storedRating));
    m_ratingChange->adjustSize();

    m_carousel->setWrapEnabled(false);
    m_carousel->setDataSource({[this] { return int(catalogEntry::images(m_world).size()); },
                               [this](int index, QWidget *reusable) {
                                   return carouselItem(index, reusable);
                               }});
    m_title->setText(catalogEntry::name(m_world));
    m_description->setPlainText(catalogEntry::description(m_world));
    m_stars->setStarImages(starTemplate(), starHighlightedTemplate());
    m_stars->setTintColor(platform::accentColor);
    m_stars->setMaximumRating(maximumStars);
    m_stars->setHorizontalMargin(starMargin);
    m_stars->setEditable(downloaded && signedIn);
    m_stars->setRating(m_storedRating);
    m_downloads->setText(catalogEntry::downloads(m_world));
}

void WorldDetailViewController::orientationChanged()
{
    // Makes the carousel ask for its items again, since their size is derived from the view's
    // height.
    m_carousel->reloadData();
}

// The name comes from the world's record and becomes part of a path, so it is checked first. For a
// world not stored locally, id 12 and image "a.png" give "12_a.png" appended directly to
// temporaryPath(), with no separator added. A null result tells carouselItem() to leave the
// picture blank.
QString WorldDetailViewController::imagePath(const QString &image) const
{
    if (!worldFolders::isPlainEntryName(image))
        return {};
    if (m_kind == WorldKind::Downloaded) {
        const auto folder =
            DownloadedWorld::at(m_host.documentsPath(), catalogEntry::filename(m_world));
        return folder ? folder->imagePath(image).value_or(QString()) : QString();
    }
    // The same cache as the catalogue's previews.
    return m_host.temporaryPath() + QString::number(catalogEntry::id(m_world)) + QLatin1Char('_')
        + image;
}

QWidget *WorldDetailViewController::carouselItem(int index, QWidget *reusable)
{
    // The cast also gives null when there is nothing to reuse, so both that case and a widget of
    // another type lead to a new label.
    auto *item = qobject_cast<QLabel *>(reusable);
    if (!item) {
        item = new QLabel;
        // Sized from the view's height in a 4:3 shape: a view 800 high gives labels of 400 x 300.
        const int width = view()->height() / 2;
        item->setGeometry(0, 0, width, width * 3 / 4);
        item->setScaledContents(true);
    }
    // Must be set before any request goes out, because the reply compares it with the index it was
    // sent for.
    item->setProperty(indexProperty, index);
    // A reused label still holds its former picture, which would otherwise show until the new one
    // arrives, or for good if none does.
    item->clear();
    const QStringList images = catalogEntry::images(m_world);
    // An index past the end of the list gives a null path and so a blank item.
    const QString path = index < images.size() ? imagePath(images[index]) : QString();
    if (path.isNull())
        return item;
    // A stored file is shown without asking the server. A missing one is requested only when
    // signed in, because the request carries the player's id; otherwise the label stays blank.
    if (QFile::exists(path))
        item->setPixmap(QPixmap(path));
    else if (!m_host.signedInUserId().isEmpty())
        requestImage(index, path, item);
    return item;
}

// The reply callback captures no pointer to this popup, so an image arriving after it closes is
// still stored. The QPointer turns null if the label has been deleted by then.
void WorldDetailViewController::requestImage(int index, const QString &path,
                                             QPointer<QLabel> view)
{
    m_host.sendServerRequest(
        QStringLiteral("get_image"),
        {{QStringLiteral("playerId"), m_host.signedInUserId()},
         {QStringLiteral("file"), catalogEntry::filename(m_world)},
         {QStringLiteral("image"), catalogEntry::images(m_world).value(index)}},
        [view, path, index](const QString &, const QByteArray &raw, bool) {
            // After an empty reply or a failed write no file is added, so the next carouselItem()
            // call for this image requests it again.
            if (raw.isEmpty() || !writeAtomically(path, raw))
                return;
            // A view given to another item meanwhile shows that item.
            if (view && view->property(indexProperty).toInt() == index)
                view->setPixmap(QPixmap(path));
        });
}

void WorldDetailViewController::cancelButtonClick()
{
    dismissScreen(true);
}

void WorldDetailViewController::okButtonClick()
{
    dismissScreen(true);
}

void WorldDetailViewController::downloadButtonClick()
{
    // Only the dimming goes away; the popup is not dismissed here, and viewWillAppear() shows the
    // background again.
    m_background->hide();
    if (m_kind != WorldKind::Downloaded)
        m_host.downloadWorld(catalogEntry::id(m_world));
}

// Reports the rating to the server when signed in, then saves it locally without waiting for the
// reply. The server gets the rounded value, while saveRating() is passed the value as the star
// control gave it.
void WorldDetailViewController::ratingChanged(double rating)
{
    const QString playerId = m_host.signedInUserId();
    // A first rating is reported too, so that the catalogue counts it.
    if (!playerId.isEmpty()) {
        // The loader goes up before the request is sent, so a reply cannot try to hide it before
        // it is shown.
        m_host.showLoader(this);
        // A rating the account service refuses gets no reply; the time-out then ends the wait
        // as a reply would, so that the loader never stays over the popup.
        const auto ratingReported = [host = &m_host] {
            host->reloadWorlds();
            host->hideLoader();
        };
        // The same closure serves the time-out and the reply. It captures the host's address
        // rather than this popup, so it touches none of the popup's members.
        auto *wait = new platform::AnswerWait(m_requestTimeout, ratingReported, this);
        m_host.sendServerRequest(QStringLiteral("set_rating"),
                                 {{QStringLiteral("playerId"), playerId},
                                  {QStringLiteral("id"), catalogEntry::id(m_world)},
                                  {QStringLiteral("rating"), worldRating::rounded(rating)}},
                                 wait->answer([ratingReported](const QString &, const QByteArray &,
                                                               bool) { ratingReported(); }));
    }
    if (m_storedRating == worldRating::notRated) {
        m_ratingChange->setText(rateNowText(0));
        m_ratingChange->adjustSize();
    }
    // Runs whether or not a user is signed in, so the local record does not depend on the server
    // accepting the rating.
    worldRating::saveRating(m_host.documentsPath(), m_world, rating);
}

} // namespace vq::worlds
