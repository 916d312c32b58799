#pragma once

#include "config/ConfigurationEditor.h"
#include "platform/Alert.h"
#include "platform/RegistryScreen.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class QLabel;
class QSettings;
class QToolButton;
class QVBoxLayout;

namespace vq::config {

class SettingsHost;

// The settings tab: the configurations the account may see, the one the server starts with
// marked, and the way to create, edit, rename, clone and delete configurations. It also opens
// the configuration editor.
class SettingsViewController : public platform::RegistryScreen, public platform::AlertDelegate
{
    Q_OBJECT
public:
    enum AlertTag { NewConfigurationTag = 1, MenuTag = 2, RenameTag = 3, CloneTag = 4, DeleteTag = 5 };

    SettingsViewController(platform::ScreenEnvironment &environment,
                           QPointer<SettingsViewController> &registryEntry, SettingsHost &host,
                           QObject *parent = nullptr);
    ~SettingsViewController() override;

    // The list rows, built afresh from the store.
    void reloadList();
    int rowCount() const;
    QWidget *rowView(int row) const;
    bool isRowMarked(int row) const;

    // A tap on a row: answers whether the row becomes the selection.
    bool tableViewWillSelectRow(int row);
    void editHostingCellClick(int row);
    void newConfigClick();
    // Opens the editor on the configuration of that name, or on a new one.
    void editConfig(const QString &name);
    ConfigurationEditor *editor() const { return m_editor.get(); }

    void alertViewClickedButtonAtIndex(platform::Alert &alert, int buttonIndex) override;
    bool alertViewShouldEnableFirstOtherButton(platform::Alert &alert) override;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void stopObservers() override;

private:
    struct Row
    {
        QString name;
        QPointer<QWidget> view;
    };

    QWidget *makeRow(int index, const QString &name);
    void markSelectedRow();
    void showNamePrompt(int tag, const QString &title, const QString &message, const QString &text);
    void showMenu(const QString &name);
    void answerNewName(const QString &name);
    void renameConfiguration(const QString &from, const QString &to);
    void cloneConfiguration(const QString &from, const QString &to);
    void deleteConfiguration(const QString &name);
    void closeEditor(bool reloadList);
    void editPluginConfigs(const QString &name);

    SettingsHost &m_host;
    std::unique_ptr<QSettings> m_mirror;
    std::unique_ptr<ConfigurationEditor> m_editor;
    // The configuration whose menu opened last; its prompts act on it while it exists.
    QString m_menuName;

    QVBoxLayout *m_rows = nullptr;
    QList<Row> m_rowViews;
    QPointer<QToolButton> m_addButton;
};

} // namespace vq::config
