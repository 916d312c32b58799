// Names typed for a new world and into a created world's rename and clone prompts, through their
// filters: a kept name makes one created world's folder, and reads back from the folder's name.
#include "config/WorldChoice.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/Alert.h"
#include "worlds/CreatedWorldMenu.h"
#include "worlds/WorldFolders.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace vq::worlds;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    vq::platform::TextChange change;
    change.position = input.ConsumeIntegral<int>();
    change.removedLength = input.ConsumeIntegral<int>();
    const std::string current = input.ConsumeRandomLengthString(64);
    change.current = QString::fromUtf8(current.data(), qsizetype(current.size()));
    const std::string typed = input.ConsumeRemainingBytesAsString();
    change.replacement = QString::fromUtf8(typed.data(), qsizetype(typed.size()));

    if (CreatedWorldMenu::isAllowedNameEdit(change))
        change.current.replace(change.position, change.removedLength, change.replacement);

    const QString name = vq::config::filteredWorldName(change.replacement);
    if (name.isEmpty())
        return 0;
    const QString folder = worldFolders::worldFolderName(name, QStringLiteral("Flat"));
    vq::fuzz::require(worldFolders::isPlainEntryName(folder), "a kept name makes one folder name");
    vq::fuzz::require(worldFolders::createdWorldPath(QStringLiteral("/documents"), folder).has_value(),
                      "a kept name makes a created world's path");
    vq::fuzz::require(worldFolders::worldName(folder) == name && worldFolders::worldType(folder) == QStringLiteral("Flat"),
                      "the folder's name reads back as the world's name and type");
    return 0;
}
