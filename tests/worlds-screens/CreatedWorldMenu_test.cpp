/*
 * Drives the menu of a created world through its alerts, as an owner would, and checks that
 * folder, configurations and level file agree afterwards. Each fixture test starts with the worlds
 * "Castle (Default)" and "Base (Flat)" on the segment of created worlds. answerMenu() taps a row
 * and picks a menu button, then answerPrompt() or shownAlert() deals with what comes next. The
 * beforeMove hook lets a test fail or disturb single folder moves. The name filter is tested alone
 * at the end.
 */
#include "tests/worlds-screens/WorldsScreenFixture.h"

#include "platform/Alert.h"
#include "worlds/CreatedWorldMenu.h"
#include "worlds/WorldFolders.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <functional>

using vq::worlds::CreatedWorldMenu;

namespace {

class CreatedWorldMenuTest : public vq::test::WorldsScreenFixture
{
protected:
    void SetUp() override
    {
        createWorld(QStringLiteral("Castle (Default)"));
        createWorld(QStringLiteral("Base (Flat)"));
        showWorlds();
        screen->setWorldSegment(vq::worlds::WorldsViewController::myWorldsSegment);
    }

    // The row of the created world in the list shown.
    int rowOf(const QString &world) const
    {
        // The row counts in the list on display, which is the filtered one during a search; a
        // world not listed gives -1.
        return int(screen->lists().createdWorlds(screen->isSearching()).indexOf(world));
    }

    // Opens the world's menu and answers it, then the prompt that follows.
    void answerMenu(const QString &world, int menuButton)
    {
        screen->editWorldClick(rowOf(world));
        // The menu is titled with the name alone, "Castle" for "Castle (Default)". Whatever it
        // opens next is left to the caller.
        shownAlert(vq::worlds::worldFolders::worldName(world))->clickButton(menuButton);
    }

    static vq::platform::Alert *shownAlert(const QString &title)
    {
        vq::platform::Alert *shown = alert(title);
        // ASSERT_TRUE cannot be used in a function that returns a value, so this only records the
        // failure and a null alert still goes back to the caller.
        EXPECT_TRUE(shown) << title.toStdString();
        return shown;
    }

    static void answerPrompt(const QString &title, const QString &typed, int button)
    {
        vq::platform::Alert *prompt = shownAlert(title);
        ASSERT_TRUE(prompt);
        // A rename prompt opens with the present name filled in, so the field is emptied before
        // typing.
        prompt->textField()->clear();
        prompt->typeText(typed);
        prompt->clickButton(button);
    }

