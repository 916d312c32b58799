/*
 * Checks what the home screen shows for a given app state: the title, intro text, sign-in button,
 * and the rows for options and commands. The fixture fills an AppDelegate with a small catalogue,
 * a test changes the fields it cares about, and show() then displays the screen and waits for the
 * intro. Changes to the app have to come before show(), because the checks read the rows and text
 * built from that state.
 */
#include "app/AppDelegate.h"
#include "host/HomeText.h"
#include "host/HomeViewController.h"

#include <QJsonArray>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

using vq::host::HomeViewController;

namespace {

// Holds an app with an intro, one heading, one option and one command but no title, which makes
// four table rows; setting homeTitle adds a fifth.
class HomeScreenTest : public ::testing::Test
{
protected:
    HomeScreenTest()
    {
        app.appStarted = true;
        // A plain string in the array becomes a heading row, an object an entry row.
        app.optionsTextArray = QJsonArray{QStringLiteral("Options"),
                                          QJsonObject{{"name", "Fly"}, {"ldesc", "Lets players fly."}, {"italic", "Default: off"}}};
        app.cmdsTextArray = QJsonArray{QJsonObject{{"cmd", "ban"}, {"ldesc", "Bans a player."}, {"usage", "/ban <player>"}}};
        QTextDocument intro;
        intro.setPlainText(QStringLiteral("Hello owner."));
        app.homeString = vq::host::encodeHomeString(intro);
    }

    // Shows the screen and waits for its intro text.
    void show()
    {
        // The fixed phone-like width makes long descriptions wrap, which the row height checks
        // count on.
        home.view()->resize(390, 700);
        home.view()->show();
        // The intro is null until it has been prepared. A timeout here leaves only show(), not the
        // calling test.
        ASSERT_TRUE(QTest::qWaitFor([this] { return home.introString() != nullptr; }, 5000));
    }

    // Must stay above home, which takes references to the app's members: it is built first and
    // destroyed last.
    vq::app::AppDelegate app;
    HomeViewController home{app.screenEnvironment, app.refToHome, app.homeServices};
};

} // namespace

TEST_F(HomeScreenTest, SignedOutShowsTheHomeTextAndTheSignInButton)
{
    app.homeTitle = QStringLiteral("Welcome");
    show();

    EXPECT_EQ(app.refToHome, &home);
    EXPECT_EQ(home.introString()->toPlainText(), QStringLiteral("Hello owner."));
    EXPECT_EQ(home.signInButton()->text(), QStringLiteral(" Sign In"));
    EXPECT_TRUE(home.signInButton()->styleSheet().contains(QStringLiteral("#659fcd")));
    QTableWidget *table = home.tableView();
    ASSERT_EQ(table->rowCount(), 5) << "title, intro, heading, option, command";
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("Welcome"));
    EXPECT_EQ(table->rowHeight(0), 30);
    EXPECT_EQ(table->item(2, 0)->text(), QStringLiteral("Options"));
    EXPECT_EQ(table->item(2, 0)->background().color(), QColor(0, 214, 43));
    EXPECT_EQ(table->item(2, 0)->foreground().color(), QColor(Qt::white));
    EXPECT_EQ(table->rowHeight(2), 30);
    // Row 3 is the option, whose name, description and default stand on separate lines and need
    // more than a single-line row.
    EXPECT_GT(table->rowHeight(3), 40);
}

TEST_F(HomeScreenTest, AnEmptyTitleHidesTheIntroHeader)
{
    show();
    ASSERT_EQ(home.tableView()->rowCount(), 4);
    // The title row has a table item with text, but the intro row has none, so a null item shows
    // that no title row was added.
    EXPECT_FALSE(home.tableView()->item(0, 0)) << "the first row is the intro text";
}

TEST_F(HomeScreenTest, SignedInWithoutADirectAddressTheIntroPointsToIpHosting)
{
    // Only the player is set; address and port stay at their defaults, which selects the hosting
    // hint.
    app.localPlayer = vq::platform::SignInUser{QStringLiteral("1"), {}, {}, {}};
    show();
    EXPECT_TRUE(home.introString()->toPlainText().startsWith(
        QStringLiteral("Looking for the IP and Port for your server?  Go to your hosting config")));
}

TEST_F(HomeScreenTest, TheDirectAddressLineIsCentredBoldAndLarge)
{
    app.localPlayer = vq::platform::SignInUser{QStringLiteral("1"), {}, {}, {}};
    app.localPlayer_ip = QStringLiteral("203.0.113.7");
    app.localPlayer_port = 19132;
    show();
    const QTextBlock first = home.introString()->firstBlock();
    EXPECT_EQ(first.text(), QStringLiteral("IP: 203.0.113.7\tPort: 19132"));
    // The mask removes any vertical flags before comparing.
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(first.begin().fragment().charFormat().fontPointSize(), 18);
    // Skips one block between the address line and the text; 23 is the length of the expected
    // beginning.
    EXPECT_EQ(first.next().next().text().left(23), QStringLiteral("Share the IP and PORT a"));
}

TEST_F(HomeScreenTest, EntryRowsJoinNameDescriptionAndUsage)
{
    show();
    // Row 1 of the options is "Fly" because the heading takes row 0; the commands have no heading,
    // so "ban" is row 0. The command name gains its slash in the combined text.
    const struct
    {
        int section;
        int row;
        const char *text;
    } cases[] = {
        {HomeViewController::optionsSection, 1, "Fly\n\nLets players fly.\n\nDefault: off"},
        {HomeViewController::commandsSection, 0, "/ban\n\nBans a player.\n\n/ban <player>"},
    };
    for (const auto &entry : cases) {
        const auto text = home.getCombinedString(entry.section, entry.row);
        EXPECT_EQ(text->toPlainText(), QString::fromLatin1(entry.text));
        // The name is the first block and the closing text the last: "italic" for an option,
        // "usage" for a command.
        const QTextCharFormat heading = text->firstBlock().begin().fragment().charFormat();
        EXPECT_TRUE(heading.fontUnderline());
        EXPECT_EQ(heading.fontWeight(), QFont::Bold);
        const QTextCharFormat closing = text->lastBlock().begin().fragment().charFormat();
        EXPECT_TRUE(closing.fontItalic());
    }
}

TEST_F(HomeScreenTest, ACatalogueLongerThanTheScreenLaysOutEveryRow)
{
    QJsonArray options;
    for (int index = 0; index < 60; ++index)
        options.append(QJsonObject{{"name", QStringLiteral("Option %1").arg(index)},
                                   {"ldesc", "A description long enough to wrap on a phone."}});
    // Replaces the fixture's options, heading included, so the count is 1 + 60 + 1 = 62.
    app.optionsTextArray = options;
    show();

    QTableWidget *table = home.tableView();
    ASSERT_EQ(table->rowCount(), 62) << "intro, 60 options, command";
    // Most of these rows lie below the 700 pixel view, and they need their full height too.
    for (int row = 0; row < table->rowCount(); ++row)
        EXPECT_GT(table->rowHeight(row), 40) << row;
}
