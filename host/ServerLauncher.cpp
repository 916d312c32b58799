#include "host/ServerLauncher.h"

#include "host/EmbeddedRuntime.h"
#include "host/FileDigest.h"
#include "host/HostedProgramContract.h"
#include "host/OutputPieces.h"
#include "host/RunFiles.h"
#include "platform/CipherJob.h"
#include "platform/MainThread.h"
#include "store/EncryptedData.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureSynchronizer>
#include <QPointer>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace vq::host {

namespace {

constexpr char evalName[] = "veskvq";

// The decrypted UTF-8 text of an encrypted core file; no value when the file is missing, does
// not decrypt or decrypts to nothing.
std::optional<QString> decryptedCoreText(const QString &documentsPath, const QString &password,
                                         const char *name)
{
    QFile file(RunFiles::documentsFile(documentsPath, name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const store::DecryptResult plain = store::EncryptedData::decrypt(file.readAll(), password);
    if (!plain.ok() || plain.plaintext.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(plain.plaintext);
}

// Decrypts an encrypted core file on the thread pool.
QFuture<std::optional<QString>> startDecryption(const ServerRunRequest &request, const char *name)
{
    return platform::runCipherJob(
        [documentsPath = request.documentsPath, password = request.dataFilePassword, name] {
            return decryptedCoreText(documentsPath, password, name);
        });
}

// Paths of the main script as the runtime reports them, archive paths first, so that a path
// inside the archive shows as its inner path alone.
QStringList mainScriptPaths(const QString &mainScriptPath)
{
    QStringList paths;
    const QString canonical = QFileInfo(mainScriptPath).canonicalFilePath();
    for (const QString &path : {canonical, mainScriptPath}) {
        if (!path.isEmpty() && !paths.contains(QStringLiteral("phar://") + path))
            paths << QStringLiteral("phar://") + path << path;
    }
    return paths;
}

} // namespace

ServerLauncher::ServerLauncher(QObject *parent) : QObject(parent) {}

ServerLauncher::~ServerLauncher()
{
    // The runtime must be shut down before the process takes its memory away: a run still going
    // (the app is quitting) is stopped and waited for, released first from waiting for room for
    // its output. Its remaining posts find no launcher.
    if (m_worker.joinable()) {
        m_output.close();
        m_stop.request();
        m_worker.join();
    }
}

bool ServerLauncher::isRunning() const
{
    return m_running;
}

bool ServerLauncher::start(ServerRunRequest request)
{
    if (m_running)
        return false;
    m_running = true;
    const QPointer<ServerLauncher> launcher(this);
    const auto post = [launcher](auto work) {
        platform::postToMain([launcher, work] {
            if (launcher)
                work(*launcher);
        });
    };

    // One post per piece queued, each taking the first waiting piece: pieces arrive in order,
    // and all of them before the end of the run.
    m_worker = std::thread([request = std::move(request), post, stop = &m_stop,
                            queue = &m_output] {
        const RunEnd end = runEmbeddedServer(request, *stop, [&post, queue](const QString &piece) {
            if (queue->push(piece) == OutputQueue::Pushed::AsNewPiece)
                post([](ServerLauncher &self) { self.deliverOutputPiece(); });
        });
        post([end](ServerLauncher &self) { self.finishRun(end); });
    });
    return true;
}

ServerLauncher::RunEnd
ServerLauncher::runEmbeddedServer(const ServerRunRequest &request,
                                  const RuntimeStopRequest &stop,
                                  const std::function<void(const QString &)> &output)
{
    const QString settingsCopy = RunFiles::copyFreshSettingsFile(request.documentsPath);
    const QString mainScript =
        RunFiles::documentsFile(request.documentsPath, contract::programArchiveFile);
    if (!verifySSH(settingsCopy, request.expectedSettingsDigest)
        || !verifySSH(mainScript, request.expectedProgramDigest))
        return RunEnd::CoreDamaged;

    // The key derivations of the two encrypted files take most of the start and need nothing of
    // each other nor of the runtime's start: they go on the thread pool meanwhile.
    const QFuture<std::optional<QString>> launchValue =
        startDecryption(request, contract::launchValueFile);
    const QFuture<std::optional<QString>> startCode =
        startDecryption(request, contract::startCodeFile);
    QFutureSynchronizer<std::optional<QString>> decryptionsDone;
    decryptionsDone.addFuture(launchValue);
    decryptionsDone.addFuture(startCode);

    const QStringList hiddenPaths = mainScriptPaths(mainScript);
    RuntimeRun run;
    run.iniPath = RunFiles::writePhpIni(request.documentsPath);
    run.codeBeforeScript = [&request, &launchValue,
                            &startCode]() -> std::optional<QList<QByteArray>> {
        ServerLaunchGlobals globals = request.globals;
        globals.pp = launchValue.result();
        globals.timeZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
        const std::optional<QString> startCodeText = startCode.result();
        if (!globals.pp || !startCodeText)
            return std::nullopt;
        return QList<QByteArray>{globals.toPhp().toUtf8(), startCodeText->toUtf8()};
    };
    run.evalName = evalName;
    run.mainScriptPath = mainScript;
    run.stop = &stop;
    run.output = [&output, &hiddenPaths](const QString &chunk) {
        QString text = chunk;
        for (const QString &path : hiddenPaths)
            text.remove(path);
        for (const QString &piece : boundedOutputPieces(text))
            output(piece);
    };
    switch (EmbeddedRuntime::run(run)) {
    case RuntimeOutcome::Returned:
        return RunEnd::ProgramReturned;
    case RuntimeOutcome::NoCode:
        return RunEnd::CoreDamaged;
    default:
        return RunEnd::ProgramFailed;
    }
}

void ServerLauncher::deliverOutputPiece()
{
    if (const std::optional<QString> piece = m_output.take())
        emit serverOutput(*piece);
}

void ServerLauncher::finishRun(RunEnd end)
{
    m_worker.join();
    m_running = false;
    if (end == RunEnd::CoreDamaged)
        emit coreDamaged();
    else
        emit serverDidExit(end == RunEnd::ProgramReturned);
}

} // namespace vq::host
