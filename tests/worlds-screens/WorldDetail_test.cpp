/*
 * Opens the detail popup of a world and follows its buttons, rating, pictures and download through
 * to the server, the stored config and the rebuilt list. openPopup() hands over a chosen world and
 * kind directly, while the later tests tap a catalogue row so that the screen picks the kind.
 * Ratings and downloads finish later, so the tests wait on a visible result before they check the
 * rest. refToWorldDetail becomes null once the popup is gone, which is how closing is recognised.
 */
#include "tests/worlds-screens/WorldsScreenFixture.h"

#include "platform/Carousel.h"
#include "platform/StarRating.h"
#include "worlds/WorldCells.h"

#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>

using vq::worlds::WorldKind;

namespace {

class WorldDetailTest : public vq::test::WorldsScreenFixture
{
protected:
    // Opens the popup for a world of the catalogue as the Worlds screen hands it over.
    void openPopup(int id, WorldKind kind)
    {
        showWorlds();
        // World and kind have to be set before the popup is created and presented below. The id
        // must be one the catalogue knows, as the entry is dereferenced.
        setPopupWorld(*catalogue.entry(id), kind);
        environment.setPushedView(true); // as the screen does when it opens the popup
        screen->presentScreen(environment.storyboard().create(QStringLiteral("WorldDetailViewController")),
                              false);
        ASSERT_TRUE(refToWorldDetail);
    }

