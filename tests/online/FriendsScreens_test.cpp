/*
 * Drives the friends screen and the friend picker against one fake host, without a server. The
 * fake supplies the lists, records each request with its completion, and lets a test answer at
 * once, late or not at all. Tests act through the screens' click and row methods, then look at the
 * rows, the top alert and the host's counters. The picker tests also follow a selection into the
 * shared server configuration and on to the listing parameters. Test data must be in the host
 * before the screen reads it, which is why both fixtures build their screen on first use.
 */
#include "online/FriendsHost.h"
#include "online/HostedFriendsHost.h"
#include "online/HostingListing.h"
#include "online/ManageFriendsViewController.h"
#include "online/addFriendsViewController.h"
#include "platform/Alert.h"
#include "platform/AlertPresenter.h"
#include "tests/support/FakeScreenEnvironment.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vq::online;
using vq::platform::Alert;
using vq::platform::AlertPresenter;

namespace {

// Each record's id is its name with "id-" in front, so tests can predict the ids that requests
// carry. "Bob" and "bob" therefore stay two separate entries.
QJsonObject records(const QStringList &names)
{
    QJsonObject list;
    for (const QString &name : names) {
        const QString id = QStringLiteral("id-") + name;
        list.insert(id, QJsonObject{{"playerId", id}, {"displayName", name}, {"nickname", name.toLower()},
                                    {"imageUrl", "img/blankgplus.png"}});
    }
    return list;
}

// The central controller as the screens see it: requests are recorded and answered by the test.
class FakeFriendsHost : public FriendsHost, public HostedFriendsHost
{
public:
    // The completion is kept beside the request so that the test decides when, and with what, the
    // request is answered.
    struct Sent
    {
        QString name;
        QVariantMap parameters;
        vq::store::AccountApiClient::Completion completion;
    };

    QString signedInUserId() override { return QStringLiteral("me"); }
    QString profileName() override { return QStringLiteral("Ada"); }
    QString profileEmail() override { return QStringLiteral("ada@example.com"); }
    QJsonObject friendsData() override { return data; }
    void getFriends(std::function<void()> success, std::function<void()> failure,
                    std::function<void()> listsLoaded) override
    {
        // Counted before the outcome is chosen, so held and failed loads count as well.
        ++loads;
        if (holdLoads) {
            heldLists.append(std::move(listsLoaded));
            heldLoads.append(std::move(success));
        } else if (loadFails) {
            failure();
        } else {
            // The lists are announced before the whole load succeeds. Held loads keep the two
            // handlers apart so that a test can put time between them.
            listsLoaded();
            success();
        }
    }
    void sendServerRequest(const QString &name, vq::store::AccountApiClient::Parameters parameters,
                           vq::store::AccountApiClient::Completion completion) override
    {
        // Absent parameters are stored as an empty map, so a test can compare maps without testing
        // for presence first.
        sent.append({name, parameters.value_or(QVariantMap()), std::move(completion)});
    }
    // A loopback host keeps any lookup of people on this machine.
    QString peopleServiceHost() override { return QStringLiteral("127.0.0.1:1"); }
    QString accessToken() override { return QStringLiteral("token"); }
    void inviteByEmail(const FriendRecord &contact) override { invited.append(contact); }
    void showAlert(const QString &title, const QString &message) override { alerts.append(title + " / " + message); }
    void connectionError() override { ++connectionErrors; }
    // Shown and hidden are counted separately. Equal counts mean that no overlay is left over the
    // screen, however many loads ran.
    void showLoader(vq::platform::Screen *) override { ++loaderShown; }
    void hideLoader() override { ++loaderHidden; }
    vq::store::ServerConfigurationPtr editingConfig() override { return configuration; }
    bool editingPrivateServer() override { return isPrivate; }
    void updateFriendsCell() override { ++cellUpdates; }

    void answer(const QString &reply)
    {
        // Answers the newest request as a successful transport, with the same reply as text and as
        // bytes. At least one request must have been sent, and older ones stay unanswered.
        sent.last().completion(reply, reply.toUtf8(), std::nullopt);
    }

