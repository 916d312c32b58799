/*
 * Runs the configuration editor as its user would: opened from the list, changed through its rows
 * and pickers, and left by Done, Cancel or a failed friends load. Edits are held apart from the
 * stored record until Done, so many tests compare the editor's values with the store's, often
 * after reloading the store from disk. The fake host stands in for the account, alerts, connection
 * and files, and can hold back a friends load to control when its answer comes. Much of the
 * editor's work is posted to the event loop, so a test settles before it checks. A few tests cover
 * the contact file reader and the friends row texts alone.
 */
#include "config/ConfigurationRecord.h"
#include "config/EditorMirror.h"
#include "config/EmailInvitations.h"
#include "config/FriendsRows.h"
#include "config/PickerPanel.h"
#include "platform/ContactPicker.h"
#include "platform/NavigationStack.h"
#include "platform/SettingsScreen.h"
#include "standin/settings/MakerSettingsWriter.h"
#include "tests/config/ScreenFixture.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace vq::config;
using vq::platform::Contact;
using vq::test::ScreenFixture;

namespace {

class EditorTest : public ScreenFixture
{
protected:
    // The reference holds only while the editor is open. After Done, Cancel or a failed load, a
    // test has to ask list.editor() again and not use it.
    ConfigurationEditor &open(const QString &name)
    {
        list.editConfig(name);
        settle();
        return *list.editor();
    }

    vq::platform::SettingsScreen &screen() { return *list.editor()->settingsScreen(); }
    QSet<QString> hidden() { return screen().hiddenKeys(); }

    // Picks the world entry of that name in the world picker.
    void pickWorld(ConfigurationEditor &editor, int segment, const QString &entryName)
    {
        editor.world_select_Cell_tapPress();
        ASSERT_TRUE(editor.pickerPanel());
        editor.pickerPanel()->setSegment(segment);
        editor.picker_segmentChange(segment);
        // Counts through the same entries in the same order as the picker, so the index found is
        // the picker's row. Segment 0 offers the kinds of new world, segment 1 the worlds that
        // exist. An unknown name leaves the row one past the last entry.
        int row = 0;
        for (const LevelChoice &entry : worldPickerEntries(host.documentsPath(), segment == 0)) {
            if (entry.name == entryName)
                break;
            ++row;
        }
        editor.pickerPanel()->setSelectedRow(row);
        editor.pickerPanel()->doneButton()->click();
        settle();
    }

    // Goes through the bar button and not the editor's method, so whatever keeps the button from
    // acting is tested too.
    void clickCancel() { qobject_cast<QToolButton *>(screen().leftBarItem())->click(); }

    // The hosted-friends picker, as a plain screen whose makings are counted.
    void offerHostedFriendsPicker()
    {
        screens.screens.add("addFriendsViewController", [this] {
            ++hostedFriendsPickersMade;
            return std::make_unique<vq::platform::Screen>();
        });
    }

    int hostedFriendsPickersMade = 0;
};

// The text a label shows, as the accessibility layer reads it.
QString shownText(QLabel *label)
{
    // label->text() would give the string as it was set, with its markup and escapes. The
    // accessible name has rich text turned into plain text, so it can be compared with a world's
    // name directly.
    return QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
}

} // namespace

TEST_F(EditorTest, ANewConfigurationWithANewWorldIsStoredAtDone)
{
    host.userId = "u1";
    ConfigurationEditor &editor = open("Home Server");
    EXPECT_EQ(screen().title(), "Home Server");
    EXPECT_TRUE(hidden().contains("world-name"));
    EXPECT_FALSE(hidden().contains("_private")) << "signed in, hosting online";

    // No world has been chosen yet, so Done must refuse and store nothing.
    editor.done();
    EXPECT_EQ(host.alertTitles(), QStringList{"Error: No World Selected"});
    ASSERT_TRUE(list.editor()) << "a refusal leaves the editor open";

    pickWorld(editor, 0, "Default");
    EXPECT_FALSE(hidden().contains("world-name"));
    EXPECT_FALSE(hidden().contains("level-seed"));
    // Brackets and the hyphen are dropped from the typed name and the kind of world is added:
    // "My(World)-1" with "Default" becomes "MyWorld1 (Default)".
    screen().setValue("world-name", "My(World)-1");
    // An emptied server name is stored as the default one.
    screen().setValue("server-name", "");
    editor.rows().slider("max-players")->setValue(20);
    editor.done();
    settle();

    EXPECT_FALSE(list.editor());
    const auto stored = host.configStore().configuration("Home Server");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("level-name"), "MyWorld1 (Default)");
    EXPECT_EQ(stored->value("max-players"), 20);
    EXPECT_EQ(stored->value("server-name"), defaultServerName);
    EXPECT_EQ(stored->value("_uid"), "u1");
    // The configuration's folder is named after its "_ts" value, so "1" would give "Config_1".
    // Done creates both this folder and the world's.
    EXPECT_EQ(stored->value("_config_directory"), "Config_" + stored->value("_ts").toString());
    EXPECT_TRUE(QFileInfo(host.documentFile(stored->value("_config_directory").toString())).isDir());
    EXPECT_TRUE(QFileInfo(host.documentFile("RUN/worlds/MyWorld1 (Default)")).isDir());
    EXPECT_EQ(list.rowCount(), 1);
}

