/*
 * Loads the recorded output, a JSON array of strings, from the path compiled in as
 * VQ_SAMPLE_OUTPUT and keeps its console text in recorded order.
 */
#include "bench/console/SampleOutput.h"

#include "host/StatusTitleLine.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace vq::bench {

QStringList sampleConsoleChunks()
{
    QFile recording(QStringLiteral(VQ_SAMPLE_OUTPUT));
    if (!recording.open(QIODevice::ReadOnly))
        return {};
    QStringList chunks;
    // Content that is not a JSON array gives an empty list too.
    for (const QJsonValue &value : QJsonDocument::fromJson(recording.readAll()).array()) {
        const QString chunk = value.toString();
        if (!host::StatusTitleLine::parse(chunk) && !chunk.startsWith(u'+'))
            chunks << chunk;
    }
    return chunks;
}

} // namespace vq::bench