    QJsonObject data{{"f", QJsonObject()}, {"fri", QJsonObject()}, {"frs", QJsonObject()}, {"bl", QJsonObject()}};
    bool loadFails = false;
    // Loads that wait for the test to answer them, as one the account client never answers:
    // the handlers for the lists and for the whole load are kept here.
    bool holdLoads = false;
    QList<std::function<void()>> heldLists;
    QList<std::function<void()>> heldLoads;
    int loads = 0;
    QList<FriendRecord> invited;
    QList<Sent> sent;
    QStringList alerts;
    int connectionErrors = 0;
    int loaderShown = 0;
    int loaderHidden = 0;
    // Shared with the screen through the pointer, so what the picker stores is what a test reads
    // back here.
    vq::store::ServerConfigurationPtr configuration = std::make_shared<vq::store::ServerConfiguration>();
    bool isPrivate = false;
    int cellUpdates = 0;
};

class FriendsScreenTest : public ::testing::Test
{
protected:
    // Built on the first call, so a test can fill the host beforehand. Asking for the view makes
    // it load, which also registers the screen in m_entry.
    ManageFriendsViewController &screen()
    {
        if (!m_screen) {
            m_screen = std::make_unique<ManageFriendsViewController>(m_environment, m_entry, m_host);
            m_screen->view();
        }
        return *m_screen;
    }
    // The rows on show of that kind (cleared rows go later).
    QList<QWidget *> rows(const char *name) const
    {
        // Walks the cells now in the table instead of searching the whole widget, because cleared
        // cells may still be its children until they are deleted.
        QList<QWidget *> found;
        QTableWidget *table = m_screen->table()->widget();
        for (int row = 0; row < table->rowCount(); ++row) {
            QWidget *cell = table->cellWidget(row, 0);
            // The name may sit on the cell itself, as for a whole row, or on something inside it,
            // such as a delete button. The child search does not include the cell, so both are
            // looked at.
            if (cell->objectName() == QLatin1String(name))
                found.append(cell);
            found.append(cell->findChildren<QWidget *>(QLatin1String(name)));
        }
        return found;
    }
    Alert *topAlert() { return AlertPresenter::instance().topAlert(); }

