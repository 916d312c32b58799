/*
 * Runs a settings screen over a small JSON schema and a throwaway store, then checks what its
 * controls show, what they write back and which rows are left out. The screen reads from and
 * writes to the store it was given, announces changes by signal, and asks a delegate for custom
 * cells and section headers. Values and delegate are set before the view is first requested, and
 * values written to the store later are followed by a reload. Separate tests cover refused schemas
 * and the editor mirror, which turns a configuration into flat settings and back.
 */
#include "config/ConfigurationRecord.h"
#include "config/EditorMirror.h"
#include "config/EditorSchema.h"
#include "platform/SettingsScreen.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vq::platform;

namespace {

// The tests depend on the details here: g_b holds a single row, so hiding "other" empties it, and
// "mode" is a choice section whose own key stands for the whole group. Of the two custom rows,
// AppRows supplies a cell for "slider" and none for "unknown".
const char *schemaJson = R"({"sections": [
  {"key": "g_a", "title": "A", "footer": "about A", "rows": [
     {"type": "toggle", "key": "flag", "title": "Flag"},
     {"type": "text", "key": "name", "title": "Name"},
     {"type": "custom", "key": "slider"},
     {"type": "custom", "key": "unknown"}]},
  {"key": "mode", "title": "Mode", "type": "choice",
   "choices": [{"title": "Zero", "value": 0}, {"title": "One", "value": 1}]},
  {"key": "g_b", "title": "B", "rows": [{"type": "toggle", "key": "other", "title": "Other"}]}]})";

// Settings in a file of their own, never the user's.
class IsolatedSettings
{
public:
    IsolatedSettings() : settings(dir.filePath("mirror.ini"), QSettings::IniFormat) {}

    // Must stay declared before settings: the constructor builds the file path from it, and
    // reverse destruction lets QSettings write its last changes while the folder still exists.
    QTemporaryDir dir;
    QSettings settings;
};

class AppRows : public SettingsScreenDelegate
{
public:
    // Makes the label once and hands out the same one on later calls, so a test can tell whether
    // the screen kept the cell between builds. The QPointer turns null if the screen deletes it.
    QWidget *cellForCustomRow(const QString &key) override
    {
        if (key != "slider")
            return nullptr;
        if (!slider)
            slider = new QLabel("slider cell");
        return slider;
    }
    int heightForCustomRow(const QString &) override { return 60; }
    // Records each request as "key:title" before making the header, so the headers list shows
    // which sections were built and in what order, across builds.
    QWidget *viewForSectionHeader(const QString &sectionKey, const QString &title) override
    {
        headers.append(sectionKey + ":" + title);
        return new QLabel(title.toUpper());
    }
    int heightForSectionHeader(const QString &) override { return 30; }

    QPointer<QWidget> slider;
    QStringList headers;
};

class SettingsScreenTest : public ::testing::Test
{
protected:
    // The store and the delegate are filled in before view() is called, so the first build can
    // already show flag on and mode 1, and its headers are recorded.
    SettingsScreenTest() : screen(SettingsSchema::fromJson(schemaJson, nullptr).value(), store.settings)
    {
        store.settings.setValue("flag", true);
        store.settings.setValue("mode", 1);
        screen.setDelegate(&rows);
        screen.view();
    }

    // Looks among the descendants of the row for the first widget of the given type. Gives null
    // both for a row that isn't built and for one without such a control.
    template <class Widget>
    Widget *control(const QString &key) const
    {
        QWidget *row = screen.rowView(key);
        return row ? row->findChild<Widget *>() : nullptr;
    }

    // The screen works on store and rows, so both are declared before it and are destroyed after
    // it.
    IsolatedSettings store;
    AppRows rows;
    SettingsScreen screen;
};

} // namespace

