// The reply to a world download's challenge: its folder name becomes a folder under "tworlds".
#include "fuzz/support/FuzzSupport.h"
#include "worlds/WorldDownload.h"
#include "worlds/WorldFolders.h"
#include "worlds/WorldRating.h"

using namespace vq::worlds;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The bytes stand in for a server's reply; one that holds no challenge is an ordinary outcome
    // and ends the run without a check.
    const auto challenge = WorldChallenge::fromReply(vq::fuzz::textOf(data, size));
    if (!challenge)
        return 0;
    const QString documents = QStringLiteral("/documents");
    const auto world = DownloadedWorld::at(documents, challenge->folderName);
    vq::fuzz::require(world.has_value(), "a taken folder name is a downloaded world's");
    // Comparing with the exact concatenation also catches a folder name altered on its way into
    // the path.
    vq::fuzz::require(world->folderPath() == documents + QStringLiteral("/tworlds/") + challenge->folderName,
                      "the world's folder is one entry of the downloaded worlds");
    // Salt and number stay fixed; 32 digest bytes at two digits each give 64.
    const QString answer = worldChallengeAnswer(QStringLiteral("salt"), 7, challenge->challenge);
    vq::fuzz::require(answer.size() == 64, "the answer is one SHA-256 in hexadecimal");
    return 0;
}
