/*
 * Gives out the folder path that the build fixed through a macro.
 */
#include "standin/world-catalogue/BuiltSampleWorlds.h"

namespace vq::standin {

QString builtSampleWorldsFolder()
{
    return QStringLiteral(VQ_SAMPLE_WORLDS_FOLDER);
}

} // namespace vq::standin
