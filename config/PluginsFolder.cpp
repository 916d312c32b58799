/*
 * Keeps a position in a plugins folder as a root path plus the names of the folders entered, and
 * lists and changes the entries there. A typed name is filtered, checked against the forbidden
 * endings and tested for being taken before create or transfer passes full paths to the file
 * operation. Nothing read from the disk is cached, so each check sees the current state. The
 * listing is a free function that shares no state with PluginsFolder, which lets it run on another
 * thread.
 */
#include "config/PluginsFolder.h"

#include "platform/FileEntries.h"
#include "platform/FileTree.h"

#include <QCollator>
#include <QDir>

#include <algorithm>

namespace vq::config {

namespace entries = platform::fileEntries;

namespace {

// A name of an entry inside the folder shown: never the folder itself, its parent or a path.
bool namesAnEntry(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/'));
}

} // namespace

// Only the ending counts: "a.PHP" is forbidden, "a.php.txt" is not.
bool pluginNames::isForbidden(const QString &name)
{
    const QString lowered = name.toLower();
    return lowered.endsWith(QLatin1String(".php")) || lowered.endsWith(QLatin1String(".phar"));
}

// Characters are dropped, not replaced, so "../x.yml" becomes "..x.yml", a single path component.
// A bare "." or ".." comes through unchanged and is caught later by isTaken.
QString pluginNames::filtered(const QString &typed)
{
    QString name = typed;
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('\\'));
    name.remove(QChar(0));
    return name;
}

QString pluginsFolderPath(const QString &documentsPath, const QString &configDirectory)
{
    // Cleaning resolves ".." in the text before the comparison. With documents "/d", the directory
    // "../x" gives "/x", which is outside, and "a/.." gives "/d" itself; both yield an empty path.
    const QString documents = QDir::cleanPath(documentsPath);
    const QString folder = QDir::cleanPath(documents + QLatin1Char('/') + configDirectory);
    if (documentsPath.isEmpty() || configDirectory.isEmpty() || folder == documents
        || !platform::fileTree::isWithin(documents, folder))
        return {};
    return folder + QStringLiteral("/plugins");
}

QList<PluginEntry> listPluginsFolder(const QString &path, bool atRoot)
{
    QList<PluginEntry> rows;
    if (!atRoot)
        rows.append({PluginEntry::Type::Back, QStringLiteral("..")});
    // The back row is already in place here, so a folder that has vanished can still be left.
    if (entries::kindOf(path) != entries::Kind::Folder)
        return rows;

    QStringList folders, textFiles, binaryFiles;
    // AllEntries alone would leave out hidden files and broken links.
    const QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                   | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (pluginNames::isForbidden(name))
            continue;
        const QString entryPath = path + QLatin1Char('/') + name;
        switch (entries::kindOf(entryPath)) {
        case entries::Kind::Folder:
            folders.append(name);
            break;
        case entries::Kind::File:
            (entries::isUtf8TextFile(entryPath) ? textFiles : binaryFiles).append(name);
            break;
        case entries::Kind::Missing: // went away meanwhile
            break;
        // Links are not followed: one that points to a folder is listed as a binary file and
        // cannot be walked into.
        case entries::Kind::Link:
        case entries::Kind::Other:
            binaryFiles.append(name);
            break;
        }
    }

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto append = [&](QStringList &group, PluginEntry::Type type) {
        // Names equal but for case keep one order from listing to listing.
        std::sort(group.begin(), group.end(), [&collator](const QString &a, const QString &b) {
            // "Readme" and "readme" compare as 0, and the plain comparison then puts "Readme"
            // first.
            const int order = collator.compare(a, b);
            return order != 0 ? order < 0 : a < b;
        });
        for (const QString &name : std::as_const(group))
            rows.append({type, name});
    };
    // The order of these three calls is the order of the groups on screen.
    append(folders, atRoot ? PluginEntry::Type::RootFolder : PluginEntry::Type::Folder);
    append(textFiles, PluginEntry::Type::TextFile);
    append(binaryFiles, PluginEntry::Type::BinaryFile);
    return rows;
}

PluginsFolder::PluginsFolder(QString root) : m_root(std::move(root)) {}