    QStringList worldFolders() const
    {
        // Sorted by name with capitals first, so "Castle (Default)" comes before "castle
        // (Default)". The expected lists below rely on that order.
        return QDir(document(QStringLiteral("RUN/worlds"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
};

// The menu and the prompts share these numbers: button 1 is Rename in the menu and Ok in a prompt,
// and button 0 cancels in both.
enum { Cancel = 0, RenameButton = 1, CloneButton = 2, DeleteButton = 3, Ok = 1 };

TEST_F(CreatedWorldMenuTest, RenameCarriesTheConfigurationsAndTheLevelName)
{
    // One configuration for each world: the first must follow the rename and the second must stay
    // as it is.
    const auto castle = addConfiguration(QStringLiteral("Survival"), QStringLiteral("Castle (Default)"));
    const auto other = addConfiguration(QStringLiteral("Creative"), QStringLiteral("Base (Flat)"));

    answerMenu(QStringLiteral("Castle (Default)"), RenameButton);
    EXPECT_EQ(alert(QStringLiteral("Rename Configuration"))->fieldText(), QStringLiteral("Castle"));
    answerPrompt(QStringLiteral("Rename Configuration"), QStringLiteral("Keep"), Ok);

    // Only the name is typed. The bracketed part is carried over, so "Keep" turns "Castle
    // (Default)" into "Keep (Default)".
    EXPECT_EQ(worldFolders(), (QStringList{"Base (Flat)", "Keep (Default)"}));
    EXPECT_EQ(castle->value("level-name").toString(), QStringLiteral("Keep (Default)"));
    // A configuration holds the world's name twice, in level-name and inside _level, and the two
    // must change together.
    EXPECT_EQ(castle->value("_level").toObject().value("name").toString(), QStringLiteral("Keep (Default)"));
    EXPECT_EQ(other->value("level-name").toString(), QStringLiteral("Base (Flat)"));
    EXPECT_EQ(levelName(QStringLiteral("Keep (Default)")), QStringLiteral("Keep (Default)"));
    // Saved: a fresh load of the store reads the new name.
    m_store.loadConfig();
    // Asked from the store again, so the value checked is the loaded one and not the object
    // changed in memory.
    EXPECT_EQ(m_store.configuration(QStringLiteral("Survival"))->value("level-name").toString(),
              QStringLiteral("Keep (Default)"));
    EXPECT_EQ(screen->lists().createdWorlds(false), (QStringList{"Base (Flat)", "Keep (Default)"}));
}

TEST_F(CreatedWorldMenuTest, TheSameNameAnEmptyFieldOrCancelChangeNothing)
{
    const struct
    {
        const char *typed;
        // In the first two answers Ok is pressed but there is no new name to use; in the third a
        // usable name is typed and then cancelled.
        int button;
    } answers[] = {{"Castle", Ok}, {"", Ok}, {"Keep", Cancel}};
    for (const auto &answer : answers) {
        answerMenu(QStringLiteral("Castle (Default)"), RenameButton);
        answerPrompt(QStringLiteral("Rename Configuration"), QString::fromLatin1(answer.typed),
                     answer.button);
        EXPECT_EQ(worldFolders(), (QStringList{"Base (Flat)", "Castle (Default)"})) << answer.typed;
        // The prompt must not come back either, unlike the one for a name already taken.
        EXPECT_FALSE(alert(QStringLiteral("Rename Configuration"))) << answer.typed;
    }
}

TEST_F(CreatedWorldMenuTest, CloneMakesACopyWithItsOwnLevelNameOrAsksAgainForATakenName)
{
    answerMenu(QStringLiteral("Base (Flat)"), CloneButton);
    answerPrompt(QStringLiteral("Clone Configuration"), QStringLiteral("Copy"), Ok);
    EXPECT_EQ(worldFolders(), (QStringList{"Base (Flat)", "Castle (Default)", "Copy (Flat)"}));
    EXPECT_EQ(levelName(QStringLiteral("Copy (Flat)")), QStringLiteral("Copy (Flat)"));
    // Only the copy gets its folder's name as level name; the source keeps the title it was
    // created with.
    EXPECT_EQ(levelName(QStringLiteral("Base (Flat)")), QStringLiteral("old title"));

    answerMenu(QStringLiteral("Base (Flat)"), CloneButton);
    // "Copy (Flat)" exists since the first clone, so the same answer now meets a taken name.
    answerPrompt(QStringLiteral("Clone Configuration"), QStringLiteral("Copy"), Ok);
    vq::platform::Alert *again = alert(QStringLiteral("Clone Configuration"));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->message().startsWith(QStringLiteral("Sorry that name already exists.")));
    // The refused name stays in the field, so the owner can edit it instead of typing it again.
    EXPECT_EQ(again->fieldText(), QStringLiteral("Copy"));
    EXPECT_EQ(worldFolders().size(), 3);
}

TEST_F(CreatedWorldMenuTest, DeleteRefusesAWorldAConfigurationNamesAndElseRemovesItAfterAsking)
{
    addConfiguration(QStringLiteral("Survival"), QStringLiteral("Castle (Default)"));
    answerMenu(QStringLiteral("Castle (Default)"), DeleteButton);
    // This is the only alert open, so the delete question was never asked.
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("World in Use!")});
    EXPECT_FALSE(alert(QStringLiteral("Delete 'Castle'?")));

    // No configuration names this world, so the menu goes on to the question, and only its Ok
    // removes the folder.
    answerMenu(QStringLiteral("Base (Flat)"), DeleteButton);
    shownAlert(QStringLiteral("Delete 'Base'?"))->clickButton(Ok);
    EXPECT_EQ(worldFolders(), QStringList{"Castle (Default)"});
    EXPECT_EQ(screen->lists().createdWorlds(false), QStringList{"Castle (Default)"});
}

TEST_F(CreatedWorldMenuTest, TheRunningServersWorldRefusesItsMenuWhileOthersOpen)
{
    // A configuration naming the world in another case runs it on a case-insensitive file system.
    for (const QString configured : {"Castle (Default)", "castle (Default)"}) {
        SCOPED_TRACE(configured.toStdString());
        // Both spellings must lead to the same refusal, so the comparison with the selected
        // configuration has to ignore case.
        selected = addConfiguration(QStringLiteral("Survival"), configured);
        state = 3;
        screen->editWorldClick(rowOf(QStringLiteral("Castle (Default)")));
        vq::platform::Alert *refusal = alert(QStringLiteral("Error:"));
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->buttonTitles(), QStringList{QStringLiteral("Ok")});
        // The refusal comes in place of the menu, which would carry the world's name as title.
        EXPECT_FALSE(alert(QStringLiteral("Castle")));
        // Closed so that the next pass cannot find this alert when it looks for the title
        // "Error:".
        refusal->clickButton(0);

        screen->editWorldClick(rowOf(QStringLiteral("Base (Flat)")));
        vq::platform::Alert *otherMenu = alert(QStringLiteral("Base"));
        ASSERT_TRUE(otherMenu);
        otherMenu->clickButton(Cancel);
    }
}

TEST_F(CreatedWorldMenuTest, DeleteRefusesAWorldAConfigurationNamesInAnotherCase)
{
    // Differs from the folder's name only in its first letter, and must still count as using the
    // world.
    addConfiguration(QStringLiteral("Survival"), QStringLiteral("castle (Default)"));
    answerMenu(QStringLiteral("Castle (Default)"), DeleteButton);
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("World in Use!")});
    EXPECT_FALSE(alert(QStringLiteral("Delete 'Castle'?")));
}

