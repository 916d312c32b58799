/*
 * Turns the kernel's memory stall figure into a warning signal for the whole app. A timer calls
 * check, which parses the pressure file and raises the shared warning object when the figure
 * crosses the threshold from below. The signal itself goes out from the main thread's event loop.
 */
#include "platform/MemoryWarnings.h"

#include "platform/MainThread.h"

#include <QFile>
#include <QRegularExpression>

namespace vq::platform {

MemoryWarnings &MemoryWarnings::instance()
{
    static MemoryWarnings warnings;
    return warnings;
}

void MemoryWarnings::raise()
{
    postToMain([this] { emit warning(); });
}

MemoryPressureMonitor::MemoryPressureMonitor(QString pressureFile, QObject *parent)
    : QObject(parent), m_pressureFile(std::move(pressureFile))
{
    connect(&m_timer, &QTimer::timeout, this, &MemoryPressureMonitor::check);
}

void MemoryPressureMonitor::start(std::chrono::milliseconds interval)
{
    // Kernels without PSI have no such file: then there is nothing to watch.
    if (!QFile::exists(m_pressureFile))
        return;
    m_timer.start(interval);
}

void MemoryPressureMonitor::check()
{
    // A sample that cannot be read or parsed leaves the remembered state as it was.
    QFile file(m_pressureFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const std::optional<double> stall = recentStallPercent(file.readAll());
    if (!stall)
        return;
    const bool underPressure = *stall >= defaultThresholdPercent;
    // Readings of 4, 12, 15, 8 and 11 raise two warnings, at 12 and at 11, because 8 rearms it.
    if (underPressure && !m_underPressure)
        MemoryWarnings::instance().raise();
    m_underPressure = underPressure;
}

std::optional<double> MemoryPressureMonitor::recentStallPercent(const QByteArray &pressureText)
{
    static const QRegularExpression someLine(
        QStringLiteral(R"(^some\s+avg10=([0-9]+(?:\.[0-9]+)?)\b)"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = someLine.match(QString::fromLatin1(pressureText));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

} // namespace vq::platform