TEST_F(EditorTest, PickingWorldsShowsAndHidesTheNameAndSeedRows)
{
    QDir().mkpath(host.documentFile("RUN/worlds/Base (Flat)"));
    host.addConfiguration("Abc", {{"_ts", "1"}, {"spawn-protection", 16}});
    ConfigurationEditor &editor = open("Abc");

    // A new Flat world needs a name but no seed, a new Default one takes both, and an existing
    // world takes neither.
    pickWorld(editor, 0, "Flat");
    EXPECT_FALSE(hidden().contains("world-name"));
    EXPECT_TRUE(hidden().contains("level-seed"));
    pickWorld(editor, 1, "Base (Flat)");
    EXPECT_TRUE(hidden().contains("world-name"));
    EXPECT_TRUE(hidden().contains("level-seed"));

    // With the worlds gone the segment for existing ones is empty, and Done must not be able to
    // choose from an empty list.
    QDir(host.documentFile("RUN/worlds")).removeRecursively();
    editor.world_select_Cell_tapPress();
    editor.pickerPanel()->setSegment(1);
    editor.picker_segmentChange(1);
    EXPECT_FALSE(editor.pickerPanel()->doneButton()->isEnabled()) << "no created worlds to choose";
}

TEST_F(EditorTest, CancelRestoresTheStoredValuesAndKeepsMarkedPlugins)
{
    // A spawn protection of -1 means switched off: the toggle shows off and the slider's row is
    // hidden.
    host.addConfiguration("Abc", {{"_ts", "1"}, {"_config_directory", "Config_1"}, {"max-players", 10},
                                  {"spawn-protection", -1}});
    host.writeDocument("Config_1/plugins/b.phar", "b");
    host.writeDocument("Config_1/plugins/A.PHAR", "a");
    host.writeDocument("Config_1/plugins/a/config.yml", "a");
    host.writeDocument("Config_1/plugins/notes.txt", "n");
    ConfigurationEditor &editor = open("Abc");
    // Only archives are listed, with the ending matched in either case, so the folder "a" and
    // notes.txt are left out. They come in name order, although b.phar was written first.
    EXPECT_EQ(editor.pluginsArray(), (QStringList{"A.PHAR", "b.phar"}));
    EXPECT_TRUE(hidden().contains("spawn-protection"));
    EXPECT_FALSE(screen().value("spawn-protection-enabled").toBool());

    editor.rows().slider("max-players")->setValue(33);
    EXPECT_EQ(host.configStore().configuration("Abc")->value("max-players"), 10) << "edits wait for Done";
    // Row 0 is A.PHAR. Confirming takes it off the list and only marks it; the file itself goes at
    // Done, which is why Cancel can still keep it.
    editor.deletePluginCellClick(0);
    answer("Delete Plugin?", QString(), 1);
    EXPECT_EQ(editor.pluginsArray(), QStringList{"b.phar"});
    EXPECT_EQ(host.alertTitles().last(), "Plugin Deleted!");

    editor.cancelSettingsBundle();
    settle();
    EXPECT_EQ(host.configStore().configuration("Abc")->value("max-players"), 10);
    EXPECT_TRUE(QFile::exists(host.documentFile("Config_1/plugins/A.PHAR")));
}

