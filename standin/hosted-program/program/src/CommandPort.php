<?php
declare(strict_types=1);

namespace VarnoquillSample;

// The command port: console commands and the host's "+" messages, one per datagram.
final class CommandPort
{
    public const PORT = 19000;

    private UdpPort $port;

    public function __construct()
    {
        $this->port = new UdpPort('127.0.0.1', self::PORT, 'command port');
    }

    public function port(): UdpPort
    {
        return $this->port;
    }

    public function receive(): ?string
    {
        return $this->port->receive()[0] ?? null;
    }

    public function close(): void
    {
        $this->port->close();
    }
}
