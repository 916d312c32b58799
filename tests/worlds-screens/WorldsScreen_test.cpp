/*
 * Drives the Worlds screen as its owner would, by signing in, searching, sorting, scrolling and
 * tapping, and checks the rows, the popup and the requests that result. Tests put worlds on disk
 * first, then show the screen, since the lists are matched against those folders. Section 0 is the
 * intro and the lists start at section 1, in the catalogue as in My Worlds. Several tests run a
 * table of steps in turn on one screen, so a later step starts from the state an earlier one left.
 */
#include "tests/worlds-screens/WorldsScreenFixture.h"

#include "platform/AnswerWait.h"
#include "worlds/WorldCells.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using vq::worlds::CatalogueRow;
using vq::worlds::SubtitleRow;
using vq::worlds::WorldKind;
using vq::worlds::WorldsViewController;
using RowKind = WorldsViewController::RowKind;

namespace {

// One case of a table of steps that a test takes in turn.
struct NamedStep
{
    const char *what;
    std::function<void()> run;
};

class WorldsScreenTest : public vq::test::WorldsScreenFixture
{
protected:
    // Reads a row by the kind of widget it is: the two known row types give their own text, and
    // another row gives that of its first label. A missing view or one without labels gives an
    // empty string, so a comparison fails instead of crashing.
    QString rowText(int section, int row) const
    {
        QWidget *view = screen->rowView(section, row);
        if (auto *subtitle = qobject_cast<SubtitleRow *>(view))
            return subtitle->text();
        if (auto *catalogueRow = qobject_cast<CatalogueRow *>(view))
            return catalogueRow->title();
        const auto labels = view ? view->findChildren<QLabel *>() : QList<QLabel *>();
        return labels.isEmpty() ? QString() : labels.first()->text();
    }

    QStringList sectionTexts(int section) const
    {
        QStringList texts;
        for (int row = 0; row < screen->numberOfRows(section); ++row)
            texts << rowText(section, row);
        return texts;
    }

    // The catalogue row of the world with that title.
    CatalogueRow *catalogueRow(const QString &title) const
    {
        return qobject_cast<CatalogueRow *>(screen->rowView(1, catalogueRowOf(title)));
    }

    // Takes the first scroll area found below the screen's view, which has to exist.
    QScrollBar *scrollBar() const
    {
        return screen->view()->findChild<QScrollArea *>()->verticalScrollBar();
    }

    // The worlds whose previews were asked for, one entry per request.
    QStringList imagesAskedFor() const { return m_imagesAskedFor; }