TEST_F(EditorTest, DoneDeletesMarkedPluginArchivesAndFolders)
{
    QDir().mkpath(host.documentFile("RUN/worlds/W (Flat)"));
    // The stored "_level" names an existing world, without which Done would be refused before it
    // deleted anything.
    host.addConfiguration("Abc", {{"_ts", "1"}, {"_config_directory", "Config_1"},
                                  {"_level", LevelChoice{"W (Flat)", LevelChoice::existing}.toJson()}});
    host.writeDocument("Config_1/plugins/a.phar", "a");
    host.writeDocument("Config_1/plugins/a/config.yml", "a");
    host.writeDocument("Config_1/plugins/b.phar", "b");
    ConfigurationEditor &editor = open("Abc");
    editor.deletePluginCellClick(0);
    answer("Delete Plugin?", QString(), 1);
    editor.done();
    settle();
    // Deleting a plugin takes its archive and the folder of the same base name: a.phar and a. The
    // unmarked b.phar must stay.
    EXPECT_FALSE(QFileInfo::exists(host.documentFile("Config_1/plugins/a.phar")));
    EXPECT_FALSE(QFileInfo::exists(host.documentFile("Config_1/plugins/a")));
    EXPECT_TRUE(QFileInfo::exists(host.documentFile("Config_1/plugins/b.phar")));
    EXPECT_EQ(host.configStore().configuration("Abc")->value("_config_directory"), "Config_1");
    EXPECT_FALSE(host.configStore().configuration("Abc")->contains("_uid")) << "signed out";
}

TEST_F(EditorTest, TogglesShowAndHideTheirRowsAndSpawnProtectionRestartsAt16)
{
    host.userId = "u1";
    // 40 is a value the toggle must not bring back later, and 99999 tests a memory limit for which
    // the slider stands at its end while the label and the store keep the number.
    host.addConfiguration("Abc", {{"_ts", "1"}, {"spawn-protection", 40}, {"memory-limit", 99999},
                                  {"_hosting_modes_Internet", 0}, {"_hosting_modes_Internet_ip", 0}});
    ConfigurationEditor &editor = open("Abc");
    EXPECT_TRUE(hidden().contains("_private"));
    EXPECT_TRUE(hidden().contains("_friends_ip"));
    QSlider *memory = editor.rows().slider("memory-limit");
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->value(), memory->maximum());
    EXPECT_EQ(editor.rows().sliderLabel("memory-limit")->text(), "99999");
    EXPECT_EQ(host.configStore().configuration("Abc")->value("memory-limit"), 99999);

    // Switching off stores -1, so the earlier 40 is lost, and switching on again starts from 16.
    screen().setValue("spawn-protection-enabled", false);
    settle();
    EXPECT_TRUE(hidden().contains("spawn-protection"));
    EXPECT_EQ(editor.configuration()->value("spawn-protection"), -1);
    screen().setValue("spawn-protection-enabled", true);
    settle();
    EXPECT_FALSE(hidden().contains("spawn-protection"));
    EXPECT_EQ(editor.configuration()->value("spawn-protection"), 16);
    EXPECT_EQ(editor.rows().sliderLabel("spawn-protection")->text(), "16");

    // The friends rows appear once their hosting mode is on. With "_private" set the row speaks of
    // allowed friends, otherwise of invited ones.
    screen().setValue("_hosting_modes_Internet", true);
    screen().setValue("_private", true);
    settle();
    EXPECT_FALSE(hidden().contains("_friends"));
    EXPECT_EQ(editor.rows().friendsRowText("_friends"), "Tap here to add allowed friends.");
    screen().setValue("_hosting_modes_Internet_ip", true);
    settle();
    EXPECT_EQ(editor.rows().friendsRowText("_friends_ip"), "Tap here to invite friends (Email).");
}

TEST_F(EditorTest, SignedOutTheHostingRowsAreHiddenAndFriendsRowsDoNothing)
{
    ConfigurationEditor &editor = open("Abc");
    for (const char *key : {"_hosting_modes_Internet", "_private", "_friends", "_hosting_modes_Internet_ip", "_friends_ip"})
        EXPECT_TRUE(hidden().contains(key)) << key;
    EXPECT_EQ(editor.configuration()->value("_hosting_modes_Internet"), 0);
    // Called directly, since the rows are hidden. Signed out, they must neither show the loader
    // nor present a picker.
    editor.friendsCell_tapPress();
    editor.friendsCell_tapPress_ip();
    EXPECT_FALSE(host.loaderShown);
    EXPECT_FALSE(list.editor()->settingsScreen()->navigationStack()->presentedScreen());
}