TEST_F(SettingsScreenTest, RowsShowTheStoreAndEachChangeIsStoredAndAnnounced)
{
    QSignalSpy changes(&screen, &SettingsScreen::settingChanged);
    ASSERT_TRUE(control<QCheckBox>("flag"));
    EXPECT_TRUE(control<QCheckBox>("flag")->isChecked());
    // Buttons follow the order of the schema's choices, so index 1 is "One", whose value 1 matches
    // the stored mode.
    EXPECT_TRUE(screen.rowView("mode")->findChildren<QRadioButton *>().at(1)->isChecked());

    control<QCheckBox>("flag")->click();
    QTest::keyClicks(control<QLineEdit>("name"), "ab");
    screen.rowView("mode")->findChildren<QRadioButton *>().at(0)->click();

    // One signal for the toggle, one for each typed character ("a", then "ab") and one for the
    // choice make four. So index 2 holds the full name and index 3 the mode.
    ASSERT_EQ(changes.size(), 4);
    EXPECT_EQ(changes.at(0), (QVariantList{"flag", false}));
    EXPECT_EQ(changes.at(2), (QVariantList{"name", "ab"}));
    EXPECT_EQ(changes.at(3).at(0), "mode");
    EXPECT_EQ(changes.at(3).at(1).toInt(), 0);
    EXPECT_FALSE(store.settings.value("flag").toBool());
    EXPECT_EQ(store.settings.value("name"), "ab");
    EXPECT_EQ(store.settings.value("mode").toInt(), 0);
}

TEST_F(SettingsScreenTest, CustomRowsAndHeadersComeFromTheAppAndSurviveReloads)
{
    ASSERT_TRUE(rows.slider);
    EXPECT_EQ(screen.rowView("slider"), rows.slider);
    // The delegate gave no cell for this key, yet the row is still built, at the default height
    // and not at the 60 the delegate answers.
    EXPECT_EQ(screen.rowView("unknown")->height(), SettingsScreen::customRowDefaultHeight);
    EXPECT_EQ(rows.headers, (QStringList{"g_a:A", "mode:Mode", "g_b:B"}));

    screen.reloadData();
    // deleteLater() takes effect only when deferred deletes are delivered, and no event loop runs
    // here. Without this line a cell wrongly scheduled for deletion would still look alive below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(rows.slider) << "the app's cell is kept for the next build";
    EXPECT_EQ(screen.rowView("slider"), rows.slider);
}

TEST_F(SettingsScreenTest, HiddenKeysLeaveOutRowsChoiceGroupsAndEmptySections)
{
    screen.setHiddenKeys({"name", "mode", "other"});
    EXPECT_FALSE(screen.rowView("name"));
    EXPECT_FALSE(screen.rowView("mode"));
    EXPECT_FALSE(screen.rowView("other"));
    EXPECT_TRUE(screen.rowView("flag"));
    // The first three headers come from the fixture's build, so mid(3) leaves those of the
    // rebuild. Section "mode" goes with its own key, and g_b because its one row is hidden.
    EXPECT_EQ(rows.headers.mid(3), QStringList{"g_a:A"}) << "a section with every row hidden goes";

    // Changes a copy of the current set and hands it back, since setHiddenKeys replaces the set as
    // a whole. The row must be back at once, without a separate reload.
    QSet<QString> hidden = screen.hiddenKeys();
    hidden.remove("name");
    screen.setHiddenKeys(hidden);
    EXPECT_TRUE(screen.rowView("name"));
}

TEST_F(SettingsScreenTest, ATextFieldShowsTheStartOfALongTextWhileItIsNotEdited)
{
    const QString longText = "Start of a long name " + QString(300, 'x');
    store.settings.setValue("name", longText);
    // The value was written straight to the store, so the screen has to reload to show it. The
    // field is looked up afterwards because a reload builds the rows again.
    screen.reloadData();
    QLineEdit *field = control<QLineEdit>("name");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->cursorPosition(), 0) << "filled";

    QWidget *window = screen.view()->window();
    window->show();
    window->activateWindow();
    // A widget has keyboard focus only while its window is active, so the focus checks would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(field->hasFocus());
    // Moves the cursor behind the text without selecting it, so "!" is appended. The text has 21 +
    // 300 = 321 characters, which puts the cursor at 322 after typing.
    field->end(false);
    QTest::keyClicks(field, "!");
    EXPECT_EQ(store.settings.value("name"), longText + "!");
    EXPECT_EQ(field->cursorPosition(), longText.size() + 1) << "the edit goes on where the owner types";

    screen.endEditing();
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(field->cursorPosition(), 0) << "left";
    EXPECT_EQ(field->text(), longText + "!");
}

