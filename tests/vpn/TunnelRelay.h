#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

namespace vq::test {

class RelayLink;

// A TCP relay on loopback in front of a service, for outages the tests stage: its listening
// socket can close while the connections it carries stay, and a connection can go silent
// without being closed, as one does when the network under it goes away.
class TunnelRelay : public QObject
{
public:
    explicit TunnelRelay(quint16 servicePort, QObject *parent = nullptr);

    // Listens on loopback: on a free port the first time, on the same port after closeListener.
    bool listen();
    quint16 port() const;
    // New connections are refused; established ones carry on.
    void closeListener();
    // Established connections stay open but carry nothing more, in either direction.
    void silenceEstablished();
    // Connections taken from now on carry nothing.
    void silenceNewConnections();

private:
    void admit();

    quint16 m_servicePort;
    quint16 m_port = 0;
    QTcpServer m_server;
    bool m_silenceNew = false;
    QList<QPointer<RelayLink>> m_links;
};

} // namespace vq::test
