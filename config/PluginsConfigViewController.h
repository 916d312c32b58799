#pragma once

#include "config/PluginsFolder.h"
#include "config/PluginsListing.h"
#include "platform/Alert.h"
#include "platform/RegistryScreen.h"

#include <QList>
#include <QPointer>
#include <QString>

class QToolButton;
class QVBoxLayout;

namespace vq::config {

class PluginsHost;

// Browses the plugins folder of the configuration being edited: walks into its folders and back,
// makes files and folders, renames, copies and deletes entries, and opens text files in the
// configuration file editor. PHP files and archives are neither shown nor made.
class PluginsConfigViewController : public platform::RegistryScreen, public platform::AlertDelegate
{
    Q_OBJECT
public:
    enum AlertTag {
        NewEntryTag = 1,
        NewFileTag = 2,
        NewFolderTag = 3,
        EntryMenuTag = 4,
        RenameTag = 5,
        CopyTag = 6,
        DeleteTag = 7,
    };

    PluginsConfigViewController(platform::ScreenEnvironment &environment,
                                QPointer<PluginsConfigViewController> &registryEntry, PluginsHost &host,
                                QObject *parent = nullptr);

    // Lists the folder shown afresh; the rows follow once it is read (filesUpdated).
    void updateFiles();
    const QList<PluginEntry> &filesArray() const { return m_filesArray; }
    QString actualPath() const { return m_folder.actualPath(); }
    bool isListing() const { return m_listing.isListing(); }
    bool isAddEnabled() const;
    QWidget *rowView(int row) const;

    // A tap on a row: the loader shows for a moment, then the row acts.
    void tableViewWillSelectRow(int row);
    void plusClick();
    void settingsClick(int row);
    void backClick();

    void alertViewClickedButtonAtIndex(platform::Alert &alert, int buttonIndex) override;

signals:
    void filesUpdated();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void stopObservers() override;

private:
    void showFiles(const QList<PluginEntry> &rows);
    void clearRows();
    QWidget *makeRow(int row, const PluginEntry &entry);
    void act(const PluginEntry &entry);
    void openFile(const QString &name);
    void showNamePrompt(int tag, const QString &title, const QString &placeholder, const QString &text);
    void answer(const PluginsFolder::Result &result, const QString &failureTitle);

    PluginsHost &m_host;
    PluginsFolder m_folder;
    PluginsListing m_listing;
    QList<PluginEntry> m_filesArray;
    // The entry whose gear menu opened last.
    QString m_editEntry;

    QVBoxLayout *m_rowLayout = nullptr;
    QList<QPointer<QWidget>> m_rowViews;
    QPointer<QToolButton> m_addButton;
};

} // namespace vq::config