TEST_F(EditorTest, AFailedFriendsLoadClosesTheEditorWithoutSaving)
{
    host.userId = "u1";
    // A load that fails closes the editor as if cancelled, so the new configuration, never
    // finished with Done, must not appear in the store.
    host.friendsLoadSucceeds = false;
    ConfigurationEditor &editor = open("Abc");
    editor.friendsCell_tapPress();
    settle();
    EXPECT_EQ(host.connectionErrors, 1);
    EXPECT_FALSE(host.loaderShown);
    EXPECT_FALSE(list.editor());
    EXPECT_FALSE(host.configStore().configuration("Abc"));
}

TEST_F(EditorTest, AFriendsLoadNobodyAnswersEndsAsAFailedOneAfterTheRequestTimeOut)
{
    host.userId = "u1";
    host.holdFriendsLoad = true; // as a load the account service answers "NOK"
    offerHostedFriendsPicker();
    host.addConfiguration("Abc", {{"_ts", "1"}, {"max-players", 10}, {"_hosting_modes_Internet", 1}});
    ConfigurationEditor &editor = open("Abc");
    editor.rows().slider("max-players")->setValue(33);
    // Has to be set before the tap that starts the request. At 50 ms the time-out comes well
    // within the 5 seconds waited for.
    editor.setRequestTimeout(std::chrono::milliseconds(50));
    editor.friendsCell_tapPress();

    ASSERT_TRUE(QTest::qWaitFor([&] { return host.connectionErrors == 1; }, 5'000));
    settle();
    EXPECT_FALSE(host.loaderShown);
    EXPECT_FALSE(list.editor()) << "the editor is left, as after a failed load";
    // Reads the store from disk again, so the check covers what was written as well as what is in
    // memory.
    host.loadConfig();
    EXPECT_EQ(host.configStore().configuration("Abc")->value("max-players"), 10) << "nothing saved";

    // By now the editor has been closed, so the late answer must find nothing to act on: no second
    // error, no loader and no picker.
    host.heldFriendsLoad(); // the answer comes after all
    settle();
    EXPECT_EQ(host.connectionErrors, 1);
    EXPECT_FALSE(host.loaderShown);
    EXPECT_EQ(hostedFriendsPickersMade, 0) << "no picker is presented";
}

TEST_F(EditorTest, AFriendsLoadWhoseListsComeLateButInTimeIsPresented)
{
    host.userId = "u1";
    host.holdFriendsLoad = true;
    offerHostedFriendsPicker();
    host.addConfiguration("Abc", {{"_ts", "1"}, {"_hosting_modes_Internet", 1}});
    ConfigurationEditor &editor = open("Abc");
    constexpr std::chrono::milliseconds timeout(5'000);
    editor.setRequestTimeout(timeout);
    // Timers fire in the order of their ends, never early: the lists come halfway through the
    // time, the contacts past the end of the first time-out, and each leaves seconds to spare
    // for a busy machine (the restart it posts, the contacts before the new end).
    QObject answers;
    // With a time-out of 5000 ms the lists come at 2500 ms and the contacts 3000 ms later, at 5500
    // ms. That is past the first end, so the load succeeds only if the lists restart the time-out.
    // The new end is then about 7500 ms, which leaves 2000 ms to spare. The context object stops
    // timers still pending when the test ends.
    QTimer::singleShot(timeout / 2, &answers, [&] {
        host.heldFriendsLists();
        QTimer::singleShot(timeout * 3 / 5, &answers, [&] { host.heldFriendsLoad(); });
    });
    editor.friendsCell_tapPress();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.loaderShown; }, 20'000));
    settle();
    EXPECT_EQ(host.connectionErrors, 0);
    ASSERT_TRUE(list.editor());
    EXPECT_EQ(hostedFriendsPickersMade, 1);
    EXPECT_TRUE(screen().navigationStack()->presentedScreen());
}

TEST_F(EditorTest, AFriendsLoadSavesNoEditAndCancelOrAFailedFriendsLoadKeepTheStoredValues)
{
    host.userId = "u1";
    // Both ways out must discard the edit: Cancel in the first round, a second load that fails in
    // the next. The configuration is set up anew for each.
    for (const bool cancel : {true, false}) {
        host.addConfiguration("Abc", {{"_ts", "1"}, {"max-players", 10}, {"_hosting_modes_Internet", 1}});
        host.friendsLoadSucceeds = true;
        ConfigurationEditor &editor = open("Abc");
        editor.rows().slider("max-players")->setValue(33);
        // A friends load that succeeds saves and reloads the store while the edit to 33 is still
        // open. The edit must not leak into that save, nor the stored 10 come back into the
        // editor.
        editor.friendsCell_tapPress();
        settle();
        host.loadConfig();
        ASSERT_EQ(host.configStore().configuration("Abc")->value("max-players"), 10)
            << "the load's save wrote no unfinished edit";
        ASSERT_EQ(editor.configuration()->value("max-players"), 33) << "and the reload took none back";

        if (cancel) {
            editor.cancelSettingsBundle();
        } else {
            host.friendsLoadSucceeds = false;
            editor.friendsCell_tapPress();
        }
        settle();
        ASSERT_FALSE(list.editor()) << "cancel " << cancel;
        EXPECT_EQ(host.configStore().configuration("Abc")->value("max-players"), 10) << "cancel " << cancel;
        host.loadConfig();
        EXPECT_EQ(host.configStore().configuration("Abc")->value("max-players"), 10)
            << "and on disk; cancel " << cancel;
    }
}

TEST_F(EditorTest, EmailInvitationsComeFromTheAddressBookAndArePreselectedNextTime)
{
    host.userId = "u1";
    host.address = "203.0.113.9";
    host.vCardFile = host.documentFile("contacts.vcf");
    // Three cards make two contacts, because the third repeats the first. Bob stays, though his
    // one address is Ann's in different case.
    host.writeDocument("contacts.vcf",
                       "BEGIN:VCARD\r\nFN:Ann\r\nEMAIL:Ann@X.test\r\nEMAIL;TYPE=WORK:ann@work.test\r\nEND:VCARD\r\n"
                       "BEGIN:VCARD\r\nFN:Bob\r\nEMAIL:ann@x.test\r\nEND:VCARD\r\n"
                       "BEGIN:VCARD\r\nFN:Ann\r\nEMAIL:Ann@X.test\r\nEMAIL;TYPE=WORK:ann@work.test\r\nEND:VCARD\r\n");
    ConfigurationEditor &editor = open("Abc");
    editor.friendsCell_tapPress_ip();
    auto *stack = qobject_cast<vq::platform::NavigationStack *>(
        screen().navigationStack()->presentedScreen());
    ASSERT_TRUE(stack);
    auto *picker = qobject_cast<vq::platform::ContactPicker *>(stack->topScreen());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), "Invite by Email");
    ASSERT_EQ(picker->contacts().size(), 2) << "duplicates are filtered out";
    picker->setChosen(0, true);
    picker->setChosen(1, true);
    picker->select();
    settle();

    const QJsonObject values = editor.configuration()->values();
    EXPECT_EQ(values.value("_hostedFriends_ip"), "Ann <ann@x.test>,Ann <ann@work.test>");
    EXPECT_EQ(values.value("_hostedFriends_ip_count"), 2);
    EXPECT_EQ(values.value("_hostedFriends_ip_selected").toObject().keys(),
              (QStringList{"ann@work.test", "ann@x.test"}));
    EXPECT_EQ(editor.rows().friendsRowText("_friends_ip"), "2 friends invited. (Tap to edit)");

    editor.friendsCell_tapPress_ip();
    stack = qobject_cast<vq::platform::NavigationStack *>(screen().navigationStack()->presentedScreen());
    picker = qobject_cast<vq::platform::ContactPicker *>(stack->topScreen());
    // Contacts are preselected by address and not by name, so Bob counts as chosen too.
    EXPECT_TRUE(picker->isChosen(0));
    EXPECT_TRUE(picker->isChosen(1)) << "Bob's address was picked before through Ann";
    // Choosing nobody is a valid answer: the text becomes empty and the count 0, which removes the
    // earlier invitations.
    picker->setChosen(0, false);
    picker->setChosen(1, false);
    picker->select();
    EXPECT_EQ(editor.configuration()->value("_hostedFriends_ip"), "");
    EXPECT_EQ(editor.configuration()->value("_hostedFriends_ip_count"), 0);
}