    vq::test::FakeScreenEnvironment m_environment;
    QPointer<ManageFriendsViewController> m_entry;
    FakeFriendsHost m_host;
    // Declared last and so destroyed first, while the environment, the entry pointer and the host
    // it was built with still exist.
    std::unique_ptr<ManageFriendsViewController> m_screen;
};

TEST_F(FriendsScreenTest, BeforeATabAndWithEmptyListsEverySectionShowsOneNoneRowThatOpensNothing)
{
    screen();
    EXPECT_EQ(m_entry, m_screen.get()) << "registered once the view loads";
    EXPECT_EQ(screen().currentTab(), ManageFriendsViewController::Tab::None);
    EXPECT_EQ(rows("noneRow").size(), 1);
    // Holds the tab's click method, so one loop body can run the same checks on all three tabs.
    // Friends and Requests have two sections, each with its own None row, and Blocked has one.
    struct Case { void (ManageFriendsViewController::*click)(bool); int noneRows; };
    for (const Case &c : {Case{&ManageFriendsViewController::friendsClick, 2},
                          Case{&ManageFriendsViewController::requestsClick, 2},
                          Case{&ManageFriendsViewController::blockedClick, 1}}) {
        (screen().*c.click)(true);
        EXPECT_EQ(rows("noneRow").size(), c.noneRows);
        EXPECT_TRUE(rows("deleteButton").isEmpty());
        // Taps on a None row and a delete of row 0 have no record behind them. They must return
        // without an alert and without reading past the empty list.
        screen().tableViewWillSelectRow(1, 0);
        screen().tableViewWillSelectRow(2, 0);
        screen().deleteButtonClick(0);
        EXPECT_EQ(topAlert(), nullptr);
    }
    EXPECT_FALSE(screen().requestsBadge());
}

TEST_F(FriendsScreenTest, BadgeCountsReceivedRequestsAndGoesWithThem)
{
    m_host.data["fri"] = records({"a", "b", "c"});
    screen().requestsClick(true);
    ASSERT_TRUE(screen().requestsBadge());
    EXPECT_EQ(screen().requestsBadge()->text(), QStringLiteral("3"));
    EXPECT_EQ(screen().requestsBadge()->size(), QSize(14, 14));
    // Visibility is asked relative to the screen's own view, since the view need not be shown in a
    // window during a test.
    EXPECT_TRUE(screen().marker(ManageFriendsViewController::Tab::Requests)->isVisibleTo(screen().view()));
    EXPECT_FALSE(screen().marker(ManageFriendsViewController::Tab::Friends)->isVisibleTo(screen().view()));
    // Only the host's data changes here. Redrawing the table is enough to remove the badge,
    // without another click on the tab.
    m_host.data["fri"] = QJsonObject();
    screen().refreshTable();
    EXPECT_FALSE(screen().requestsBadge());
}

TEST_F(FriendsScreenTest, AFailedReloadShowsTheConnectionErrorAndClosesTheScreen)
{
    // With this set the fake calls the failure handler inside getFriends, so the result can be
    // checked right after the click.
    m_host.loadFails = true;
    screen().friendsClick(true);
    EXPECT_EQ(m_host.connectionErrors, 1);
    EXPECT_EQ(m_host.loaderShown, m_host.loaderHidden);
}

TEST_F(FriendsScreenTest, AReloadNobodyAnswersEndsAsAFailedOneAfterTheRequestTimeOut)
{
    constexpr std::chrono::milliseconds timeout{50};
    // The fake now keeps the handlers and calls none of them, so only the screen's own time-out
    // can end this load.
    m_host.holdLoads = true;
    m_host.data["f"] = records({"Bob"});
    screen().setRequestTimeout(timeout);
    screen().friendsClick(true);
    EXPECT_EQ(m_host.connectionErrors, 0);
    // Five seconds is only the ceiling for a busy machine. The wait returns as soon as the error
    // is counted, normally soon after 50 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_host.connectionErrors == 1; }, 5'000));
    EXPECT_EQ(m_host.loaderShown, m_host.loaderHidden) << "the overlay goes, Back with it";

    // Calls the success handler of the load that has already timed out. It must neither hide the
    // overlay a second time nor fill the table with Bob.
    m_host.heldLoads.first()();
    EXPECT_EQ(m_host.loaderHidden, m_host.loaderShown) << "a late answer changes nothing";
    EXPECT_FALSE(screen().table()->widget()->findChild<QWidget *>("friendRow"));
}

TEST_F(FriendsScreenTest, AReloadWhoseListsComeLateButInTimeShowsThemAndTheContacts)
{
    constexpr std::chrono::milliseconds timeout{5'000};
    m_host.holdLoads = true;
    m_host.data["f"] = records({"Bob"});
    m_host.data["g"] = records({"Grace"});
    screen().setRequestTimeout(timeout);
    // Timers fire in the order of their ends, never early: the lists come halfway through the
    // time, the contacts past the end of the first time-out, and each leaves seconds to spare
    // for a busy machine.
    QObject answers;
    // The lists arrive at 2500 ms and the contacts 3000 ms later, at 5500 ms. One time-out counted
    // from the click would have ended the load at 5000 ms, so the test passes only if the arrival
    // of the lists gives the load more time. The handlers are not held until the click below,
    // which is early enough because timers fire only once the event loop runs. Tying the timers to
    // a local object cancels them if the test leaves early.
    QTimer::singleShot(timeout / 2, &answers, [&] {
        m_host.heldLists.first()();
        QTimer::singleShot(timeout * 3 / 5, &answers, [&] { m_host.heldLoads.first()(); });
    });
    screen().friendsClick(true);

    ASSERT_TRUE(QTest::qWaitFor([&] { return m_host.loaderHidden == m_host.loaderShown; }, 20'000));
    EXPECT_EQ(m_host.connectionErrors, 0);
    EXPECT_EQ(rows("friendRow").size(), 2) << "Bob and the contact Grace";
}

TEST_F(FriendsScreenTest, OfTwoReloadsInFlightTheLaterOneStandsAndNeitherTimesOutAfterIt)
{
    constexpr std::chrono::milliseconds timeout{50};
    m_host.holdLoads = true;
    screen().setRequestTimeout(timeout);
    m_host.data["fri"] = records({"a"});
    screen().requestsClick(true);
    screen().requestsClick(true);
    m_host.data["fri"] = records({"a", "b"});
    // The later reload is answered first, while the data holds two requests.
    m_host.heldLoads.last()();
    ASSERT_TRUE(screen().requestsBadge());
    EXPECT_EQ(screen().requestsBadge()->text(), QStringLiteral("2"));

    // The data goes back to one request, so the badge would change to "1" if the earlier reload's
    // answer were still taken.
    m_host.data["fri"] = records({"a"});
    m_host.heldLoads.first()();
    EXPECT_EQ(screen().requestsBadge()->text(), QStringLiteral("2")) << "the earlier reload's answer is dropped";
    // Waits 150 ms, three times the time-out, so that a timer left running by either reload would
    // have fired and counted an error.
    QTest::qWait(int(timeout.count()) * 3);
    EXPECT_EQ(m_host.connectionErrors, 0);
}

TEST_F(FriendsScreenTest, AContactWithoutTheAppIsHandedToTheEmailInvitation)
{
    m_host.data["g"] = records({"Grace"});
    screen().friendsClick(true);
    // On the Friends tab section 2 holds the contacts and section 1 the friends. The tap asks
    // first, and button 1 of the alert sends the request.
    screen().tableViewWillSelectRow(2, 0);
    ASSERT_TRUE(topAlert());
    topAlert()->clickButton(1);
    EXPECT_EQ(m_host.sent.last().name, QStringLiteral("add_friend_by_id"));
    // The reply has no message of its own for this status. The screen takes it as a contact to be
    // invited and passes on the tapped record, which the id below proves.
    m_host.answer(R"({"status":"notInstalled"})");
    ASSERT_EQ(m_host.invited.size(), 1);
    EXPECT_EQ(playerIdOf(m_host.invited.first()), QStringLiteral("id-Grace"));
}

TEST_F(FriendsScreenTest, ReceivedRequestDialogSendsTheChosenAnswer)
{
    m_host.data["fri"] = records({"Bob"});
    // The button is an index into the titles checked below. Button 2, Ignore, is left out because
    // it sends nothing, and it is tried on its own at the end.
    struct Case { int button; const char *request; QVariantMap extra; };
    const Case cases[] = {
        {0, "accept_fr", {{"friendId", "id-Bob"}}},
        {1, "decline_fr", {{"friendId", "id-Bob"}}},
        {3, "add_blocked", {{"t", "id"}, {"s", "id-Bob"}}},
    };
    screen().requestsClick(true);
    // No request is answered inside the loop, so the list stays as it is and the same row can be
    // tapped each time.
    for (const Case &c : cases) {
        screen().tableViewWillSelectRow(1, 0);
        Alert *dialog = topAlert();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->buttonTitles(), (QStringList{"Accept", "Decline", "Ignore", "Block User"}));
        dialog->clickButton(c.button);
        ASSERT_FALSE(m_host.sent.isEmpty());
        // Every answer also carries the signed-in user's id, so it is added here rather than
        // repeated in each row of the table.
        QVariantMap expected = c.extra;
        expected.insert("playerId", "me");
        EXPECT_EQ(m_host.sent.last().name, QLatin1String(c.request));
        EXPECT_EQ(m_host.sent.last().parameters, expected);
    }
    const int loads = m_host.loads;
    // This answers the block by id, the last request of the loop. The load count taken just before
    // shows that such a reply does not reload either.
    m_host.answer(R"({"status":"self"})");
    EXPECT_TRUE(m_host.alerts.isEmpty()) << "a block by id answered other than ok or blocked shows nothing";
    EXPECT_EQ(m_host.loads, loads);

    const qsizetype sent = m_host.sent.size();
    screen().tableViewWillSelectRow(1, 0);
    topAlert()->clickButton(2);
    EXPECT_EQ(m_host.sent.size(), sent) << "Ignore sends nothing";
}

TEST_F(FriendsScreenTest, AddFriendOkReloadsOnlyOnTheRequestsTab)
{
    // Both rounds use the same screen, so the second also shows that the prompt opens afresh after
    // an earlier one was answered.
    for (const bool onRequests : {false, true}) {
        onRequests ? screen().requestsClick(true) : screen().friendsClick(true);
        screen().addClick();
        Alert *prompt = topAlert();
        ASSERT_TRUE(prompt);
        EXPECT_EQ(prompt->title(), QStringLiteral("Add Friend"));
        prompt->typeText("ab");
        EXPECT_FALSE(prompt->isButtonEnabled(1));
        // The blank is refused by the edit filter and leaves "ab" as it was. The following "c"
        // brings the text to three characters, the shortest length that enables the button.
        prompt->typeText(" ");
        prompt->typeText("c");
        EXPECT_EQ(prompt->fieldText(), QStringLiteral("abc"));
        EXPECT_TRUE(prompt->isButtonEnabled(1));
        prompt->clickButton(1);
        // Taken after the tab click has done its own load, so the difference below comes from the
        // reply alone.
        const int loads = m_host.loads;
        m_host.answer(R"({"status":"ok","nickname":"abc"})");
        EXPECT_EQ(m_host.alerts.last(), QStringLiteral("Request Sent / A friend request has been sent to 'abc'."));
        EXPECT_EQ(m_host.loads, loads + (onRequests ? 1 : 0));
    }
}

TEST_F(FriendsScreenTest, TransportErrorsAndRepliesThatAreNotJsonShowTheConnectionError)
{
    m_host.data["f"] = records({"Bob"});
    screen().friendsClick(true);
    screen().deleteButtonClick(0);
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->message(), QStringLiteral("Are you sure you want to unfriend 'Bob'?"));
    topAlert()->clickButton(1);
    // Completes the request with an error in place of a reply, which answer() cannot do because it
    // reports success.
    m_host.sent.last().completion({}, {}, vq::store::ApiError{vq::store::ApiError::Kind::Transport, "down"});
    EXPECT_EQ(m_host.connectionErrors, 1);

    screen().blockedClick(false);
    screen().addClick();
    topAlert()->typeText("someone");
    topAlert()->clickButton(1);
    // Here the transport worked and only the content is unreadable. It must end in the same
    // connection error, raising the count from 1 to 2.
    m_host.answer("not json");
    EXPECT_EQ(m_host.connectionErrors, 2);
    // Both failed requests and the tab loads must have taken their overlays down again.
    EXPECT_EQ(m_host.loaderShown - m_host.loaderHidden, 0);
}

class PickerTest : public ::testing::Test
{
protected:
    addFriendsViewController &picker()
    {
        if (!m_picker) {
            m_picker = std::make_unique<addFriendsViewController>(m_environment, m_entry, m_host);
            m_picker->view();
        }
        return *m_picker;
    }
    // Read from the configuration on each call, so it shows what the picker has stored and not
    // just what its table marks.
    QJsonObject hosted() const { return m_host.configuration->value("_hostedFriends").toObject(); }

    vq::test::FakeScreenEnvironment m_environment;
    QPointer<addFriendsViewController> m_entry;
    FakeFriendsHost m_host;
    std::unique_ptr<addFriendsViewController> m_picker;
};

TEST_F(PickerTest, TitleAndExplanationFollowThePrivateFlag)
{
    struct Case { bool isPrivate; const char *title; const char *first; };
    for (const Case &c : {Case{true, "Allow Friends", "Please select the friends you want to allow on your Private server."},
                          Case{false, "Invite Friends", "Please select the friends you want to invite to your Public server."}}) {
        // Drops the earlier picker so that the next call to picker() builds one that sees the new
        // flag. Without this the second round would still test the first screen.
        m_picker.reset();
        m_host.isPrivate = c.isPrivate;
        EXPECT_EQ(picker().title(), QLatin1String(c.title));
        EXPECT_TRUE(picker().introString()->toPlainText().startsWith(QLatin1String(c.first)));
        EXPECT_TRUE(picker().introString()->toPlainText().endsWith(QStringLiteral("at the top of the Home tab.")));
    }
}

TEST_F(PickerTest, SelectionIsTheConfigurationsHostedFriends)
{
    m_host.data["f"] = records({"carol", "Bob", "bob", "Alice"});
    QJsonObject already;
    for (const char *id : {"id-Bob", "id-carol"})
        already.insert(id, m_host.data["f"].toObject()[id]);
    // Stored before the first call to picker(), so the rows can be marked as selected when the
    // view loads.
    m_host.configuration->setValue("_hostedFriends", already);

    QStringList names;
    for (const FriendRecord &record : picker().friendsArray())
        names.append(displayNameOf(record));
    // With capitals first, Bob is row 1 and carol is row 3, which are the two rows expected to be
    // selected below.
    EXPECT_EQ(names, (QStringList{"Alice", "Bob", "bob", "carol"}));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(picker().table()->isRowSelected({1, row}), row == 1 || row == 3) << row;

    // A tap toggles the friend. The first takes Bob out of the configuration, and the second must
    // put back his full record and not only his id.
    picker().tableViewDidTapRow(1, 1);
    EXPECT_FALSE(hosted().contains("id-Bob"));
    picker().tableViewDidTapRow(1, 1);
    EXPECT_EQ(hosted().value("id-Bob").toObject(), already.value("id-Bob").toObject());
    // Section 0 is the explanation. A tap there must leave the two chosen friends, Bob and carol,
    // in place.
    picker().tableViewDidTapRow(0, 0);
    EXPECT_EQ(hosted().size(), 2) << "the explanation selects nothing";

    picker().doneClick();
    EXPECT_EQ(m_host.cellUpdates, 1);

    // Feeds the picker's configuration to the function that builds the server listing, so both
    // must agree on the key and on the shape of the stored friends.
    ListingInputs inputs;
    inputs.configuration = m_host.configuration->values();
    const QJsonObject listed = QJsonDocument::fromJson(insertServerParameters(inputs)["_friends"].toString().toUtf8()).object();
    EXPECT_EQ(listed.keys(), (QStringList{"id-Bob", "id-carol"})) << "the picked friends are the server's friend list";
}

TEST_F(PickerTest, WithoutFriendsANoneRowSelectsNothing)
{
    // The None row can be tapped like any other but has no friend behind it, so nothing may be
    // stored.
    picker().tableViewDidTapRow(1, 0);
    EXPECT_TRUE(hosted().isEmpty());
    EXPECT_EQ(picker().table()->widget()->findChildren<QLabel *>("noneRow").size(), 1);
}

} // namespace
