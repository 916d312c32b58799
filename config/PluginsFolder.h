#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vq::config {

// One row of the plugins browser.
struct PluginEntry
{
    enum class Type {
        Back,       // "B": to the parent folder, named ".."
        RootFolder, // "P": a folder at the plugins folder itself
        Folder,     // "D": a folder further down
        TextFile,   // "F": reads whole as UTF-8
        BinaryFile, // "X": anything else, links included
    };

    Type type;
    QString name;

    friend bool operator==(const PluginEntry &, const PluginEntry &) = default;
};

// The rules for the names the browser shows and takes.
namespace pluginNames {

// PHP files and archives are never listed, made or given, in any case.
bool isForbidden(const QString &name);
// A typed name without any slash, backslash or NUL: the file system would end the name at a NUL.
QString filtered(const QString &typed);

} // namespace pluginNames

// The "plugins" folder in a configuration's own folder (`_config_directory`, relative to the
// documents folder); empty when the configuration has none or it leads outside the documents.
QString pluginsFolderPath(const QString &documentsPath, const QString &configDirectory);

// The rows of one folder, read from the disk: the back row below the plugins folder, then the
// folders, the text files and the binary files, each group in the locale's case-insensitive
// order. A folder that is missing, unreadable or not a real folder has no entries. Reads every
// file's content to tell text from binary, so it runs off the main thread.
QList<PluginEntry> listPluginsFolder(const QString &path, bool atRoot);

// A configuration's plugins folder and the folders walked into below it. Every operation stays
// inside it: names lose their slashes, "." and ".." name entries that are there already, and
// links are never walked into.
class PluginsFolder
{
public:
    enum class Outcome {
        Done,      // the disk was changed, or tried to be: the listing shows what happened
        NameTaken, // something stands at the new name (`name` holds it)
        Refused,   // nothing to do: a PHP name, an empty new file or folder name, an unchanged name
    };

    struct Result
    {
        Outcome outcome;
        QString name;
    };

    // `root` is the plugins folder's absolute path; an empty one stands for no folder at all.
    explicit PluginsFolder(QString root = {});

    bool isAtRoot() const { return m_subPaths.isEmpty(); }
    QStringList subPaths() const { return m_subPaths; }
    // The folder shown; empty without a plugins folder.
    QString actualPath() const;
    QString pathOf(const QString &name) const;
    // "Plugins/" joined with the folders walked into, ending in "/".
    QString title() const;

    // Walks into a real folder of the one shown (never a link); false when it is none.
    bool enter(const QString &name);
    void leave();

    Result createFile(const QString &typed);
    Result createFolder(const QString &typed);
    Result rename(const QString &entry, const QString &typed);
    Result copy(const QString &entry, const QString &typed);
    void remove(const QString &entry);

private:
    // The filtered name, or nothing for a PHP name.
    std::optional<QString> acceptedName(const QString &typed) const;
    bool isTaken(const QString &name) const;
    template<class Operation>
    Result create(const QString &typed, Operation make);
    template<class Operation>
    Result transfer(const QString &entry, const QString &typed, Operation move);

    QString m_root;
    QStringList m_subPaths;
};

} // namespace vq::config
