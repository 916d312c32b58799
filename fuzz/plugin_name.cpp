// Names typed into the plugins browser, through its filter, making, renaming, copying and
// removing entries of a plugins folder: nothing may happen outside it, and no PHP file appears.
#include "config/PluginsFolder.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/FileTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

using vq::config::PluginEntry;
using vq::config::PluginsFolder;

namespace {

// A plugins folder with a file and a folder in it, beside a file that must stay untouched.
struct Scratch
{
    // Declared first because root and beside are built from its path, and members are initialised
    // in this order.
    QTemporaryDir folder;
    QString root = folder.filePath(QStringLiteral("plugins"));
    QString beside = folder.filePath(QStringLiteral("beside.txt"));

    // Each input starts from the same tree, whatever the one before left behind: plugins with an
    // empty plugin.yml and an empty sub folder, and beside.txt holding "kept".
    void reset()
    {
        vq::platform::fileTree::remove(root);
        QDir(root).mkpath(QStringLiteral("sub"));
        QFile(root + QStringLiteral("/plugin.yml")).open(QIODevice::WriteOnly);
        QFile file(beside);
        vq::fuzz::require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("kept") == 4,
                          "the scratch folder can be written");
    }

    void check() const
    {
        // The walk covers the whole temporary folder, so an entry that ended up next to plugins is
        // found too. The plugins folder is itself among the entries and has to count as within
        // itself.
        for (const QFileInfo &entry : vq::fuzz::entriesBelow(folder.path())) {
            const QString path = QDir::cleanPath(entry.filePath());
            if (path == beside)
                continue;
            vq::fuzz::require(vq::platform::fileTree::isWithin(root, path), "every entry lies in the plugins folder");
            vq::fuzz::require(!vq::config::pluginNames::isForbidden(QFileInfo(path).fileName()),
                              "no PHP file or archive is made");
        }
        QFile file(beside);
        vq::fuzz::require(file.open(QIODevice::ReadOnly) && file.readAll() == "kept",
                          "the file beside the plugins folder stays as it was");
    }
};

QString typedName(FuzzedDataProvider &input)
{
    const std::string typed = input.ConsumeRandomLengthString(64);
    const QString name = QString::fromUtf8(typed.data(), qsizetype(typed.size()));
    const QString filtered = vq::config::pluginNames::filtered(name);
    vq::fuzz::require(!filtered.contains(u'/') && !filtered.contains(u'\\'), "a filtered name has no slash");
    // The name goes back unfiltered, so the folder operations have to cope with slashes and ".."
    // themselves; the filter is only checked here.
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    vq::fuzz::ensureCoreApplication();
    static Scratch scratch;
    scratch.reset();
    PluginsFolder plugins(scratch.root);
    FuzzedDataProvider input(data, size);
    for (int step = 0; step < 16 && input.remaining_bytes() > 0; ++step) {
        const QList<PluginEntry> listed = vq::config::listPluginsFolder(plugins.actualPath(), plugins.isAtRoot());
        // An existing entry is picked when there is one, so that rename, copy, remove and enter
        // have something to act on; in an empty folder they get a typed name.
        const QString entry = listed.isEmpty()
            ? typedName(input)
            : listed[input.ConsumeIntegralInRange<qsizetype>(0, listed.size() - 1)].name;
        // The range includes both ends: 0 to 5 pick the cases below and 6 falls to default.
        switch (input.ConsumeIntegralInRange(0, 6)) {
        case 0:
            plugins.createFile(typedName(input));
            break;
        case 1:
            plugins.createFolder(typedName(input));
            break;
        case 2:
            plugins.rename(entry, typedName(input));
            break;
        case 3:
            plugins.copy(entry, typedName(input));
            break;
        case 4:
            plugins.remove(entry);
            break;
        case 5:
            plugins.enter(entry);
            break;
        default:
            plugins.leave();
            break;
        }
        // Checked after each operation, so a breach is reported at the step that made it, before a
        // later one can hide it.
        scratch.check();
    }
    return 0;
}
