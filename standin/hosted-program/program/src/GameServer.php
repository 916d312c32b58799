<?php
declare(strict_types=1);

namespace VarnoquillSample;

// The game port: answers the game's discovery pings, accepts connection starts and keeps one
// player per sending address. Not a game: enough for the host's relay to have someone to talk to.
final class GameServer
{
    private const MAGIC = "\x00\xff\xff\x00\xfe\xfe\xfe\xfe\xfd\xfd\xfd\xfd\x12\x34\x56\x78";
    private const UNCONNECTED_PING = "\x01";
    private const UNCONNECTED_PING_OPEN = "\x02";
    private const UNCONNECTED_PONG = "\x1c";
    private const OPEN_CONNECTION_REQUEST = "\x05";
    private const OPEN_CONNECTION_REPLY = "\x06";
    private const DISCONNECT = "\x15";
    // The sample's own text packet: a chat line or, beginning with "/", a command; the server
    // answers with the same kind of packet.
    private const TEXT = "\x09";
    private const SERVER_GUID = "\x00\x00\x00\x00\x56\x45\x53\x4b";

    private UdpPort $port;
    /**
     * Sender address to player: its relay id, nickname and session, and whether it is the owner,
     * whom the host's commands name by the account's user id (`id` then holds that id).
     * @var array<string,array{port:int,id:string,nickname:string,session:string,owner:bool}>
     */
    private array $players = [];
    /** @var callable(array{port:int,id:string,nickname:string,session:string,owner:bool}, string): void */
    private $commandHandler;

    // `commandHandler` gets each command a player sends, without its "/".
    public function __construct(int $port, private string $motd, private string $worldName,
                                private int $maxPlayers, callable $commandHandler)
    {
        $this->port = new UdpPort('0.0.0.0', $port, 'game port');
        $this->commandHandler = $commandHandler;
    }

    public function port(): UdpPort
    {
        return $this->port;
    }

    public function playerCount(): int
    {
        return count($this->players);
    }

    public function maxPlayers(): int
    {
        return $this->maxPlayers;
    }

    /** @return array<string,array{port:int,id:string,nickname:string,session:string,owner:bool}> */
    public function players(): array
    {
        return $this->players;
    }

    /** @return array{port:int,id:string,nickname:string,session:string,owner:bool}|null */
    public function playerNamed(string $nickname): ?array
    {
        foreach ($this->players as $player) {
            if ($nickname !== '' && strcasecmp($player['nickname'], $nickname) === 0) {
                return $player;
            }
        }
        return null;
    }

    public function receive(): void
    {
        $received = $this->port->receive();
        if ($received === null || $received[0] === '') {
            return;
        }
        [$datagram, $host, $port] = $received;
        $sender = "$host:$port";
        switch ($datagram[0]) {
            case self::UNCONNECTED_PING:
            case self::UNCONNECTED_PING_OPEN:
                $this->answerPing($datagram, $host, $port);
                break;
            case self::OPEN_CONNECTION_REQUEST:
                $this->acceptConnection($datagram, $host, $port);
                break;
            case self::DISCONNECT:
                $this->disconnect($sender);
                break;
            case self::TEXT:
                $this->receiveText(substr($datagram, 1), $sender);
                break;
        }
    }

    // Sends a text packet to the player of that nickname.
    public function tell(string $nickname, string $text): void
    {
        foreach ($this->players as $address => $player) {
            if (strcasecmp($player['nickname'], $nickname) === 0) {
                [$host, $port] = explode(':', $address);
                $this->port->send(self::TEXT . $text, $host, (int) $port);
            }
        }
    }

    // "+newSrvPlayer" and "+newAdminPlayer": who sends from that local port. The owner's
    // game client goes by the owner's account id.
    public function identify(int $port, string $playerId, string $nickname, string $session,
                             ?string $ownerId): void
    {
        $address = "127.0.0.1:$port";
        $this->players[$address] = ['port' => $port, 'id' => $ownerId ?? $playerId,
                                    'nickname' => $nickname, 'session' => $session,
                                    'owner' => $ownerId !== null];
        $who = $ownerId !== null ? 'Server owner' : 'Player';
        Console::log("$who $nickname ($playerId) joined from port $port");
    }

    // "+removePlayer": the host dropped the player of that local port.
    public function remove(int $port): void
    {
        foreach ($this->players as $address => $player) {
            if ($player['port'] === $port) {
                unset($this->players[$address]);
                Console::log("Player on port $port was removed by the host");
            }
        }
    }

    public function close(): void
    {
        $this->port->close();
    }

    private function answerPing(string $datagram, string $host, int $port): void
    {
        if (strlen($datagram) < 9) {
            return;
        }
        $time = substr($datagram, 1, 8);
        $status = implode(';', [
            'MCPE', $this->motd, '137', '1.2.0', (string) $this->playerCount(),
            (string) $this->maxPlayers, (string) hexdec(bin2hex(self::SERVER_GUID)),
            $this->worldName, 'Survival',
        ]);
        $pong = self::UNCONNECTED_PONG . $time . self::SERVER_GUID . self::MAGIC
            . pack('n', strlen($status)) . $status;
        $this->port->send($pong, $host, $port);
    }

    private function acceptConnection(string $datagram, string $host, int $port): void
    {
        if (strlen($datagram) < 18 || substr($datagram, 1, 16) !== self::MAGIC) {
            return;
        }
        $reply = self::OPEN_CONNECTION_REPLY . self::MAGIC . self::SERVER_GUID . "\x00"
            . pack('n', min(1492, strlen($datagram) + 28));
        $this->port->send($reply, $host, $port);
        $sender = "$host:$port";
        if (!isset($this->players[$sender])) {
            $this->players[$sender] = ['port' => $port, 'id' => '', 'nickname' => "guest$port",
                                       'session' => '', 'owner' => false];
            Console::log("Connection started from $sender");
        }
    }

    private function receiveText(string $text, string $sender): void
    {
        $player = $this->players[$sender] ?? null;
        if ($player === null) {
            return;
        }
        if (str_starts_with($text, '/')) {
            ($this->commandHandler)($player, substr($text, 1));
        } else {
            Console::log("<{$player['nickname']}> $text");
        }
    }

    private function disconnect(string $sender): void
    {
        $player = $this->players[$sender] ?? null;
        if ($player === null) {
            return;
        }
        unset($this->players[$sender]);
        Console::log("{$player['nickname']} left the game");
        Console::internalCommand('quit', $player['id'], $player['nickname']);
    }
}