TEST_F(SettingsScreenTest, DoneEndsEditingAndRunsTheFinishHandler)
{
    int finished = 0;
    screen.setShowDoneButton(true);
    screen.setFinishHandler([&] { ++finished; });
    auto *done = qobject_cast<QAbstractButton *>(screen.rightBarItem());
    ASSERT_TRUE(done);
    EXPECT_EQ(done->text(), "Done");
    done->click();
    EXPECT_EQ(finished, 1);
}

TEST(SettingsSchema, MalformedListsAreRefusedWithAReason)
{
    // In order: a root that is no object, an unknown row type, a toggle without a key, and a
    // choice section without choices.
    for (const char *json : {"[]", R"({"sections": [{"rows": [{"type": "slider", "key": "a"}]}]})",
                             R"({"sections": [{"rows": [{"type": "toggle"}]}]})",
                             R"({"sections": [{"key": "m", "type": "choice", "choices": []}]})"}) {
        QString error;
        EXPECT_FALSE(SettingsSchema::fromJson(json, &error)) << json;
        EXPECT_FALSE(error.isEmpty()) << json;
    }
    // Counts the sections of the built-in editor schema, so adding or removing one there means
    // changing this number too.
    EXPECT_EQ(vq::config::serverConfigurationEditorSchema().sections.size(), 16);
}

TEST(EditorMirror, FillsFromTheConfigurationAndWritesBackWithDefaults)
{
    using namespace vq::config;
    IsolatedSettings mirror;
    mirror.settings.setValue("left over", 1);
    // The keys cover the translations done by fill: -1 for spawn-protection turns its switch off,
    // level-name becomes world-name, and _default-permission-group loses its underscore in the
    // mirror.
    QJsonObject configuration{{"_hosting_modes_Internet", 1}, {"_private", true}, {"pvp", 0},
                              {"gamemode", 2}, {"spawn-protection", -1}, {"level-name", "W (Flat)"},
                              {"_default-permission-group", "3"}, {"server-name", "S"}};
    editorMirror::fill(mirror.settings, configuration);
    // fill empties the mirror first, so values from an earlier configuration can't leak into this
    // one.
    EXPECT_FALSE(mirror.settings.contains("left over"));
    EXPECT_TRUE(mirror.settings.value("_private").toBool());
    EXPECT_FALSE(mirror.settings.value("spawn-protection-enabled").toBool());
    EXPECT_EQ(mirror.settings.value("world-name"), "W (Flat)");
    EXPECT_EQ(mirror.settings.value("default-permission-group"), "3");

    mirror.settings.setValue("server-name", "");
    mirror.settings.setValue("pvp", true);
    QJsonObject written;
    editorMirror::readBack(mirror.settings, QString(), written);
    // An emptied name falls back to the default, and motd takes the same text.
    EXPECT_EQ(written.value("server-name"), defaultServerName);
    EXPECT_EQ(written.value("motd"), defaultServerName);
    EXPECT_EQ(written.value("description"), advertisingDescription);
    // Switches are written as the number 1, not as true. QJsonValue treats the two as different,
    // so this also checks the type, and _private, which came in as true, goes out as 1.
    EXPECT_EQ(written.value("pvp"), 1);
    EXPECT_EQ(written.value("_private"), 1);
    EXPECT_EQ(written.value("gamemode"), 2);
    EXPECT_EQ(written.value("_default-permission-group"), "3");
    EXPECT_FALSE(written.contains("world-name"));
}