TEST_F(CreatedWorldMenuTest, ARenameOfTheCaseAloneMovesTheFolderOrLeavesAllOnTheFoldersSpelling)
{
    const auto survival = addConfiguration(QStringLiteral("Survival"), QStringLiteral("Castle (Default)"));
    const QString castle = QStringLiteral("RUN/worlds/Castle (Default)");
    const QString renamed = QStringLiteral("RUN/worlds/castle (Default)");
    const struct
    {
        const char *failing;
        // Called with the old and new path before a folder move; returning true makes that move
        // fail. A rename of case alone takes two moves, away from the old name and then to the new
        // one.
        std::function<bool(const QString &, const QString &)> beforeMove;
        QString folder;
        QString levelName;
    } cases[] = {
        // The failures first: they leave the world as it was for the next case.
        {"the second step", [&](auto &, auto &to) { return to == renamed; }, "Castle (Default)", "old title"},
        {"the first step", [&](auto &from, auto &) { return from == castle; }, "Castle (Default)", "old title"},
        {"none", [](auto &, auto &) { return false; }, "castle (Default)", "castle (Default)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failing);
        beforeMove = c.beforeMove;
        answerMenu(QStringLiteral("Castle (Default)"), RenameButton);
        answerPrompt(QStringLiteral("Rename Configuration"), QStringLiteral("castle"), Ok);
        EXPECT_EQ(worldFolders(), (QStringList{"Base (Flat)", c.folder}));
        // The configuration must always match the folder that really exists, whether the rename
        // went through or not.
        EXPECT_EQ(survival->value("level-name").toString(), c.folder);
        EXPECT_EQ(survival->value("_level").toObject().value("name").toString(), c.folder);
        // After a failed rename the level file still has its old title, so it must not be written
        // ahead of the moves.
        EXPECT_EQ(levelName(c.folder), c.levelName);
    }
}

TEST_F(CreatedWorldMenuTest, ARenameOfTheCaseAloneLeavesWhatStandsAtTheNewNameOnceTheWorldIsAway)
{
    const auto survival = addConfiguration(QStringLiteral("Survival"), QStringLiteral("Castle (Default)"));
    // A file system whose case folding differs from the app's: another folder answers at the new
    // name once the world has moved away from its own.
    beforeMove = [this](const QString &from, const QString &) {
        // Acts at the first move only, after the name was accepted, so a check made before that
        // move cannot have seen the other folder. Returning false lets the move itself go ahead.
        if (from == QStringLiteral("RUN/worlds/Castle (Default)"))
            QDir().mkpath(document(QStringLiteral("RUN/worlds/castle (Default)")));
        return false;
    };
    answerMenu(QStringLiteral("Castle (Default)"), RenameButton);
    answerPrompt(QStringLiteral("Rename Configuration"), QStringLiteral("castle"), Ok);
    // The world is back under its old name, and the folder that appeared at the new name is
    // neither replaced nor merged.
    EXPECT_EQ(worldFolders(), (QStringList{"Base (Flat)", "Castle (Default)", "castle (Default)"}));
    EXPECT_EQ(survival->value("level-name").toString(), QStringLiteral("Castle (Default)"));
    EXPECT_EQ(levelName(QStringLiteral("Castle (Default)")), QStringLiteral("old title"));
}

TEST_F(CreatedWorldMenuTest, WhileSearchingTheMenuActsOnTheTappedRowsWorld)
{
    // The search finds "Base (Flat)" although the case differs, and the row tapped below counts in
    // the filtered list.
    screen->searchBarTextDidChange(QStringLiteral("base"));
    ASSERT_EQ(rowOf(QStringLiteral("Base (Flat)")), 0);
    answerMenu(QStringLiteral("Base (Flat)"), DeleteButton);
    shownAlert(QStringLiteral("Delete 'Base'?"))->clickButton(Ok);
    EXPECT_EQ(worldFolders(), QStringList{"Castle (Default)"});
}

TEST(CreatedWorldNameFilter, TakesLettersDigitsAndAFewMarksOnly)
{
    // An edit takes out removed characters at position and puts the replacement there. "Castle"
    // has 6 characters, so position 6 appends and 7 lies past the end. Removing 3 from position 5
    // would reach 8 and is refused, while removing all 6 is allowed.
    const struct
    {
        QString current;
        int position;
        // The cases with 2147483647, the largest 32-bit int, would overflow if position and
        // removed were simply added: 1 + 2147483647 no longer fits. The range must be checked
        // without that sum.
        int removed;
        // Brackets are refused because they set off the second part of a folder name, as in
        // "Castle (Default)", and a slash because it would divide the path.
        QString replacement;
        bool allowed;
    } cases[] = {
        {"Castle", 6, 0, "-", true},      {"Castle", 6, 0, "[2]", true},
        {"Castle", 6, 0, " v1.2_b", true}, {"Castle", 6, 0, "(", false},
        {"Castle", 6, 0, ",", false},     {"Castle", 6, 0, "/", false},
        {"Castle", 0, 6, "", true},       {"Castle", 5, 3, "x", false},
        {"Castle", 6, 0, "é", false},      {"Castle", 7, 0, "x", false},
        {"Castle", 2147483647, 2147483647, "x", false}, {"Castle", 1, 2147483647, "", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CreatedWorldMenu::isAllowedNameEdit({c.current, c.position, c.removed, c.replacement}),
                  c.allowed)
            << c.replacement.toStdString();
    }
}

} // namespace
