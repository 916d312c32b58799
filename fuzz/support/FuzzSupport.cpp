/*
 * Gives the fuzz targets what they share: a Qt application object, the input as bytes or text, a
 * folder listing and a check that aborts. Both ensure functions look at the one application
 * instance, so whichever runs first decides its kind and later calls change nothing.
 */
#include "fuzz/support/FuzzSupport.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vq::fuzz {
namespace {

// Qt keeps referring to the count and the array after construction, so they live as long as the
// program.
int argumentCount = 1;
char programName[] = "varnoquill-fuzz";
char *arguments[] = {programName, nullptr};

} // namespace

void ensureCoreApplication()
{
    if (!QCoreApplication::instance())
        static const auto app = std::make_unique<QCoreApplication>(argumentCount, arguments);
}

void ensureGuiApplication()
{
    if (!QCoreApplication::instance()) {
        // Qt picks the platform while the application object is constructed, so this has to be set
        // before.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static const auto app = std::make_unique<QGuiApplication>(argumentCount, arguments);
    }
}

QByteArray bytesOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

QString textOf(const std::uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

void require(bool holds, const char *property)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: property broken: %s\n", property);
    std::abort();
}

QList<QFileInfo> entriesBelow(const QString &folder)
{
    QList<QFileInfo> entries;
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        entries.append(walk.nextFileInfo());
    return entries;
}

} // namespace vq::fuzz