TEST_F(EditorTest, CancellingTheContactPickerKeepsTheInvitations)
{
    host.userId = "u1";
    host.address = "203.0.113.9";
    host.vCardFile = host.documentFile("contacts.vcf");
    host.writeDocument("contacts.vcf", "BEGIN:VCARD\r\nFN:Bob\r\nEMAIL:bob@x.test\r\nEND:VCARD\r\n");
    // Kept apart from the other values so that the same three can be compared after Cancel. Ann is
    // not in the address book, so taking over the picker's choice here would lose her invitation.
    const QJsonObject invited{{"_hostedFriends_ip", "Ann <ann@x.test>"},
                              {"_hostedFriends_ip_count", 1},
                              {"_hostedFriends_ip_selected", QJsonObject{{"ann@x.test", 1}}}};
    QJsonObject values{{"_ts", "1"}, {"_hosting_modes_Internet_IP", 1}};
    for (auto it = invited.begin(); it != invited.end(); ++it)
        values.insert(it.key(), it.value());
    host.addConfiguration("Abc", values);
    ConfigurationEditor &editor = open("Abc");
    editor.friendsCell_tapPress_ip();
    vq::platform::Screen *presented = screen().navigationStack()->presentedScreen();
    auto *stack = qobject_cast<vq::platform::NavigationStack *>(presented);
    ASSERT_TRUE(stack);
    auto *picker = qobject_cast<vq::platform::ContactPicker *>(stack->topScreen());
    ASSERT_TRUE(picker);
    EXPECT_FALSE(picker->isChosen(0)) << "Ann has left the address book";
    auto *cancel = qobject_cast<QToolButton *>(picker->leftBarItem());
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->text(), "Cancel");
    cancel->click();
    settle();

    EXPECT_FALSE(screen().navigationStack()->presentedScreen());
    for (auto it = invited.begin(); it != invited.end(); ++it)
        EXPECT_EQ(editor.configuration()->value(it.key()), it.value()) << qPrintable(it.key());
}