    // Notes the file before passing the request on, so previews that are held, lost or failed are
    // counted too, unlike with requestsNamed, which sees only what reached the service.
    void sendServerRequest(const QString &name, const QVariantMap &parameters,
                           vq::worlds::WorldRequestReply reply) override
    {
        if (name == QStringLiteral("get_image"))
            m_imagesAskedFor << parameters.value(QStringLiteral("file")).toString();
        WorldsScreenFixture::sendServerRequest(name, parameters, std::move(reply));
    }

private:
    QStringList m_imagesAskedFor;
};

TEST_F(WorldsScreenTest, SignedOutTheCatalogueAsksToSignInAndMyWorldsHasThreeSections)
{
    // The row is expected to read "Castle" with the detail "Type: Default", so both parts come
    // from the folder name and not from the "old title" in its level.dat.
    createWorld(QStringLiteral("Castle (Default)"));
    showWorlds();

    EXPECT_EQ(screen->numberOfSections(), 2);
    EXPECT_EQ(screen->rowKind(0, 0), RowKind::Intro);
    EXPECT_EQ(sectionTexts(1), QStringList{QStringLiteral("Please Sign In to download worlds.")});
    EXPECT_EQ(screen->heightForRow(1, 0), 50);

    screen->setWorldSegment(vq::worlds::WorldsViewController::myWorldsSegment);
    EXPECT_EQ(screen->numberOfSections(), 3);
    EXPECT_EQ(sectionTexts(1), QStringList{QStringLiteral("Castle")});
    EXPECT_EQ(qobject_cast<SubtitleRow *>(screen->rowView(1, 0))->detail(),
              QStringLiteral("Type: Default"));
    EXPECT_EQ(sectionTexts(2), QStringList{QStringLiteral("No worlds found.")});
    EXPECT_EQ(screen->heightForRow(1, 0), 55);
    // Signed out, the screen must not contact the service at all, not even for the catalogue.
    EXPECT_TRUE(m_standIn.service().requests().isEmpty());
}

TEST_F(WorldsScreenTest, TheAccountsWorldsAreMatchedAgainstTheDownloadedOnes)
{
    signIn();
    installDownloadedWorld(12, 1, -1); // Sky Islands: the catalogue has version 2
    installDownloadedWorld(21, 3, -1); // Desert Temple: up to date
    showWorlds();

    EXPECT_EQ(catalogueRow(QStringLiteral("Sky Islands"))->state(), QStringLiteral("Update"));
    EXPECT_EQ(catalogueRow(QStringLiteral("Desert Temple"))->state(), QStringLiteral("Downloaded"));
    EXPECT_EQ(catalogueRow(QStringLiteral("Skyline City"))->state(), QStringLiteral("Download"));
    EXPECT_EQ(catalogueRow(QStringLiteral("Castle Keep"))->state(), QStringLiteral("Download"));
    // Each state is drawn in its own colour: green, orange, red.
    const struct { const char *world; QString state; QColor colour; } colours[] = {
        {"Desert Temple", QStringLiteral("Downloaded"), Qt::green},
        {"Castle Keep", QStringLiteral("Download"), QColor(255, 165, 0)},
        {"Sky Islands", QStringLiteral("Update"), Qt::red}};
    for (const auto &[world, stateText, colour] : colours) {
        // The state's label has no accessor, so it is found by its text among the row's labels; if
        // several match, the last one is kept.
        QLabel *label = nullptr;
        for (QLabel *candidate : catalogueRow(QString::fromLatin1(world))->findChildren<QLabel *>())
            label = candidate->text() == stateText ? candidate : label;
        ASSERT_TRUE(label) << world;
        const QImage drawn = label->grab().toImage();
        bool found = false;
        // Smoothed text has blended pixels at its edges, so one pixel of the exact colour is
        // enough. Both loops stop at the first hit.
        for (int y = 0; y < drawn.height() && !found; ++y)
            for (int x = 0; x < drawn.width() && !found; ++x)
                found = drawn.pixelColor(x, y) == colour;
        EXPECT_TRUE(found) << world << ": no pixel in " << qPrintable(colour.name());
    }
    // Sorted by id, larger first.
    EXPECT_EQ(sectionTexts(1),
              (QStringList{"Ocean Reef", "Desert Temple", "Sky Islands", "Castle Keep",
                           "Skyline City"}));
    EXPECT_EQ(screen->heightForRow(1, 0), 200); // 390 points wide

    screen->setWorldSegment(vq::worlds::WorldsViewController::myWorldsSegment);
    // The intro comes first, then created worlds, downloaded ones, those with an update, and
    // worlds still to be downloaded. Castle Keep has the state "Download" too, yet the last
    // section lists Skyline City alone.
    EXPECT_EQ(screen->numberOfSections(), 5);
    EXPECT_EQ(sectionTexts(2), QStringList{"Desert Temple"});
    EXPECT_EQ(sectionTexts(3), QStringList{"Sky Islands"});
    EXPECT_EQ(sectionTexts(4), QStringList{"Skyline City"});
}

TEST_F(WorldsScreenTest, PreviewsComeIntoTheTemporaryCacheAndShowOnTheirRows)
{
    signIn();
    showWorlds();
    CatalogueRow *sky = catalogueRow(QStringLiteral("Sky Islands"));
    ASSERT_TRUE(sky);
    // The cached file's name begins with the world's id, 12 for Sky Islands.
    const QString cache = temporaryPath() + QStringLiteral("12_sky-1.png");
    ASSERT_TRUE(vq::test::waitUntil([&] { return QFile::exists(cache); }));
    // The file must decode as a picture, so a stored error reply would not pass.
    EXPECT_FALSE(QImage(cache).isNull());
    // Rows the viewport shows get their picture; the spinner stops.
    CatalogueRow *first = qobject_cast<CatalogueRow *>(screen->rowView(1, 0));
    ASSERT_TRUE(vq::test::waitUntil([&] { return first->hasPreview(); }));
    EXPECT_FALSE(first->isLoading());

    // Shown again, the rows take their pictures from the cache without asking.
    const int asked = requestsNamed(QStringLiteral("get_image"));
    screen->reloadWorlds();
    waitForCatalogue();
    // Checked without a further wait: a picture already cached has to be on its row as soon as the
    // catalogue is back.
    EXPECT_TRUE(catalogueRow(QStringLiteral("Sky Islands"))->hasPreview());
    // The catalogue has five worlds and Sky Islands is cached by now, so at most the other four
    // may still need asking. With 5 requests before, up to 9 pass and a tenth would mean a cached
    // one was fetched again.
    EXPECT_LE(requestsNamed(QStringLiteral("get_image")), asked + 4);
}

TEST_F(WorldsScreenTest, SearchListsMatchesByNameThenDescriptionAndHidesTheIntro)
{
    signIn();
    createWorld(QStringLiteral("Sky (Default)"));
    createWorld(QStringLiteral("Castle (Default)"));
    showWorlds();

    screen->searchBarTextDidChange(QStringLiteral("sky"));
    // The match ignores case. Ocean Reef has no "sky" in its title, so other text of the world
    // brings it in, and it still comes first because matches keep the order by id.
    EXPECT_EQ(sectionTexts(1), (QStringList{"Ocean Reef", "Sky Islands", "Skyline City"}));
    // The intro row stays in the table while searching and is hidden by a height of 0, so section
    // numbers don't shift.
    EXPECT_EQ(screen->heightForRow(0, 0), 0);

    screen->setWorldSegment(vq::worlds::WorldsViewController::myWorldsSegment);
    EXPECT_EQ(sectionTexts(1), QStringList{"Sky"});
    // While searching, the detail drops the "Type: " that it has in the full list.
    EXPECT_EQ(qobject_cast<SubtitleRow *>(screen->rowView(1, 0))->detail(), QStringLiteral("Default"));
    EXPECT_EQ(sectionTexts(4), (QStringList{"Sky Islands", "Skyline City"}));
    // The search button must leave the results as typing made them.
    screen->searchBarSearchButtonClicked();
    EXPECT_EQ(sectionTexts(4), (QStringList{"Sky Islands", "Skyline City"}));

    // Clearing the text is what ends the search, and the intro gets its height back.
    screen->searchBarTextDidChange(QString());
    EXPECT_FALSE(screen->isSearching());
    EXPECT_GT(screen->heightForRow(0, 0), 40);
}

TEST_F(WorldsScreenTest, SortHeaderOrdersTheCatalogue)
{
    signIn();
    showWorlds();
    // By id Ocean Reef is first and Skyline City last, so swapped ends show that the sort took
    // effect.
    screen->sortSegmentChange(1);
    EXPECT_EQ(sectionTexts(1).first(), QStringLiteral("Skyline City")); // 5100 downloads
    EXPECT_EQ(sectionTexts(1).last(), QStringLiteral("Ocean Reef"));
    screen->sortSegmentChange(2);
    EXPECT_EQ(sectionTexts(1).first(), QStringLiteral("Skyline City")); // rated 4.9
    EXPECT_EQ(sectionTexts(1).last(), QStringLiteral("Ocean Reef"));    // rated 2.9
}

TEST_F(WorldsScreenTest, ATapOpensThePopupWithTheWorldsKindAndOtherRowsOpenNothing)
{
    signIn();
    installDownloadedWorld(12, 1, -1);
    installDownloadedWorld(21, 3, -1);
    createWorld(QStringLiteral("Castle (Default)"));
    showWorlds();

    const struct
    {
        int segment;
        QString title;
        WorldKind kind;
    } taps[] = {{0, "Sky Islands", WorldKind::Update},
                {0, "Desert Temple", WorldKind::Downloaded},
                {0, "Castle Keep", WorldKind::NotDownloaded},
                {1, "Desert Temple", WorldKind::Downloaded},
                {1, "Sky Islands", WorldKind::Update},
                {1, "Skyline City", WorldKind::NotDownloaded}};
    // Each tap starts from a closed popup, because the previous round has cancelled it and let its
    // deletion run.
    for (const auto &tap : taps) {
        SCOPED_TRACE(tap.title.toStdString());
        screen->setWorldSegment(tap.segment);
        bool tapped = false;
        for (int section = 1; section < screen->numberOfSections() && !tapped; ++section) {
            for (int row = 0; row < screen->numberOfRows(section) && !tapped; ++row) {
                // Rows are found by title in whichever section they are. Created worlds are
                // skipped, since a tap on one opens no popup and would fail the round.
                if (rowText(section, row) == tap.title && screen->rowKind(section, row) != RowKind::Created) {
                    screen->tableViewWillSelectRow(section, row);
                    tapped = true;
                }
            }
        }
        ASSERT_TRUE(tapped);
        ASSERT_TRUE(refToWorldDetail);
        EXPECT_EQ(popupWorldType(), tap.kind);
        EXPECT_EQ(refToWorldDetail->titleLabel()->text(), tap.title);
        refToWorldDetail->cancelButtonClick();
        settle();
        // The pointer is a QPointer, so it turns null only once the popup is really deleted, which
        // settling brings about.
        EXPECT_FALSE(refToWorldDetail);
    }

    screen->setWorldSegment(1);
    screen->tableViewWillSelectRow(0, 0); // the intro
    screen->tableViewWillSelectRow(1, 0); // a created world
    // Neither tap may open a popup; the pointer was already null after the last round, so a new
    // popup would show here.
    EXPECT_FALSE(refToWorldDetail);
}

TEST_F(WorldsScreenTest, ClosingThePopupLeavesTheScreenAsItWasBehindIt)
{
    signIn();
    installDownloadedWorld(21, 3, -1);
    showWorlds();
    // Halfway down, so a jump to either end would be noticed.
    scrollBar()->setValue(scrollBar()->maximum() / 2);
    const int scroll = scrollBar()->value();
    ASSERT_GT(scroll, 0);
    // Kept to compare by address at the end: a rebuilt table would have a new widget in this place
    // even if it looked the same.
    QWidget *firstRow = screen->rowView(1, 0);
    const int shows = loaderShows;
    offline = true; // were the screen to ask again, every close would end in an error

    const struct
    {
        const char *world;
        void (vq::worlds::WorldDetailViewController::*close)();
    } closes[] = {{"Castle Keep", &vq::worlds::WorldDetailViewController::cancelButtonClick},
                  {"Desert Temple", &vq::worlds::WorldDetailViewController::okButtonClick}};
    // The two worlds differ in state, so the popup is closed once by its cancel button and once by
    // the OK button of a downloaded world.
    for (const auto &[world, close] : closes) {
        SCOPED_TRACE(world);
        tapCatalogueWorld(QString::fromLatin1(world));
        EXPECT_TRUE(screen->isOnScreen());
        (refToWorldDetail.data()->*close)();
        settle();
        EXPECT_FALSE(refToWorldDetail);
    }
    // The one request is from showing the screen at the start; opening and closing the popup must
    // add none.
    EXPECT_EQ(sentRequests.count(QStringLiteral("get_worlds")), 1);
    EXPECT_EQ(loaderShows, shows);
    EXPECT_EQ(connectionErrors, 0);
    EXPECT_EQ(screen->rowView(1, 0), firstRow);
    EXPECT_EQ(scrollBar()->value(), scroll);
    EXPECT_TRUE(refToWorlds);
}

TEST_F(WorldsScreenTest, ReloadsOfTheTableKeepItsScrollPosition)
{
    signIn();
    createWorld(QStringLiteral("Castle (Default)"));
    showWorlds();
    const NamedStep reloads[] = {
        {"sort change", [&] { screen->sortSegmentChange(1); }},
        {"rebuild, then the catalogue reply", [&] {
             screen->reloadWorlds(); // a rating, rename, clone or delete
             waitForCatalogue();
         }},
    };
    for (const auto &[what, reload] : reloads) {
        SCOPED_TRACE(what);
        // Ten short of the end, so a table that jumps to the end fails as well as one that jumps
        // to the top.
        scrollBar()->setValue(scrollBar()->maximum() - 10);
        const int scroll = scrollBar()->value();
        // At 0 the check below would prove nothing, since a table that lost its position would be
        // there too.
        ASSERT_GT(scroll, 0);
        reload();
        settle();
        EXPECT_EQ(scrollBar()->value(), scroll);
    }
}

TEST_F(WorldsScreenTest, ACatalogueReplyThatNeverComesLeavesLaterRebuildsWhereTheOwnerScrolled)
{
    signIn();
    // Twenty rows of 55 points make 1100, more than the 800 of the view, so this list can be
    // scrolled.
    for (int world = 1; world <= 20; ++world)
        createWorld(QStringLiteral("World %1 (Default)").arg(world));
    showWorlds();
    screen->setWorldSegment(WorldsViewController::myWorldsSegment);
    settle();

    const NamedStep unanswered[] = {
        {"refused", [&] {
             // Queued before the reload, so that it is the reload's own request that gets refused.
             m_standIn.service().answerNext(QStringLiteral("get_worlds"),
                                            vq::standin::Answer::nok());
             screen->reloadWorlds();
         }},
        {"lost on the way", [&] {
             // The request is sent within reloadWorlds, so the flag is needed only around the
             // call, and the later rebuild gets its reply.
             loseRequests = true;
             screen->reloadWorlds();
             loseRequests = false;
         }},
    };
    const NamedStep rebuilds[] = {
        {"segment shown again",
         [&] { screen->setWorldSegment(WorldsViewController::myWorldsSegment); }},
        {"rebuild, then the catalogue reply", [&] {
             screen->reloadWorlds();
             waitForCatalogue();
         }},
    };
    for (const auto &[what, leaveUnanswered] : unanswered) {
        SCOPED_TRACE(what);
        // The unanswered reload starts at the very end, a position the owner then leaves. If a
        // rebuild restored that old position, the comparison below would fail.
        scrollBar()->setValue(scrollBar()->maximum());
        // A lost request was never counted as under way, so the wait after it ends at once; a
        // refused one is counted until the client lets go of its reply.
        leaveUnanswered();
        // The request has ended without a reply.
        ASSERT_TRUE(vq::test::waitUntil([&] { return requestsUnderWay == 0; }));
        // With a maximum of 400 this starts at 200, and the rebuilds are then checked at 180 and
        // 160, so neither can pass on a position left from the step before.
        int ownersScroll = scrollBar()->maximum() / 2;
        for (const auto &[which, rebuild] : rebuilds) {
            SCOPED_TRACE(which);
            ownersScroll -= 20; // somewhere new each time
            scrollBar()->setValue(ownersScroll);
            rebuild();
            settle();
            EXPECT_EQ(scrollBar()->value(), ownersScroll);
        }
    }
}

TEST_F(WorldsScreenTest, ACatalogueRequestNobodyAnswersFailsAfterTheRequestTimeOutUnlessALaterOneWasSent)
{
    signIn();
    showWorlds();
    // The refusal and the timeout are both set before the reload, so that the request it sends
    // meets the one and waits by the other.
    const auto refuseTheNextCatalogue = [&](std::chrono::milliseconds timeout) {
        m_standIn.service().answerNext(QStringLiteral("get_worlds"), vq::standin::Answer::nok());
        screen->setRequestTimeout(timeout);
        screen->reloadWorlds();
    };
    const struct
    {
        const char *what;
        std::function<void()> leaveUnanswered;
        int connectionErrors;
    } cases[] = {
        {"refused", [&] { refuseTheNextCatalogue(std::chrono::milliseconds(50)); }, 1},
        {"refused, then asked again and answered", [&] {
             const int asked = requestsNamed(QStringLiteral("get_worlds"));
             // Long enough for the refusal to reach the first request before the second one
             // can overtake it, and short enough for the first wait to end within the check.
             refuseTheNextCatalogue(std::chrono::seconds(3));
             // The first request has to be at the service before the second is sent, or the second
             // could take the refusal meant for it.
             ASSERT_TRUE(vq::test::waitUntil(
                 [&] { return requestsNamed(QStringLiteral("get_worlds")) > asked; }));
             // The second wait is far longer than the first, so the 3 second one is the one that
             // runs out, and it must report nothing because a later request was sent.
             screen->setRequestTimeout(std::chrono::minutes(1));
             screen->reloadWorlds();
         }, 0},
    };
    for (const auto &[what, leaveUnanswered, errors] : cases) {
        SCOPED_TRACE(what);
        // The fixture only ever adds to this count, so it is cleared for the errors of one case.
        connectionErrors = 0;
        leaveUnanswered();
        // Waits are children of the screen, so none left means that both the answered and the
        // expired ones are over.
        ASSERT_TRUE(vq::test::waitUntil(
            [&] { return screen->findChildren<vq::platform::AnswerWait *>().isEmpty(); }));
        settle();
        // The loader must be gone whether the wait ended in an error or in a later answer.
        EXPECT_FALSE(loaderShown);
        EXPECT_EQ(connectionErrors, errors);
    }
}

TEST_F(WorldsScreenTest, PreviewsAreAskedForRowsInReachOnceWhileUnderWay)
{
    signIn();
    // Held requests stay under way for the whole test, so a second request for the same world
    // shows up as a duplicate.
    holdImageRequests = true;
    showWorlds({390, 420}); // about two rows of the catalogue on screen
    settle();
    const QStringList firstAsked = imagesAskedFor();
    EXPECT_FALSE(firstAsked.isEmpty());
    EXPECT_LT(firstAsked.size(), screen->numberOfRows(1));
    // Ordered by id, Skyline City is last, at 5, and at 200 points a row it starts 800 points
    // below the first row, out of reach of a view 420 high.
    EXPECT_FALSE(firstAsked.contains(QStringLiteral("5 - Skyline City"))) << "the last row";

    const NamedStep steps[] = {
        {"sort change", [&] { screen->sortSegmentChange(2); }},
        {"rebuild", [&] {
             screen->reloadWorlds();
             waitForCatalogue();
         }},
        {"scroll to the end", [&] { scrollBar()->setValue(scrollBar()->maximum()); }},
    };
    for (const auto &[what, step] : steps) {
        SCOPED_TRACE(what);
        step();
        settle();
        // removeDuplicates changes its list and returns how many it took out, so it works on a
        // copy, and 0 means no world was asked for twice.
        QStringList asked = imagesAskedFor();
        EXPECT_EQ(asked.removeDuplicates(), 0) << qPrintable(imagesAskedFor().join(", "));
    }
    // Without this, a screen that stopped asking after the first rows would pass the duplicate
    // check.
    EXPECT_GT(imagesAskedFor().size(), firstAsked.size()) << "rows that came on screen";

    // The replies come only now, after a sort, a rebuild and a scroll, and must still find the row
    // that is at the end of the list.
    releaseHeldImageRequests();
    const int last = screen->numberOfRows(1) - 1;
    auto *lastRow = qobject_cast<CatalogueRow *>(screen->rowView(1, last));
    ASSERT_TRUE(vq::test::waitUntil([&] { return lastRow->hasPreview(); }));
}

} // namespace
