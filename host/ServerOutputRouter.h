#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace vq::host {

class Chromule;
class ProcessLoad;
class RichText;
class ServerStateMachine;

// The console screen as output routing sees it while the screen is alive.
class ConsoleScreenUpdates
{
public:
    virtual ~ConsoleScreenUpdates() = default;
    virtual void updateConsole() = 0;
    virtual void updateHeader(const QString &header) = 0;
};

// What output routing needs from the central controller and the shared state.
class ServerOutputHost
{
public:
    virtual ~ServerOutputHost() = default;

    // A "+" line of the program: an internal command for the host (runInternalCommand:).
    virtual void runInternalCommand(const QString &chunk) = 0;
    // AppDelegate.refToConsole: null while the console screen is not alive.
    virtual ConsoleScreenUpdates *console() = 0;
    // The signed-in account's user id; empty when signed out.
    virtual QString signedInUserId() = 0;
    // An account API request sent without a completion (sendServerRequest:parameters:...).
    virtual void sendServerRequest(const QString &request,
                                   const QList<QPair<QString, QString>> &parameters) = 0;
};

// Routes each chunk of the program's output on the main thread: status title lines drive the
// status display and the console header, "+" lines go to the internal commands, everything
// else is colour-converted and appended to the console log.
class ServerOutputRouter
{
public:
    ServerOutputRouter(ServerOutputHost &host, ServerStateMachine &stateMachine,
                       ProcessLoad &processLoad, const Chromule &converter, RichText &consoleText);

    void handleServerOutput(const QString &chunk);

    // The player count last reported to the account server ("noPlayers").
    quint16 lastReportedPlayerCount() const { return m_lastReportedPlayerCount; }
    void resetLastReportedPlayerCount() { m_lastReportedPlayerCount = 0; }

private:
    ServerOutputHost &m_host;
    ServerStateMachine &m_stateMachine;
    ProcessLoad &m_processLoad;
    const Chromule &m_converter;
    RichText &m_consoleText;
    quint16 m_lastReportedPlayerCount = 0;
};

} // namespace vq::host
