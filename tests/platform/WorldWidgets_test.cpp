/*
 * Checks how StarRating turns ratings and clicks into stars, and how Carousel pages through items
 * and recycles their views. Carousel draws its item count and its views from two functions the
 * test supplies; the second is offered an old view to refill, or null when it has to make one.
 * Widgets are resized before a click, because the clicked positions are worked out from their
 * size.
 */
#include "platform/Carousel.h"
#include "platform/StarRating.h"

#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using vq::platform::Carousel;
using vq::platform::StarRating;

namespace {

QImage star()
{
    QImage image(10, 10, QImage::Format_ARGB32);
    // The pixels of a new QImage are uninitialised until filled.
    image.fill(Qt::black);
    return image;
}

} // namespace

TEST(StarRating, ShowsWholeStarsUpToTheMaximum)
{
    StarRating stars;
    stars.setMaximumRating(5);
    // Ratings are cut down to whole stars and held between 0 and the maximum: 4.5 shows 4, -1
    // shows 0 and 7 shows 5.
    const struct
    {
        double rating;
        int full;
    } cases[] = {{-1, 0}, {0, 0}, {0.9, 0}, {3, 3}, {4.5, 4}, {5, 5}, {7, 5}};
    for (const auto &c : cases) {
        stars.setRating(c.rating);
        EXPECT_EQ(stars.fullStars(), c.full) << c.rating;
    }
}

TEST(StarRating, OnlyAnEditableControlTakesATapAndTellsItsCallback)
{
    StarRating stars;
    stars.setStarImages(star(), star());
    stars.setMaximumRating(5);
    stars.setHorizontalMargin(5);
    stars.resize(110, 20); // five slots of 20 points between the margins
    QList<double> changes;
    stars.setChangeCallback([&](double rating) { changes << rating; });

    stars.setRating(2);
    // x = 70 lies 65 past the left margin, in the fourth slot (60 to 80), so an editable control
    // would take it as a rating of 4.
    QTest::mouseClick(&stars, Qt::LeftButton, {}, QPoint(70, 10));
    // The callback was set before setRating(2), so this also shows that a rating set in code does
    // not reach it.
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(stars.rating(), 2);

    stars.setEditable(true);
    QTest::mouseClick(&stars, Qt::LeftButton, {}, QPoint(70, 10));
    // x = 104 lies 99 past the margin, just inside the fifth slot.
    QTest::mouseClick(&stars, Qt::LeftButton, {}, QPoint(104, 10));
    EXPECT_EQ(changes, (QList<double>{4, 5}));
    EXPECT_EQ(stars.rating(), 5);
}

TEST(Carousel, EveryItemShowsItsOwnViewAndReusesViewsThatLeft)
{
    Carousel carousel;
    carousel.resize(400, 200);
    int made = 0;
    int reused = 0;
    carousel.setDataSource({[] { return 10; },
                            [&](int index, QWidget *reusable) -> QWidget * {
                                auto *label = qobject_cast<QLabel *>(reusable);
                                if (label) {
                                    ++reused;
                                } else {
                                    label = new QLabel;
                                    label->resize(100, 75);
                                    ++made;
                                }
                                // A reused label still carries the number of its former item, so
                                // the text is set in both cases.
                                label->setText(QString::number(index));
                                return label;
                            }});

    // An item without a view gives an empty text, which fails the comparison with its number.
    const auto shownText = [&](int index) {
        auto *label = qobject_cast<QLabel *>(carousel.itemView(index));
        return label ? label->text() : QString();
    };
    // Nine steps lead from the first of ten items to the last; the surplus ones must change
    // nothing.
    for (int step = 0; step < 12; ++step)
        carousel.showNext();
    EXPECT_EQ(carousel.currentIndex(), 9); // stops at the last item
    EXPECT_FALSE(carousel.showNext());
    for (int step = 0; step < 12; ++step)
        carousel.showPrevious();
    EXPECT_EQ(carousel.currentIndex(), 0);
    EXPECT_FALSE(carousel.showPrevious());
    for (int index = 0; index <= Carousel::visibleNeighbours; ++index)
        EXPECT_EQ(shownText(index), QString::number(index));
    // One view for the middle item and visibleNeighbours on each side; moving along the row must
    // not make more than that.
    EXPECT_LE(made, 2 * Carousel::visibleNeighbours + 1);
    EXPECT_GT(reused, 0);

    // A jump instead of single steps: the items around the new middle must have been refilled with
    // their own numbers.
    carousel.scrollToItem(6);
    for (int index = 4; index <= 8; ++index)
        EXPECT_EQ(shownText(index), QString::number(index));
    EXPECT_EQ(carousel.itemView(6)->size(), QSize(100, 75)); // the middle item at full size
}

TEST(Carousel, ASwipeMovesOneItem)
{
    Carousel carousel;
    carousel.resize(400, 200);
    carousel.setDataSource({[] { return 3; },
                            [](int, QWidget *reusable) { return reusable ? reusable : new QWidget; }});
    // A drag of 200 points to the left goes to the next item, 10 points are too few to move, and
    // 200 to the right go back.
    QTest::mousePress(&carousel, Qt::LeftButton, {}, QPoint(300, 100));
    QTest::mouseRelease(&carousel, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(carousel.currentIndex(), 1);
    QTest::mousePress(&carousel, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseRelease(&carousel, Qt::LeftButton, {}, QPoint(110, 100));
    EXPECT_EQ(carousel.currentIndex(), 1);
    QTest::mousePress(&carousel, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseRelease(&carousel, Qt::LeftButton, {}, QPoint(300, 100));
    EXPECT_EQ(carousel.currentIndex(), 0);
}
