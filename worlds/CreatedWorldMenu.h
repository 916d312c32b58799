#pragma once

#include "platform/Alert.h"

#include <QObject>
#include <QString>

#include <functional>

namespace vq::worlds {

class WorldsHost;

// The settings menu of a created world: rename, clone or delete its folder under "RUN/worlds".
// It refuses the world the running server uses and the deletion of a world a configuration
// names; a rename carries the configurations that used the world along, and a rename or a clone
// rewrites the world's level name. Main thread.
class CreatedWorldMenu : public QObject, public platform::AlertDelegate
{
    Q_OBJECT
public:
    enum AlertTag { MenuTag = 1, RenameTag = 2, CloneTag = 3, DeleteTag = 4 };

    CreatedWorldMenu(WorldsHost &host, std::function<void()> reloadWorlds,
                     QObject *parent = nullptr);

    // The settings button of the world's row: the in-use refusal or the menu.
    void open(const QString &world);

    void alertViewClickedButtonAtIndex(platform::Alert &alert, int buttonIndex) override;

    // The prompts' filter: letters, digits, ".", "[", "]", "-", blank and "_".
    static bool isAllowedNameEdit(const platform::TextChange &change);

private:
    void showNamePrompt(int tag, const QString &message, const QString &text);
    void answerMenu(int buttonIndex);
    void answerNamePrompt(int tag, const QString &typed, bool confirmed);
    void askToDelete();
    void rename(const QString &to);
    bool moveThroughUnusedName(const QString &to);
    // The configurations that used the world, and its level name, follow it to its new name.
    void carryAlong(const QString &to);
    void clone(const QString &to);
    void remove();
    bool isInUseByRunningServer() const;
    QString worldPath(const QString &folderName) const;

    WorldsHost &m_host;
    std::function<void()> m_reloadWorlds;
    // The world whose menu opened last; its prompts act on it.
    QString m_world;
};

} // namespace vq::worlds
