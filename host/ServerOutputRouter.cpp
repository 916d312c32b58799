/*
 * Sorts each output chunk into one of three routes, tried in a fixed order: status title line,
 * internal command, console text. The first two return early, so their chunks never reach the
 * console log. The host, state machine and console text are held by reference and must outlive the
 * router.
 */
#include "host/ServerOutputRouter.h"

#include "host/Chromule.h"
#include "host/ProcessLoad.h"
#include "host/ServerStateMachine.h"
#include "host/StatusTitleLine.h"

namespace vq::host {

ServerOutputRouter::ServerOutputRouter(ServerOutputHost &host, ServerStateMachine &stateMachine,
                                       ProcessLoad &processLoad, const Chromule &converter,
                                       RichText &consoleText)
    : m_host(host)
    , m_stateMachine(stateMachine)
    , m_processLoad(processLoad)
    , m_converter(converter)
    , m_consoleText(consoleText)
{}

void ServerOutputRouter::handleServerOutput(const QString &chunk)
{
    if (const std::optional<StatusTitleLine> line = StatusTitleLine::parse(chunk)) {
        const int load = int(m_processLoad.processCPULoad());
        // The empty text makes the load ring show its figure and leaves the state label blank.
        m_stateMachine.updateServerStatus(QString(), line->ticksPerSecond, load, line->players,
                                          line->maximumPlayers);
        if (ConsoleScreenUpdates *console = m_host.console()) {
            console->updateHeader(
                line->consoleHeader(residentMemoryText(m_processLoad.residentMemoryBytes())));
        }
        const QString userId = m_host.signedInUserId();
        // Only a changed count is sent: after a reset, counts of 0, 2, 2, 3 send 2 and then 3.
        // While signed out the remembered count stays as it is, so a difference is still reported
        // after sign-in.
        if (!userId.isEmpty() && line->players != m_lastReportedPlayerCount) {
            m_lastReportedPlayerCount = quint16(line->players);
            m_host.sendServerRequest(QStringLiteral("noPlayers"),
                                     {{QStringLiteral("playerId"), userId},
                                      {QStringLiteral("_noPlayers"),
                                       QString::number(m_lastReportedPlayerCount)}});
        }
        return;
    }
    if (chunk.startsWith(u'+')) {
        m_host.runInternalCommand(chunk);
        return;
    }
    // The text is kept even with no console screen alive; only the redraw depends on one.
    m_consoleText.append(m_converter.attributedStringWithANSIEscapedString(chunk));
    if (ConsoleScreenUpdates *console = m_host.console())
        console->updateConsole();
}

} // namespace vq::host