    QJsonObject storedConfig(const QString &folder) const
    {
        QFile file(document(QStringLiteral("tworlds/") + folder + QStringLiteral("/data/config")));
        // A missing file gives an empty object, so the comparison in the test fails plainly on an
        // empty value.
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    }
};

TEST_F(WorldDetailTest, EachKindShowsItsOwnButtonsAndLabels)
{
    // Without this the stars of the downloaded world could not be edited, as the next test shows.
    signIn();
    installDownloadedWorld(21, 3, QStringLiteral("3.000000"));
    const struct
    {
        int id;
        WorldKind kind;
        bool downloads, ratingLabel, cancel, download, ok, editable;
        QString buttonTitle;
    } cases[] = {
        {21, WorldKind::Downloaded, false, true, false, false, true, true, "Download"},
        {7, WorldKind::NotDownloaded, true, false, true, true, false, false, "Download"},
        {12, WorldKind::Update, true, false, true, true, false, false, "Update"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        openPopup(c.id, c.kind);
        auto *popup = refToWorldDetail.data();
        // isVisibleTo() asks about the widget's own state below the popup's view, so the result
        // does not depend on whether the window is really on screen.
        EXPECT_EQ(popup->downloadsLabel()->isVisibleTo(popup->view()), c.downloads);
        EXPECT_EQ(popup->ratingChangeLabel()->isVisibleTo(popup->view()), c.ratingLabel);
        EXPECT_EQ(popup->cancelButton()->isVisibleTo(popup->view()), c.cancel);
        EXPECT_EQ(popup->downloadButton()->isVisibleTo(popup->view()), c.download);
        EXPECT_EQ(popup->OKButton()->isVisibleTo(popup->view()), c.ok);
        EXPECT_EQ(popup->starRating()->isEditable(), c.editable);
        // The title is checked for the downloaded world as well, although its button is hidden
        // there.
        EXPECT_EQ(popup->downloadButton()->text(), c.buttonTitle);
        // Each popup is closed and settled before the next opens, so refToWorldDetail cannot still
        // mean the old one.
        popup->okButtonClick();
        settle();
    }
}

TEST_F(WorldDetailTest, ADownloadedWorldSignedOutShowsItsRatingWithoutChangingIt)
{
    installDownloadedWorld(21, 3, QStringLiteral("3.000000"));
    openPopup(21, WorldKind::Downloaded);
    EXPECT_EQ(refToWorldDetail->starRating()->fullStars(), 3);
    EXPECT_FALSE(refToWorldDetail->starRating()->isEditable());
    EXPECT_FALSE(refToWorldDetail->ratingChangeLabel()->isVisibleTo(refToWorldDetail->view()));
}

TEST_F(WorldDetailTest, AFirstRatingIsStoredWithSixDecimalsAndReported)
{
    signIn();
    // -1 stands for a world not rated yet. A given rating is stored as text with six decimals
    // instead.
    installDownloadedWorld(21, 3, -1);
    openPopup(21, WorldKind::Downloaded);
    EXPECT_EQ(refToWorldDetail->ratingChangeLabel()->text(), QStringLiteral("< Rate now!"));

    refToWorldDetail->ratingChanged(4);
    // Label and config change at once, with no wait; only the server's copy arrives later.
    EXPECT_EQ(refToWorldDetail->ratingChangeLabel()->text(), QStringLiteral("< Change rating"));
    EXPECT_EQ(storedConfig(QStringLiteral("21 - Desert Temple")).value("rating").toString(),
              QStringLiteral("4.000000"));
    ASSERT_TRUE(vq::test::waitUntil([&] { return catalogue.rating(userId, 21).has_value(); }));
    EXPECT_EQ(catalogue.rating(userId, 21), 4);
    waitForCatalogue();
}

TEST_F(WorldDetailTest, ARatingGivenBeforeIsChangedOnTheServerAndTheScreenRebuilt)
{
    signIn();
    installDownloadedWorld(21, 3, QStringLiteral("3.000000"));
    openPopup(21, WorldKind::Downloaded);
    EXPECT_EQ(refToWorldDetail->ratingChangeLabel()->text(), QStringLiteral("< Change rating"));
    // Showing the screen has already fetched the list, so only a count above this one proves a
    // fetch caused by the rating.
    const int catalogueRequests = requestsNamed(QStringLiteral("get_worlds"));

    refToWorldDetail->ratingChanged(3.5); // sent as 4: halves away from zero
    ASSERT_TRUE(vq::test::waitUntil([&] { return catalogue.rating(userId, 21) == 4; }));
    ASSERT_TRUE(vq::test::waitUntil(
        [&] { return requestsNamed(QStringLiteral("get_worlds")) > catalogueRequests; }));
    waitForCatalogue();
    // The local copy keeps the exact 3.5 although the server was sent 4.
    EXPECT_EQ(storedConfig(QStringLiteral("21 - Desert Temple")).value("rating").toString(),
              QStringLiteral("3.500000"));
}

TEST_F(WorldDetailTest, ARatingTheServerRefusesStillEndsItsWaitAfterTheRequestTimeOut)
{
    signIn();
    installDownloadedWorld(21, 3, QStringLiteral("3.000000"));
    openPopup(21, WorldKind::Downloaded);
    // Refuses only the next set_rating request, so the list fetched afterwards is answered as
    // usual.
    m_standIn.service().answerNext(QStringLiteral("set_rating"), vq::standin::Answer::nok());
    // Shortened before the rating is sent, so the test need not sit through the normal time-out.
    refToWorldDetail->setRequestTimeout(std::chrono::milliseconds(50));
    const int catalogueRequests = sentRequests.count(QStringLiteral("get_worlds"));

    refToWorldDetail->ratingChanged(2);
    ASSERT_TRUE(vq::test::waitUntil(
        [&] { return sentRequests.count(QStringLiteral("get_worlds")) > catalogueRequests; }));
    waitForCatalogue();
    // The refusal does not undo the local rating: 2 stays stored in place of the former 3.
    EXPECT_EQ(storedConfig(QStringLiteral("21 - Desert Temple")).value("rating").toString(),
              QStringLiteral("2.000000"));
    // The popup must still react to its button once the wait is over.
    refToWorldDetail->OKButton()->click();
    settle();
    EXPECT_FALSE(refToWorldDetail);
}

TEST_F(WorldDetailTest, TheCarouselShowsEveryImageAndFetchesMissingOnes)
{
    signIn();
    openPopup(12, WorldKind::NotDownloaded);
    vq::platform::Carousel *carousel = refToWorldDetail->carouselView();
    EXPECT_EQ(carousel->numberOfItems(), 3);
    EXPECT_FALSE(carousel->wraps());
    for (int index = 0; index < 3; ++index) {
        // Pictures are numbered from 1 and carousel items from 0, so item 0 belongs to
        // 12_sky-1.png. The world's id leads the cached name.
        const QString cache = temporaryPath() + QStringLiteral("12_sky-%1.png").arg(index + 1);
        ASSERT_TRUE(vq::test::waitUntil([&] { return QFile::exists(cache); })) << index;
        auto *item = qobject_cast<QLabel *>(carousel->itemView(index));
        ASSERT_TRUE(item);
        // The file and the label are waited for separately, since a picture in the cache need not
        // be on display yet.
        ASSERT_TRUE(vq::test::waitUntil([&] { return !item->pixmap().isNull(); })) << index;
    }
}

TEST_F(WorldDetailTest, FromTheCatalogueThroughThePopupToADownloadedRow)
{
    signIn();
    showWorlds();
    tapCatalogueWorld(QStringLiteral("Castle Keep"));
    EXPECT_EQ(popupWorldType(), WorldKind::NotDownloaded);

    refToWorldDetail->downloadButtonClick();
    // The popup hides as soon as the download starts but still exists; it goes away only when the
    // download ends.
    EXPECT_FALSE(refToWorldDetail->background()->isVisible());
    ASSERT_TRUE(vq::test::waitUntil([&] { return alertTitles().contains("World Downloaded!"); }));
    settle();
    EXPECT_FALSE(refToWorldDetail);
    EXPECT_EQ(overlayLabels, (QStringList{"Requesting...", "Downloading..."}));
    waitForCatalogue();
    // Looked up only after the new list has arrived, because the download makes the screen fetch
    // and rebuild its rows.
    const int row = catalogueRowOf(QStringLiteral("Castle Keep"));
    EXPECT_EQ(qobject_cast<vq::worlds::CatalogueRow *>(screen->rowView(1, row))->state(),
              QStringLiteral("Downloaded"));
    EXPECT_TRUE(QFile::exists(document(QStringLiteral("tworlds/7 - Castle Keep/world/level.dat"))));
}

TEST_F(WorldDetailTest, ARefusedDownloadClosesThePopupWithTheConnectionError)
{
    signIn();
    catalogue.setRefuseChallenges(true);
    openPopup(7, WorldKind::NotDownloaded);
    refToWorldDetail->downloadButtonClick();
    ASSERT_TRUE(vq::test::waitUntil([&] { return connectionErrors == 1; }));
    settle();
    EXPECT_FALSE(refToWorldDetail);
    // Not even an empty folder may be left, or it could pass for a downloaded world.
    EXPECT_FALSE(QFile::exists(document(QStringLiteral("tworlds/7 - Castle Keep"))));
}

TEST_F(WorldDetailTest, ADownloadFailingWithoutANetworkShowsOneConnectionError)
{
    signIn();
    showWorlds();
    // Set only after the list is shown, since there has to be a row to tap.
    offline = true;
    tapCatalogueWorld(QStringLiteral("Castle Keep"));
    refToWorldDetail->downloadButtonClick();
    ASSERT_TRUE(vq::test::waitUntil([&] { return !refToWorldDetail; }));
    // Settling twice leaves room for a second connection error, which would push the count below
    // past 1.
    settle();
    settle();
    EXPECT_EQ(connectionErrors, 1);
    // The single request is the one that filled the list at the start: a failed download must not
    // fetch it again.
    EXPECT_EQ(sentRequests.count(QStringLiteral("get_worlds")), 1);
}

} // namespace
