#include "tests/vpn/TunnelRelay.h"

#include <QTcpSocket>

namespace vq::test {

// One relayed connection: what either side sends goes to the other, and either side's end ends
// the other, until the link is silenced.
class RelayLink : public QObject
{
public:
    RelayLink(QTcpSocket *client, quint16 servicePort, QObject *parent)
        : QObject(parent), m_client(client), m_service(new QTcpSocket(this))
    {
        client->setParent(this);
        connect(m_client, &QTcpSocket::readyRead, this, [this] { carry(*m_client, *m_service); });
        connect(m_service, &QTcpSocket::readyRead, this, [this] { carry(*m_service, *m_client); });
        for (QTcpSocket *side : {m_client, m_service})
            connect(side, &QTcpSocket::disconnected, this, &RelayLink::end);
        // What the client sent before the service answered is written once it is connected.
        connect(m_service, &QTcpSocket::connected, this, [this] { carry(*m_client, *m_service); });
        m_service->connectToHost(QHostAddress::LocalHost, servicePort);
    }

    void silence() { m_carrying = false; }

private:
    void carry(QTcpSocket &from, QTcpSocket &to)
    {
        if (m_carrying && to.state() == QAbstractSocket::ConnectedState)
            to.write(from.readAll());
    }

    void end()
    {
        if (!m_carrying)
            return;
        m_carrying = false;
        m_client->disconnectFromHost();
        m_service->disconnectFromHost();
        deleteLater();
    }

    QTcpSocket *m_client;  // owned as a child
    QTcpSocket *m_service; // owned as a child
    bool m_carrying = true;
};

TunnelRelay::TunnelRelay(quint16 servicePort, QObject *parent)
    : QObject(parent), m_servicePort(servicePort)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TunnelRelay::admit);
}

bool TunnelRelay::listen()
{
    if (!m_server.listen(QHostAddress::LocalHost, m_port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

quint16 TunnelRelay::port() const
{
    return m_port;
}

void TunnelRelay::closeListener()
{
    m_server.close();
}

void TunnelRelay::silenceEstablished()
{
    for (const QPointer<RelayLink> &link : std::as_const(m_links)) {
        if (link)
            link->silence();
    }
}

void TunnelRelay::silenceNewConnections()
{
    m_silenceNew = true;
}

void TunnelRelay::admit()
{
    m_links.removeAll(nullptr);
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        auto *link = new RelayLink(client, m_servicePort, this);
        if (m_silenceNew)
            link->silence();
        m_links << link;
    }
}

} // namespace vq::test
