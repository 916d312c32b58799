#pragma once

#include "host/EmbeddedRuntime.h"
#include "host/OutputQueue.h"
#include "host/ServerLaunchGlobals.h"

#include <QObject>
#include <QString>

#include <functional>
#include <thread>

namespace vq::host {

// Everything one server run needs, gathered on the main thread: the worker reads no shared state.
struct ServerRunRequest
{
    QString documentsPath;
    QString expectedSettingsDigest; // of "varnoquill.yml"
    QString expectedProgramDigest;  // of "1.bin"
    // Every launch value but the text of "4.bin" and the time zone, which the worker adds.
    ServerLaunchGlobals globals;
    QString dataFilePassword; // of the encrypted core files "3.bin" and "4.bin"
};

// Runs the hosted program: one worker thread per run checks the core files and owns the
// embedded runtime from start to shutdown; the encrypted core files are decrypted on the thread
// pool while the runtime starts. Signals arrive on the main thread, output chunks in the order
// the program wrote them and always before the end of their run. Output waits for the main
// thread in a bounded queue: a program that writes faster than the interface shows waits.
class ServerLauncher : public QObject
{
    Q_OBJECT
public:
    explicit ServerLauncher(QObject *parent = nullptr);
    // A run still going is stopped and waited for.
    ~ServerLauncher() override;

    // Starts a run; refused (false, nothing done) while the previous run has not ended.
    bool start(ServerRunRequest request);
    bool isRunning() const;

signals:
    void serverOutput(const QString &chunk);
    // A core file failed its digest or did not decrypt; no program code ran.
    void coreDamaged();
    // The runtime has shut down; programReturned is false after exit or a fatal error.
    void serverDidExit(bool programReturned);

private:
    enum class RunEnd { CoreDamaged, ProgramReturned, ProgramFailed };
    // One run on the worker thread: prepares the core files and runs the runtime; the output
    // callback gets every chunk with the main script's path taken out.
    static RunEnd runEmbeddedServer(const ServerRunRequest &request,
                                    const RuntimeStopRequest &stop,
                                    const std::function<void(const QString &)> &output);
    void deliverOutputPiece();
    void finishRun(RunEnd end);

    OutputQueue m_output;
    RuntimeStopRequest m_stop; // asked only when the launcher goes
    std::thread m_worker;
    bool m_running = false;
};

} // namespace vq::host
