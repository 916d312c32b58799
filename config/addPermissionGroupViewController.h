#pragma once

#include "config/PermissionToggle.h"
#include "platform/Screen.h"
#include "store/PermissionGroup.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class QCheckBox;
class QLabel;

namespace vq::platform {
class ScreenEnvironment;
class TableView;
}

namespace vq::config {

class SettingsHost;

// The group editor: one permission group as a switch for every option and command of the core
// information's catalogues. A switch changes the group's list in the store at once, together
// with the entries the catalogue groups with it; "Done" saves the store, which hands the groups
// to a running server, and closes the editor. It keeps nothing of its view once it is gone.
// The editor works on its own copy of the group, which Done stores again before saving: a reload
// of the store meanwhile takes back no switch.
class addPermissionGroupViewController : public platform::Screen
{
    Q_OBJECT
public:
    enum Section { IntroSection = 0, OptionsSection = 1, CommandsSection = 2 };

    addPermissionGroupViewController(platform::ScreenEnvironment &environment,
                                     QPointer<addPermissionGroupViewController> &registryEntry,
                                     SettingsHost &host, QObject *parent = nullptr);
    ~addPermissionGroupViewController() override;

    // The row of the group in the ordered group ids; set before the view loads.
    void setEditConfigAlertIndex(qsizetype row) { m_editConfigAlertIndex = row; }
    const QString &configKey() const { return m_configKey; }

    // The switch of a catalogue row, or nullptr for a heading.
    QCheckBox *switchAt(Section section, qsizetype row) const;
    QLabel *rowTitle(Section section, qsizetype row) const;
    // Scrolls the catalogue row into view, as the owner would.
    void scrollToRow(Section section, qsizetype row);

    void optionSwitchChanged(qsizetype row, bool on);
    void cmdSwitchChanged(qsizetype row, bool on);
    void doneClick();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;
    void didReceiveMemoryWarning() override;

private:
    struct Row
    {
        Section section;
        qsizetype index;
        QPointer<QWidget> view;
        QPointer<QCheckBox> toggle;
        QPointer<QLabel> title;
        bool onScreen = false;
    };

    PermissionCatalogue catalogue(Section section) const;
    QString groupList(Section section) const;
    void addCatalogueRows(QLayout *column, Section section);
    QWidget *makeHeadingRow(const QString &text);
    QWidget *makeEntryRow(Row &row, const QJsonObject &entry);
    // Shows the switch as the group's list has it: forced entries on and disabled.
    void showSwitchState(const Row &row);
    // Rows that come into view show their state afresh, as a table's reused cells do.
    void refreshRowsComingOnScreen();
    bool isOnScreen(const QWidget *rowView) const;
    const Row *findRow(Section section, qsizetype index) const;
    void switchChanged(Section section, qsizetype row, bool on);

    platform::ScreenEnvironment &m_environment;
    QPointer<addPermissionGroupViewController> &m_registryEntry;
    SettingsHost &m_host;
    qsizetype m_editConfigAlertIndex = 0;
    QString m_configKey;
    // The group as the switches show it; none when the editor was opened on no group.
    std::optional<store::PermissionGroup> m_group;
    QList<Row> m_rows;
    QPointer<platform::TableView> m_table;
    QPointer<QLabel> m_navigationTitle;
};

// The intro row of the group editor, in rich text.
QString groupEditorIntroText();

} // namespace vq::config
