#pragma once

#include <QSet>
#include <QString>

#include <cstdint>
#include <utility>

namespace vq::online {

// The senders whose datagrams the relay socket takes: the relay server from any port, and
// each exact host and port that a hole-punch request named. Everyone else is dropped.
class RelaySenders
{
public:
    explicit RelaySenders(const QString &relayHost);

    void allowHolePunched(const QString &host, std::uint16_t port);
    bool accepts(const QString &host, std::uint16_t port) const;

private:
    QString m_relayHost;
    QSet<std::pair<QString, std::uint16_t>> m_holePunched;
};

} // namespace vq::online
