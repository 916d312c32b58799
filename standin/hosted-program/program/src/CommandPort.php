<?php
declare(strict_types=1);

namespace VarnoquillSample;

// The command port: console commands and the host's "+" messages, one per datagram.
final class CommandPort
{
    public const PORT = 19000;

    /** @var resource */
    private $socket;

    public function __construct()
    {
        $socket = @stream_socket_server('udp://127.0.0.1:' . self::PORT, $errno, $error,
                                        STREAM_SERVER_BIND);
        if ($socket === false) {
            throw new \RuntimeException('Cannot bind the command port ' . self::PORT . ": $error");
        }
        $this->socket = $socket;
    }

    /** @return resource */
    public function socket()
    {
        return $this->socket;
    }

    public function receive(): ?string
    {
        $datagram = stream_socket_recvfrom($this->socket, 65535);
        return $datagram === false ? null : $datagram;
    }

    public function close(): void
    {
        fclose($this->socket);
    }
}
