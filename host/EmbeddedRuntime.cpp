// The only source that includes PHP's headers: they redefine snprintf and friends.
#include "host/EmbeddedRuntime.h"

extern "C" {
#include <php_embed.h>
// after php_embed.h, which defines what it needs
#include <ext/standard/php_fopen_wrappers.h>
#include <zend_exceptions.h>
}

#include <QStringDecoder>

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <strings.h>

#ifdef __SANITIZE_ADDRESS__
#include <dlfcn.h>

// The runtime loads its shared extensions with RTLD_DEEPBIND, which AddressSanitizer refuses by
// ending the process. Sanitized builds load them without it, as the runtime's own sanitized
// builds do; this definition takes the place of the C library's for the whole program.
extern "C" void *dlopen(const char *file, int flags)
{
    using Open = void *(*)(const char *, int);
    static const auto sanitizerOpen = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
    return sanitizerOpen(file, flags & ~RTLD_DEEPBIND);
}
#endif

namespace vq::host {

namespace {

// The run whose program is alive; the runtime's hooks carry no user data.
const RuntimeRun *currentRun = nullptr;
std::atomic<bool> runtimeAlive = false;

size_t writeOutput(const char *bytes, size_t length)
{
    currentRun->output(EmbeddedRuntime::decodeOutput(bytes, length));
    return length;
}

bool stopRequested(const RuntimeStopRequest *stop)
{
    return stop && stop->requested();
}

// The runtime calls its interrupt function at the program's next statement once the
// interrupt flag is up; an extension may have installed one before.
void (*previousInterruptFunction)(zend_execute_data *) = nullptr;

void interruptProgram(zend_execute_data *executeData)
{
    if (previousInterruptFunction)
        previousInterruptFunction(executeData);
    if (!stopRequested(currentRun->stop))
        return;
    if (EG(exception))
        zend_atomic_bool_store_ex(&EG(vm_interrupt), true); // once this one is handled
    else
        zend_throw_unwind_exit(); // unwinds as exit does
}

// The runtime's own errors and log lines are not the program's output.
void ignoreError(int, const char *, ...) {}
void ignoreLogMessage(const char *, int) {}

// Claims the one runtime of the process for as long as it lives.
class RuntimeClaim
{
public:
    RuntimeClaim() : m_claimed(!runtimeAlive.exchange(true)) {}
    ~RuntimeClaim()
    {
        if (m_claimed)
            runtimeAlive = false;
    }
    RuntimeClaim(const RuntimeClaim &) = delete;
    RuntimeClaim &operator=(const RuntimeClaim &) = delete;

