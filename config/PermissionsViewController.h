#pragma once

#include "config/PermissionGroupRows.h"
#include "platform/Alert.h"
#include "platform/RegistryScreen.h"

#include <QList>
#include <QPointer>
#include <QString>

class QToolButton;
class QVBoxLayout;

namespace vq::config {

class SettingsHost;

// The permissions tab: the permission groups with the default group first, each with its
// command count, and the way to create, rename, clone and delete groups and open one in the
// group editor. Every change is saved at once, which hands the groups to a running server.
class PermissionsViewController : public platform::RegistryScreen, public platform::AlertDelegate
{
    Q_OBJECT
public:
    enum AlertTag {
        NewGroupTag = 1,
        MenuTag = 2,
        RenameTag = 3,
        CloneTag = 4,
        DeleteTag = 5,
        DefaultGroupMenuTag = 6,
    };

    PermissionsViewController(platform::ScreenEnvironment &environment,
                              QPointer<PermissionsViewController> &registryEntry, SettingsHost &host,
                              QObject *parent = nullptr);
    ~PermissionsViewController() override;

    // The group rows, built afresh from the store.
    void reloadList();
    int rowCount() const;
    QWidget *rowView(int row) const;

    void newConfigClick();
    // The gear of a group row.
    void editHostingCellClick(int row);
    // The first row whose group has the lower-cased name, or -1.
    qsizetype getGroupIndex(const QString &name) const;
    // Opens the group at `editConfigAlertIndex` in the group editor.
    void editConfig();
    qsizetype editConfigAlertIndex() const { return m_editConfigAlertIndex; }

    void alertViewClickedButtonAtIndex(platform::Alert &alert, int buttonIndex) override;
    bool alertViewShouldEnableFirstOtherButton(platform::Alert &alert) override;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void stopObservers() override;

private:
    QWidget *makeRow(int row, const store::PermissionGroup &group);
    void showNamePrompt(int tag, const QString &title, const QString &message, const QString &text);
    void showMenu();
    void answerMenu(int tag, int buttonIndex);
    // With a group of that name, the prompt again with the typed name kept: answers whether it did.
    bool askAgainWhenTaken(int tag, const QString &title, const QString &message, const QString &name);
    void createGroup(const QString &name);
    void renameGroup(const QString &name);
    void cloneGroup(const QString &name);
    void deleteGroup();
    void saveAndReload();

    SettingsHost &m_host;
    PermissionGroupRows m_groups;
    // The row whose gear was tapped last, or of the group just created.
    qsizetype m_editConfigAlertIndex = 0;

    QVBoxLayout *m_rows = nullptr;
    QList<QPointer<QWidget>> m_rowViews;
    QPointer<QToolButton> m_addButton;
};

} // namespace vq::config