// The flag beside the text is true for the row that still asks for friends and false once it shows
// a count. The first argument chooses between "allowed" and "invited", and 1 takes the singular.
TEST(FriendsRows, CountsReadInTheSingularAndPlural)
{
    EXPECT_EQ(onlineFriendsRowText(true, 1), (FriendsRowText{"1 friend allowed. (Tap to edit)", false}));
    EXPECT_EQ(onlineFriendsRowText(true, 2).text, "2 friends allowed. (Tap to edit)");
    EXPECT_EQ(onlineFriendsRowText(false, 0), (FriendsRowText{"Tap here to invite friends.", true}));
    EXPECT_EQ(onlineFriendsRowText(false, 3).text, "3 friends invited. (Tap to edit)");
    EXPECT_EQ(emailFriendsRowText(1).text, "1 friend invited. (Tap to edit)");
}

// A line starting with a space continues the one before and loses just that first space, so "Jo\,
// the" and "  Second" join to "Jo, the Second". The prefix "item1." and the type are ignored, as
// is an address outside a card. A card without an address still makes a contact, with an empty
// list.
TEST(VCardContacts, FoldedLinesGroupsAndEscapesAreRead)
{
    const QList<Contact> contacts = vq::platform::parseVCards(
        "BEGIN:VCARD\nVERSION:4.0\nFN:Jo\\, the\n  Second\nitem1.EMAIL;TYPE=home:jo@a.test\n"
        "NOTE:ignored\nEND:VCARD\nEMAIL:outside@card.test\nBEGIN:VCARD\nFN:No Mail\nEND:VCARD\n");
    EXPECT_EQ(contacts, (QList<Contact>{{"Jo, the Second", {"jo@a.test"}}, {"No Mail", {}}}));
    // A file that cannot be read gives an empty result, which differs from a readable file with no
    // contacts.
    EXPECT_FALSE(vq::platform::readVCardFile("/nonexistent/contacts.vcf"));
}

