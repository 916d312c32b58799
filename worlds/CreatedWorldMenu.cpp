/*
 * Runs the dialogue that renames, clones or deletes a world's folder. open stores the world in
 * m_world and shows a menu; the alerts answer later through alertViewClickedButtonAtIndex, which
 * uses the alert's tag to tell which step is being answered. A menu choice leads to a name prompt
 * or a confirmation, and the answer to that leads to rename, clone or remove. These let the host
 * do the work on disk and then call m_reloadWorlds. The later steps find their world through
 * m_world, so it has to keep the old name until the last answer is handled.
 */
#include "worlds/CreatedWorldMenu.h"

#include "worlds/LevelMetadata.h"
#include "worlds/WorldFolders.h"
#include "worlds/WorldsHost.h"

#include <QJsonObject>

#include <algorithm>

namespace vq::worlds {

namespace {

const QString levelNameKey = QStringLiteral("level-name");
const QString levelChoiceKey = QStringLiteral("_level");
const QString allowedNameCharacters =
    QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.[]- _");
const QString allowedNote = QStringLiteral(
    "\n\n(Allowed characters A-Z, 0-9, space, period, underscore, and dash.).");

// The values are button positions: Cancel comes first, then the titles in the order in which open
// lists them. Swapping two titles there without changing this would, for example, make Clone start
// a deletion.
enum MenuButton { Cancel = 0, Rename = 1, Clone = 2, Delete = 3 };
// The single button after Cancel in the prompts and the confirmation. In the menu the same index
// means Rename, so the tag has to be looked at first.
constexpr int okButton = 1;

QString promptTitle(int tag)
{
    return tag == CreatedWorldMenu::RenameTag ? QStringLiteral("Rename Configuration")
                                              : QStringLiteral("Clone Configuration");
}

QString promptMessage(int tag)
{
    return tag == CreatedWorldMenu::RenameTag
        ? QStringLiteral("Please enter a new name for your world.") + allowedNote
        : QStringLiteral("Please enter a name for the clone configuration.") + allowedNote;
}

QString nameTakenMessage(int tag)
{
    return tag == CreatedWorldMenu::RenameTag
        ? QStringLiteral("Sorry that name already exists. Please enter a new name for your world.")
            + allowedNote
        : QStringLiteral("Sorry that name already exists. Please enter a name for the clone "
                         "configuration.\n\n (Allowed characters A-Z, 0-9, space, comma, "
                         "underscore, and dash. Min Length 3 characters).");
}

// The configuration's world choice follows a renamed world, so that the editor's next Done
// keeps it; a choice of a new world by another name stays.
void carryLevelChoice(store::ServerConfiguration &configuration, const QString &from,
                      const QString &to)
{
    // This is a copy, and an empty one when no object is stored; its name then reads as an empty
    // string, which does not match a real folder name, and nothing is written.
    QJsonObject choice = configuration.value(levelChoiceKey).toObject();
    if (choice.value(QLatin1String("name")).toString() != from)
        return;
    choice.insert(QStringLiteral("name"), to);
    // Without this the new name would stay in the local copy. The choice's other fields go back
    // unchanged.
    configuration.setValue(levelChoiceKey, choice);
}

} // namespace

CreatedWorldMenu::CreatedWorldMenu(WorldsHost &host, std::function<void()> reloadWorlds,
                                   QObject *parent)
    : QObject(parent), m_host(host), m_reloadWorlds(std::move(reloadWorlds))
{
}

bool CreatedWorldMenu::isAllowedNameEdit(const platform::TextChange &change)
{
    // Subtracting avoids an overflowing sum and also rejects a position past the end. With 5
    // characters and position 3, removing 2 passes and removing 3 fails; at position 6 the
    // difference is -1, which even a removal of 0 exceeds.
    const bool inText = change.position >= 0 && change.removedLength >= 0
        && change.removedLength <= change.current.size() - change.position;
    // An empty replacement passes, so plain deletions are accepted; a paste with one foreign
    // character is refused as a whole.
    return inText && std::all_of(change.replacement.cbegin(), change.replacement.cend(),
                                 [](QChar c) { return allowedNameCharacters.contains(c); });
}

QString CreatedWorldMenu::worldPath(const QString &folderName) const
{
    return QLatin1String(worldFolders::createdWorldsFolder) + QLatin1Char('/') + folderName;
}

// Compares the selected configuration's world with m_world, so m_world must be set before the
// call. A server state of 0, or no selected configuration, counts as not in use.
bool CreatedWorldMenu::isInUseByRunningServer() const
{
    const store::ServerConfigurationPtr running = m_host.selectedConfig();
    return m_host.serverState() != 0 && running
        && worldFolders::isSameFolderName(running->value(levelNameKey).toString(), m_world);
}

void CreatedWorldMenu::open(const QString &world)
{
    m_world = world;
    if (isInUseByRunningServer()) {
        // The refusal has no delegate, so its button leads to no further step.
        auto *refusal = new platform::Alert(
            QStringLiteral("Error:"),
            QStringLiteral("Sorry, this world is currently in use. Please stop your server "
                           "before editing it."),
            nullptr, QStringLiteral("Ok"));
        refusal->present();
        return;
    }
    auto *menu = new platform::Alert(worldFolders::worldName(world), QString(), this,
                                     QStringLiteral("Cancel"),
                                     {QStringLiteral("Rename"), QStringLiteral("Clone"),
                                      QStringLiteral("Delete")});
    menu->setTag(MenuTag);
    menu->present();
}

void CreatedWorldMenu::alertViewClickedButtonAtIndex(platform::Alert &alert, int buttonIndex)
{
    switch (alert.tag()) {
    case MenuTag:
        answerMenu(buttonIndex);
        break;
    case RenameTag:
    case CloneTag:
        answerNamePrompt(alert.tag(), alert.fieldText(), buttonIndex == okButton);
        break;
    case DeleteTag:
        if (buttonIndex == okButton)
            remove();
        break;
    default:
        break;
    }
}

void CreatedWorldMenu::answerMenu(int buttonIndex)
{
    switch (buttonIndex) {
    case Rename:
        showNamePrompt(RenameTag, promptMessage(RenameTag), worldFolders::worldName(m_world));
        break;
    case Clone:
        showNamePrompt(CloneTag, promptMessage(CloneTag), worldFolders::worldName(m_world));
        break;
    case Delete:
        askToDelete();
        break;
    // Cancel ends here, before anything has been changed.
    default:
        break;
    }
}

// Serves the first prompt and the repeated one after a name collision. The tag travels with the
// alert, so the answer shows whether it belongs to a rename or a clone.
void CreatedWorldMenu::showNamePrompt(int tag, const QString &message, const QString &text)
{
    auto *prompt = new platform::Alert(promptTitle(tag), message, this, QStringLiteral("Cancel"),
                                       {QStringLiteral("OK")});
    prompt->setTag(tag);
    prompt->addTextField(QStringLiteral("Enter Name"));
    prompt->setTextFilter(&CreatedWorldMenu::isAllowedNameEdit);
    prompt->typeText(text);
    prompt->present();
}

// An empty text, a cancel and a name that gives the current folder again end the dialogue without
// a change, for a clone as well as for a rename.
void CreatedWorldMenu::answerNamePrompt(int tag, const QString &typed, bool confirmed)
{
    if (typed.isEmpty())
        return;
    // Built with the current world's type, so that the checks below compare folder names and not
    // the names shown to the user.
    const QString newName = worldFolders::worldFolderName(typed, worldFolders::shownWorldType(m_world));
    if (newName == m_world || !confirmed)
        return;
    // A rename may end on its own folder, as when "Base" becomes "base", so that folder is made
    // known to the check. A clone leaves its source in place and passes no such exception.
    const std::optional<QString> ownFolder =
        tag == RenameTag ? std::optional(m_world) : std::nullopt;
    if (worldFolders::isFolderNameTaken(m_host.documentsPath(), newName, ownFolder)) {
        // The rejected text is put back for editing, and the same tag brings the next answer here
        // again.
        showNamePrompt(tag, nameTakenMessage(tag), typed);
        return;
    }
    if (tag == RenameTag)
        rename(newName);
    else
        clone(newName);
}

// A different name takes one move; a new spelling of the same name takes two, through
// moveThroughUnusedName. The list is reloaded even when the two-step move fails.
void CreatedWorldMenu::rename(const QString &to)
{
    if (!worldFolders::isSameFolderName(to, m_world)) {
        m_host.moveDirectory(worldPath(m_world), worldPath(to));
        carryAlong(to);
    } else if (moveThroughUnusedName(to)) {
        // The configurations follow only a folder that has the new spelling.
        carryAlong(to);
    }
    m_reloadWorlds();
}

// Must run while m_world still holds the old name, since that is how the configurations to change
// are found.
void CreatedWorldMenu::carryAlong(const QString &to)
{
    for (const store::ServerConfigurationPtr &configuration :
         m_host.configStore().hostingConfig()) {
        if (configuration->value(levelNameKey).toString() != m_world)
            continue;
        configuration->setValue(levelNameKey, to);
        carryLevelChoice(*configuration, m_world, to);
    }
    m_host.saveConfig();
    // The title is rewritten inside the folder of the new name, so the move has to come before
    // this.
    fixNBTTitle(m_host.documentsPath(), to);
}

// Only the case changes: on a case-insensitive file system the folder is its own destination,
// which a move refuses. Once the world is out of the way nothing may stand at the new name; the
// world goes back to its name when the second step cannot be made.
bool CreatedWorldMenu::moveThroughUnusedName(const QString &to)
{
    const QString documents = m_host.documentsPath();
    // Renaming "World" to "world" thus goes from "World" to the unused name and from there to
    // "world".
    const QString passing = worldPath(worldFolders::unusedFolderName(documents, m_world));
    if (!m_host.moveDirectory(worldPath(m_world), passing))
        return false;
    // No own folder is excepted here: the world now stands at the passing name, so whatever is
    // found at the new name is another folder, such as a separate "world" on a case-sensitive file
    // system.
    if (!worldFolders::isFolderNameTaken(documents, to)
        && m_host.moveDirectory(passing, worldPath(to)))
        return true;
    // The result is false even when this move back succeeds, so that rename leaves the
    // configurations on the old name.
    m_host.moveDirectory(passing, worldPath(m_world));
    return false;
}

// The copy comes first because the title is rewritten inside the new folder. Configurations go on
// naming the original and are not touched.
void CreatedWorldMenu::clone(const QString &to)
{
    m_host.copyDirectory(worldPath(m_world), worldPath(to));
    fixNBTTitle(m_host.documentsPath(), to);
    m_reloadWorlds();
}

void CreatedWorldMenu::askToDelete()
{
    // Looks through the stored configurations whether or not a server is running. The message
    // needs the key, hence the iterators; the first match ends the search, and no confirmation
    // appears.
    const auto &configurations = m_host.configStore().hostingConfig();
    for (auto configuration = configurations.cbegin(); configuration != configurations.cend();
         ++configuration) {
        if (worldFolders::isSameFolderName(configuration.value()->value(levelNameKey).toString(),
                                           m_world)) {
            m_host.showAlert(QStringLiteral("World in Use!"),
                             QStringLiteral("Sorry this world is still in use by config '%1'. "
                                            "Please delete the config first!")
                                 .arg(configuration.key()));
            return;
        }
    }
    auto *confirmation = new platform::Alert(
        QStringLiteral("Delete '%1'?").arg(worldFolders::worldName(m_world)),
        QStringLiteral("Are you sure you want to delete this world? THIS CANNOT BE UNDONE!!!\n\n"
                       "(NOTE: The next time any configurations referencing this world is used, "
                       "it will create a new world with the same name)."),
        this, QStringLiteral("Cancel"), {QStringLiteral("OK")});
    confirmation->setTag(DeleteTag);
    confirmation->present();
}

// Reached through the confirmation's OK button, so askToDelete has found no configuration naming
// the world by then.
void CreatedWorldMenu::remove()
{
    m_host.deleteDirectory(worldPath(m_world));
    m_reloadWorlds();
}

} // namespace vq::worlds
