<?php
declare(strict_types=1);

namespace VarnoquillSample;

// A UDP port bound without address sharing, so that a second program on the same port fails
// at once instead of silently taking datagrams away.
final class UdpPort
{
    private \Socket $socket;

    public function __construct(string $address, int $port, string $purpose)
    {
        $socket = socket_create(AF_INET, SOCK_DGRAM, SOL_UDP);
        if ($socket === false || !@socket_bind($socket, $address, $port)) {
            $reason = socket_strerror($socket === false ? socket_last_error()
                                                        : socket_last_error($socket));
            throw new \RuntimeException("Cannot bind the $purpose $port: $reason");
        }
        $this->socket = $socket;
    }

    public function socket(): \Socket
    {
        return $this->socket;
    }

    /** @return array{0:string,1:string,2:int}|null datagram, sender host and sender port */
    public function receive(): ?array
    {
        $datagram = '';
        $host = '';
        $port = 0;
        if (@socket_recvfrom($this->socket, $datagram, 65535, 0, $host, $port) === false) {
            return null;
        }
        return [$datagram, $host, $port];
    }

    public function send(string $datagram, string $host, int $port): void
    {
        @socket_sendto($this->socket, $datagram, strlen($datagram), 0, $host, $port);
    }

    public function close(): void
    {
        socket_close($this->socket);
    }

    /**
     * Waits until one of the ports has a datagram; answers the ready ones.
     * @param list<UdpPort> $ports
     * @return list<UdpPort>
     */
    public static function waitForDatagrams(array $ports, float $seconds): array
    {
        $read = array_map(fn (UdpPort $p) => $p->socket, $ports);
        $write = $except = null;
        $whole = (int) $seconds;
        $micros = (int) (($seconds - $whole) * 1e6);
        if (@socket_select($read, $write, $except, $whole, $micros) < 1) {
            return [];
        }
        $isReady = fn (UdpPort $p) => in_array($p->socket, $read, true);
        return array_values(array_filter($ports, $isReady));
    }
}