TEST(SampleAddressBook, TheSettingsGeneratorWritesOneAndKeepsAnOwnersOwn)
{
    QTemporaryDir folder;
    QHash<QString, QString> values = vq::standin::MakerSettingsWriter::freshValues(folder.path());
    const QString addressBook = values.value("contactsVCardFile");
    ASSERT_FALSE(vq::standin::MakerSettingsWriter::write(folder.filePath("maker.ini"), values));
    const auto contacts = vq::platform::readVCardFile(addressBook);
    ASSERT_TRUE(contacts);
    EXPECT_EQ(contacts->size(), 2);

    // Replaces the sample with an owner's single card. Writing the settings again must leave an
    // existing address book alone, so one contact is read afterwards and not the sample's two.
    QFile own(addressBook);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("BEGIN:VCARD\nFN:Mine\nEMAIL:me@own.test\nEND:VCARD\n");
    // Closing flushes the card to disk before the generator looks at the file.
    own.close();
    ASSERT_FALSE(vq::standin::MakerSettingsWriter::write(folder.filePath("maker.ini"), values));
    EXPECT_EQ(vq::platform::readVCardFile(addressBook)->size(), 1);
}

TEST_F(EditorTest, DoneSavesWhatTheEditorShowsWhateverReloadsCameMeanwhile)
{
    host.userId = "u1";
    QDir().mkpath(host.documentFile("RUN/worlds/Old (Flat)"));
    // Keeps hold of the record itself and not a copy. The host's selection points to it as well,
    // so Done has to fill this same record; a replacement would leave the selection with the old
    // values.
    const auto stored = host.addConfiguration(
        "Abc", {{"_ts", "1"}, {"_config_directory", "Config_1"}, {"max-players", 10}, {"server-name", "Before"},
                {"_hosting_modes_Internet", 1}, {"_hostedFriends", QJsonObject()}, {"level-name", "Old (Flat)"},
                {"_level", LevelChoice{"Old (Flat)", LevelChoice::existing}.toJson()}});
    host.selected = stored;
    ConfigurationEditor &editor = open("Abc");
    editor.rows().slider("max-players")->setValue(33);
    screen().setValue("server-name", "After");
    // As the hosted-friends picker edits it, through the shared state.
    host.editing->setValue("_hostedFriends", QJsonObject{{"p2", QJsonObject{{"playerId", "p2"}}}});
    // The edits are made in different ways, by slider, text row, shared state and picker, and all
    // of them must survive the reloads.
    pickWorld(editor, 0, "Default");
    screen().setValue("world-name", "Fresh");

    for (int reload = 0; reload < 2; ++reload) { // each reconnect's answer reloads the store
        host.loadConfig();
        ASSERT_EQ(stored->value("max-players"), 10) << "no reload writes an unfinished edit";
    }
    // The reloads must not reset the row that the user sees either.
    EXPECT_EQ(editor.rows().slider("max-players")->value(), 33);
    editor.done();
    settle();
    ASSERT_FALSE(list.editor());

    host.loadConfig();
    ASSERT_EQ(host.configStore().configuration("Abc"), stored) << "the record the selection holds";
    EXPECT_EQ(host.selected, stored);
    EXPECT_EQ(stored->value("max-players"), 33);
    EXPECT_EQ(stored->value("server-name"), "After");
    EXPECT_EQ(stored->value("_hostedFriends").toObject().keys(), QStringList{"p2"});
    // The typed "Fresh" and the picked "Default" make the world's name. Done creates its folder,
    // so "_level" is stored as an existing world and a later Done does not ask for a new one.
    EXPECT_EQ(stored->value("level-name"), "Fresh (Default)");
    EXPECT_EQ(LevelChoice::fromJson(stored->value("_level")), (LevelChoice{"Fresh (Default)", LevelChoice::existing}));
    EXPECT_TRUE(QFileInfo(host.documentFile("RUN/worlds/Fresh (Default)")).isDir());
}

