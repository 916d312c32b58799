#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace vq::host {

// Asks a run's program to end from any thread: it ends at its next statement as an exit would
// end it, or does not start when asked before. A program waiting in one long call of the
// system ends once that call returns.
class RuntimeStopRequest
{
public:
    void request();
    bool requested() const { return m_requested.load(); }

private:
    std::atomic<bool> m_requested = false;
};

// Everything one life of the embedded PHP runtime needs, as plain values: the runtime thread
// reads nothing else.
struct RuntimeRun
{
    // Absolute path of the ini file handed to the runtime as its ini path override.
    QString iniPath;
    // Answers the code texts evaluated in order before the main script, each under evalName.
    // Asked once the runtime has started, so that the texts may be prepared meanwhile; no
    // answer ends the run before any code runs. None set: no code before the script.
    std::function<std::optional<QList<QByteArray>>()> codeBeforeScript;
    QByteArray evalName;
    // Absolute path of the main script; running it returns when the program ends.
    QString mainScriptPath;
    // Receives every write of the program as one text, on the runtime's thread.
    std::function<void(const QString &chunk)> output;
    // Optional; must outlive the run.
    const RuntimeStopRequest *stop = nullptr;
};

enum class RuntimeOutcome {
    Returned,     // the main script ran to its end
    ScriptFailed, // exit, a stop request, a fatal error or an uncaught exception ended it
    StartFailed,  // the main script could not be opened or the runtime did not start
    NoCode,       // the code before the script had no answer; nothing ran
    Busy,         // another runtime is alive in this process; nothing was started
};

// The bridge to the PHP embed library. The library keeps its state in process globals and is
// not thread-safe, so at most one runtime lives at a time, started and shut down in full by
// run() on the calling thread. The runtime presents itself as "cli". Whatever the program prints,
// also to php://stdout, php://stderr and the STDOUT/STDERR constants, reaches the output
// callback. The process's signal handlers and character-type locale are as before after run().
class EmbeddedRuntime
{
public:
    static RuntimeOutcome run(const RuntimeRun &run);

    // One output write as text: UTF-8 when the bytes are valid UTF-8, else Latin-1, so that
    // every write gives a text and no byte is dropped.
    static QString decodeOutput(const char *bytes, size_t length);
};

} // namespace vq::host