// The root "/d/plugins" with "A" and "lang" entered gives "/d/plugins/A/lang".
QString PluginsFolder::actualPath() const
{
    if (m_root.isEmpty())
        return {};
    QString path = m_root;
    for (const QString &folder : m_subPaths)
        path += QLatin1Char('/') + folder;
    return path;
}

// With an empty root this would give "/name" at the top of the file system, so the operations of
// this class test m_root before calling it.
QString PluginsFolder::pathOf(const QString &name) const
{
    return actualPath() + QLatin1Char('/') + name;
}

// Gives "Plugins/" at the root and "Plugins/A/lang/" two folders down.
QString PluginsFolder::title() const
{
    return (QStringList{QStringLiteral("Plugins")} + m_subPaths).join(QLatin1Char('/')) + QLatin1Char('/');
}

bool PluginsFolder::enter(const QString &name)
{
    // The order matters: the disk is asked only once the root and the name are known to form a
    // path inside the folder.
    if (m_root.isEmpty() || !namesAnEntry(name) || entries::kindOf(pathOf(name)) != entries::Kind::Folder)
        return false;
    m_subPaths.append(name);
    return true;
}

// Does nothing at the root, so the position never rises above m_root.
void PluginsFolder::leave()
{
    if (!m_subPaths.isEmpty())
        m_subPaths.removeLast();
}

std::optional<QString> PluginsFolder::acceptedName(const QString &typed) const
{
    // Filtering has to come before the ending is tested, or "a.ph/p" would pass and then turn into
    // "a.php".
    const QString name = pluginNames::filtered(typed);
    if (pluginNames::isForbidden(name))
        return std::nullopt;
    return name;
}

bool PluginsFolder::isTaken(const QString &name) const
{
    // An empty name, "." and ".." name the folder itself or its parent: always there.
    return !namesAnEntry(name) || entries::exists(pathOf(name));
}

template<class Operation>
PluginsFolder::Result PluginsFolder::create(const QString &typed, Operation make)
{
    const std::optional<QString> name = acceptedName(typed);
    // An empty name is refused before isTaken, which would report it as taken. A typed ".." is not
    // empty, so it does come back as NameTaken.
    if (!name || name->isEmpty() || m_root.isEmpty())
        return {Outcome::Refused, name.value_or(QString())};
    if (isTaken(*name))
        return {Outcome::NameTaken, *name};
    make(pathOf(*name));
    return {Outcome::Done, *name};
}

template<class Operation>
PluginsFolder::Result PluginsFolder::transfer(const QString &entry, const QString &typed, Operation move)
{
    const std::optional<QString> name = acceptedName(typed);
    // The unchanged name has to be caught before isTaken, because the entry itself stands at that
    // name. An empty typed name is not refused here as it is in create, and ends as NameTaken.
    if (!name || *name == entry || m_root.isEmpty() || !namesAnEntry(entry))
        return {Outcome::Refused, name.value_or(QString())};
    if (isTaken(*name))
        return {Outcome::NameTaken, *name};
    move(pathOf(entry), pathOf(*name));
    return {Outcome::Done, *name};
}

PluginsFolder::Result PluginsFolder::createFile(const QString &typed)
{
    return create(typed, [](const QString &path) { entries::createEmptyFile(path); });
}

PluginsFolder::Result PluginsFolder::createFolder(const QString &typed)
{
    return create(typed, [](const QString &path) { entries::createFolder(path); });
}

PluginsFolder::Result PluginsFolder::rename(const QString &entry, const QString &typed)
{
    return transfer(entry, typed, [](const QString &from, const QString &to) { entries::rename(from, to); });
}

PluginsFolder::Result PluginsFolder::copy(const QString &entry, const QString &typed)
{
    return transfer(entry, typed, [](const QString &from, const QString &to) { entries::copy(from, to); });
}

void PluginsFolder::remove(const QString &entry)
{
    // Without the name test, an empty name or ".." would aim the removal at the folder shown or at
    // its parent.
    if (!m_root.isEmpty() && namesAnEntry(entry))
        entries::remove(pathOf(entry));
}

} // namespace vq::config