    bool claimed() const { return m_claimed; }

private:
    bool m_claimed;
};

// The runtime installs signal handlers and switches LC_CTYPE, and leaves both so after its
// shutdown; the rest of the process must not inherit them.
class ProcessStateGuard
{
public:
    ProcessStateGuard()
    {
        for (int signal = 1; signal < NSIG; ++signal)
            m_saved[signal].stored = sigaction(signal, nullptr, &m_saved[signal].action) == 0;
        if (const char *locale = std::setlocale(LC_CTYPE, nullptr))
            m_ctypeLocale = locale;
    }
    ~ProcessStateGuard()
    {
        for (int signal = 1; signal < NSIG; ++signal) {
            if (m_saved[signal].stored && signal != SIGKILL && signal != SIGSTOP)
                sigaction(signal, &m_saved[signal].action, nullptr);
        }
        std::setlocale(LC_CTYPE, m_ctypeLocale.constData());
    }
    ProcessStateGuard(const ProcessStateGuard &) = delete;
    ProcessStateGuard &operator=(const ProcessStateGuard &) = delete;

private:
    struct SavedHandler
    {
        struct sigaction action {};
        bool stored = false;
    };
    SavedHandler m_saved[NSIG];
    QByteArray m_ctypeLocale = "C";
};

// php://stdout and php://stderr (and php://fd/1, php://fd/2) write to the process's file
// descriptors in the embed library, bypassing the output hook. The runtime's "php" wrapper is
// replaced for the request by one that opens php://output for them, so those writes take the
// same way as echo; every other php:// stream is opened by the runtime's own wrapper.
php_stream_wrapper_ops outputStreamOps;
php_stream_wrapper outputStreamWrapper;

bool isProcessOutputStream(const char *url)
{
    static constexpr const char *names[] = {"stdout", "stderr", "fd/1", "fd/2"};
    static constexpr size_t schemeLength = 6; // "php://"
    if (strncasecmp(url, "php://", schemeLength) != 0)
        return false;
    for (const char *name : names) {
        if (strcasecmp(url + schemeLength, name) == 0)
            return true;
    }
    return false;
}

php_stream *openPhpStream(php_stream_wrapper *wrapper, const char *url, const char *mode,
                          int options, zend_string **openedPath,
                          php_stream_context *context STREAMS_DC)
{
    const char *target = isProcessOutputStream(url) ? "php://output" : url;
    return php_stream_php_wrapper.wops->stream_opener(wrapper, target, mode, options, openedPath,
                                                      context STREAMS_REL_CC);
}

bool routeProcessStreamsToOutput()
{
    outputStreamOps = *php_stream_php_wrapper.wops;
    outputStreamOps.stream_opener = openPhpStream;
    outputStreamWrapper = php_stream_php_wrapper;
    outputStreamWrapper.wops = &outputStreamOps;

    zend_string *protocol = zend_string_init("php", 3, false);
    php_unregister_url_stream_wrapper_volatile(protocol);
    const bool registered =
        php_register_url_stream_wrapper_volatile(protocol, &outputStreamWrapper) == SUCCESS;
    zend_string_release(protocol);
    return registered;
}

// The embed library has no STDOUT and STDERR constants; programs written for the command line
// use them.
constexpr char standardStreamConstants[] =
    "define('STDOUT', fopen('php://stdout', 'wb')); define('STDERR', fopen('php://stderr', 'wb'));";

bool evaluate(const char *code, size_t length, const char *name)
{
    return zend_eval_stringl_ex(code, length, nullptr, name, true) == SUCCESS;
}

// What runs inside the runtime's bailout frame, as plain C data: a bailout jumps over any
// destructor, so nothing with one may live in the frame.
struct PlainCode
{
    const char *text;
    size_t length;
};

struct PlainRun
{
    const PlainCode *codes;
    size_t codeCount;
    const char *evalName;
    zend_file_handle *mainScript;
    const RuntimeStopRequest *stop;
};

QList<PlainCode> plainCodes(const QList<QByteArray> &texts)
{
    QList<PlainCode> codes;
    for (const QByteArray &text : texts)
        codes.append({text.constData(), static_cast<size_t>(text.size())});
    return codes;
}

// Evaluates the code texts and runs the main script; stops at the first failing step and
// before any step once a stop is requested. Returns whether every step succeeded.
bool runInsideBailoutFrame(const PlainRun &run)
{
    volatile bool succeeded = false;
    zend_first_try {
        bool ok = routeProcessStreamsToOutput()
                  && evaluate(standardStreamConstants, sizeof standardStreamConstants - 1,
                              run.evalName);
        for (size_t i = 0; ok && i < run.codeCount; ++i)
            ok = !stopRequested(run.stop)
                 && evaluate(run.codes[i].text, run.codes[i].length, run.evalName);
        succeeded = ok && !stopRequested(run.stop) && php_execute_script(run.mainScript);
    }
    zend_end_try();
    return succeeded && EG(exit_status) == 0;
}

void installHooks(const QByteArray &iniPath)
{
    php_embed_module.name = const_cast<char *>("cli");
    php_embed_module.ub_write = writeOutput;
    php_embed_module.sapi_error = ignoreError;
    php_embed_module.log_message = ignoreLogMessage;
    php_embed_module.php_ini_path_override = const_cast<char *>(iniPath.constData());
}

} // namespace

RuntimeOutcome EmbeddedRuntime::run(const RuntimeRun &run)
{
    const RuntimeClaim claim;
    if (!claim.claimed())
        return RuntimeOutcome::Busy;

    const QByteArray iniPath = run.iniPath.toLocal8Bit();
    const QByteArray scriptPath = run.mainScriptPath.toLocal8Bit();
    FILE *scriptFile = std::fopen(scriptPath.constData(), "rb");
    if (!scriptFile)
        return RuntimeOutcome::StartFailed;

    const ProcessStateGuard processState;
    currentRun = &run;
    installHooks(iniPath);
    if (php_embed_init(0, nullptr) != SUCCESS) {
        std::fclose(scriptFile);
        currentRun = nullptr;
        return RuntimeOutcome::StartFailed;
    }
    EG(exit_status) = 0; // survives the previous runtime's shutdown
    // The start has lowered the interrupt flag: a stop asked for before is seen by the checks
    // between the steps, one asked for later raises the flag again.
    previousInterruptFunction = zend_interrupt_function;
    zend_interrupt_function = interruptProgram;

    zend_file_handle mainScript;
    zend_stream_init_fp(&mainScript, scriptFile, scriptPath.constData());
    mainScript.primary_script = true;
    const std::optional<QList<QByteArray>> codeTexts =
        run.codeBeforeScript ? run.codeBeforeScript() : QList<QByteArray>();
    bool succeeded = false;
    if (codeTexts) {
        const QList<PlainCode> codes = plainCodes(*codeTexts);
        succeeded = runInsideBailoutFrame({codes.constData(), static_cast<size_t>(codes.size()),
                                           run.evalName.constData(), &mainScript, run.stop});
    }
    zend_destroy_file_handle(&mainScript);

    php_embed_shutdown();
    zend_interrupt_function = previousInterruptFunction;
    php_embed_module.php_ini_path_override = nullptr;
    currentRun = nullptr;
    if (!codeTexts)
        return RuntimeOutcome::NoCode;
    return succeeded ? RuntimeOutcome::Returned : RuntimeOutcome::ScriptFailed;
}

void RuntimeStopRequest::request()
{
    m_requested = true;
    // The runtime's globals live as long as the process, whether a runtime runs or not.
    zend_atomic_bool_store(&EG(vm_interrupt), true);
}

QString EmbeddedRuntime::decodeOutput(const char *bytes, size_t length)
{
    const QByteArrayView chunk(bytes, static_cast<qsizetype>(length));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(chunk);
    if (utf8.hasError())
        return QString::fromLatin1(chunk);
    return text;
}

} // namespace vq::host
