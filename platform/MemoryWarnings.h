#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace vq::platform {

// The app-wide low-memory warning every screen hears. Raised by the memory pressure monitor and
// by tests.
class MemoryWarnings : public QObject
{
    Q_OBJECT
public:
    static MemoryWarnings &instance();

    // May be called from any thread; the warning is delivered on the main thread.
    void raise();

signals:
    void warning();

private:
    using QObject::QObject;
};

// Watches the kernel's memory pressure (PSI) and raises a memory warning each time the share of
// time stalled on memory over the last ten seconds climbs past a threshold.
class MemoryPressureMonitor : public QObject
{
    Q_OBJECT
public:
    static constexpr double defaultThresholdPercent = 10.0;

    explicit MemoryPressureMonitor(QString pressureFile = QStringLiteral("/proc/pressure/memory"),
                                   QObject *parent = nullptr);

    void start(std::chrono::milliseconds interval = std::chrono::seconds(2));
    // Reads the file once; raises the warning when the pressure rose past the threshold.
    void check();

    // The "some avg10" figure of a PSI text, when the text has one.
    static std::optional<double> recentStallPercent(const QByteArray &pressureText);

private:
    QString m_pressureFile;
    QTimer m_timer;
    bool m_underPressure = false;
};

} // namespace vq::platform