TEST_F(EditorTest, CancelAndDoneDoNothingWhileAPickerOrTheFriendsLoaderIsUp)
{
    host.userId = "u1";
    host.holdFriendsLoad = true;
    // Something that covers the editor, with the steps that bring it up and take it away again.
    struct Cover
    {
        const char *what;
        std::function<void(ConfigurationEditor &)> show;
        std::function<void(ConfigurationEditor &)> close;
    };
    const auto pickerDone = [](ConfigurationEditor &editor) { editor.pickerPanel()->doneButton()->click(); };
    const Cover covers[] = {
        {"world picker", [](ConfigurationEditor &editor) { editor.world_select_Cell_tapPress(); }, pickerDone},
        {"group picker", [](ConfigurationEditor &editor) { editor.default_permission_group_tapPress(); }, pickerDone},
        {"friends loader", [](ConfigurationEditor &editor) { editor.friendsCell_tapPress(); },
         [this](ConfigurationEditor &) { host.heldFriendsLoad(); }},
    };
    for (const Cover &cover : covers) {
        ConfigurationEditor &editor = open("Abc");
        cover.show(editor);
        settle();
        // Tries both ways out while the cover is up. Leaving now would close the editor under a
        // picker or a load that still needs it.
        clickCancel();
        screen().finish();
        settle();
        ASSERT_TRUE(list.editor()) << cover.what;
        // "Abc" has no world, so a Done that ran would have raised the alert about it. No alert
        // shows that it stopped before its checks.
        EXPECT_TRUE(host.alerts.isEmpty()) << cover.what << ": Done checked nothing";

        cover.close(editor);
        settle();
        // Once the cover is gone Cancel must work again, which shows that the block does not
        // outlast its cause.
        clickCancel();
        settle();
        EXPECT_FALSE(list.editor()) << cover.what;
    }
}

TEST_F(EditorTest, WorldNamesShowAsWrittenInTheWorldRowAndTheExistingList)
{
    // Names that a label could change: a lone ampersand, a "<" that looks like the start of a tag,
    // and text that already reads like an escape and must not be unescaped.
    const QStringList names = {"Tom & Jerry (Flat)", "a<b (Default)", "x &amp; <b>y (Flat)"};
    for (const QString &name : names)
        QDir().mkpath(host.documentFile("RUN/worlds/" + name));
    ConfigurationEditor &editor = open("Abc");
    for (const QString &name : names) {
        pickWorld(editor, 1, name);
        QList<QLabel *> labels = screen().rowView("world-select")->findChildren<QLabel *>();
        // The label named "disclosure" belongs to the row as well, so it is left out to keep the
        // one with the name.
        labels.removeIf([](QLabel *label) { return label->objectName() == "disclosure"; });
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(shownText(labels.first()), name);
    }
    editor.world_select_Cell_tapPress();
    QStringList listed;
    // The panel may hold labels besides its rows, so the names are looked for among them and the
    // lists are not compared whole.
    for (QLabel *row : editor.pickerPanel()->findChildren<QLabel *>())
        listed.append(shownText(row));
    for (const QString &name : names)
        EXPECT_TRUE(listed.contains(name)) << qPrintable(name) << " in " << qPrintable(listed.join(" | "));
}

TEST_F(EditorTest, ThePluginsIntroTakesTheHeightOfItsTextAtTheEditorsWidth)
{
    host.addConfiguration("Abc", {{"_ts", "1"}, {"_config_directory", "Config_1"}});
    host.writeDocument("Config_1/plugins/a.phar", "a");
    // The view is shown so that its layouts give the rows real sizes to measure.
    list.view()->show();
    open("Abc");
    // Ends on 320 again after 768: narrower text needs more lines, so a height kept from the wide
    // layout would cut it.
    for (const int width : {320, 390, 768, 320}) {
        list.view()->resize(width, 800);
        settle();
        QWidget *row = screen().rowView("_plugins");
        ASSERT_TRUE(row);
        auto *intro = row->findChild<QLabel *>();
        ASSERT_TRUE(intro);
        // The height the wrapped text needs at the width the label really got, which the margins
        // make smaller than the view's.
        const int textHeight = intro->heightForWidth(intro->width());
        EXPECT_GE(intro->height(), textHeight) << "cut at " << width;
    }
}

TEST_F(EditorTest, APickersDoneLeavesTheEditorWhereTheOwnerScrolledIt)
{
    QDir().mkpath(host.documentFile("RUN/worlds/Base (Flat)"));
    list.view()->show();
    ConfigurationEditor &editor = open("Abc");
    QScrollBar *scroll = screen().tableView()->verticalScrollBar();
    scroll->setValue(screen().rowView("world-select")->y());
    // Read back from the scroll bar, which limits a value to its range, so this may be less than
    // the row's position.
    const int place = scroll->value();
    // From the top the test would prove nothing, as a rebuilt table that jumped back to 0 would
    // pass as well.
    ASSERT_GT(place, 0);

    pickWorld(editor, 1, "Base (Flat)");
    settle(); // the rebuilt table is laid out
    EXPECT_EQ(scroll->value(), place);
}
