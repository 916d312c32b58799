/*
 * Gives tests a host for the state machine that does nothing but append one text line per call, so
 * a whole exchange, order included, is checked by comparing one list.
 */
#pragma once

#include "host/ServerStateMachine.h"

#include <QStringList>

namespace vq::test {

// Records what the state machine asks of the central controller, one line per call.
class RecordingStateHost : public vq::host::ServerStateHost
{
public:
    // Keeps the title and drops the second argument, so tests say nothing about it.
    void showAlert(const QString &title, const QString &) override { events << "alert " + title; }
    void showProgressAlert(const QString &title, int offset) override
    {
        events << QStringLiteral("progress %1 %2").arg(title).arg(offset);
    }
    void dismissProgressAlert() override { events << "dismiss progress"; }
    void serverStarting() override { events << "starting"; }
    void worldStart() override { events << "worldStart"; }
    void worldEnd() override { events << "worldEnd"; }
    void startServer() override { events << "start"; }
    void askToStopServer() override { events << "ask to stop"; }
    void sendStop() override { events << "sendStop"; }

    QStringList events;
};

} // namespace vq::test
