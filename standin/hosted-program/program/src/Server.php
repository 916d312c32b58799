<?php
declare(strict_types=1);

namespace VarnoquillSample;

// The server's life: start-up from the launch values and settings, then one loop serving the
// two ports and printing a status line every second, until "stop".
final class Server
{
    private const TICK_SECONDS = 0.05;
    private const STATUS_INTERVAL_SECONDS = 1.0;
    private Settings $settings;
    private Catalogue $catalogue;
    private BanList $bans;
    private PermissionGroups $permissions;
    private GameServer $game;
    private CommandPort $commands;
    private HostRequests $hostRequests;
    private ScriptMessages $scriptMessages;
    private WorldGenerator $world;
    private bool $running = true;

    public function run(): void
    {
        if (!$this->start()) {
            return;
        }
        $nextStatus = 0.0;
        $ticks = 0;
        $windowStart = microtime(true);
        $windowCpuStart = self::cpuSeconds();
        while ($this->running) {
            $this->serveReadySockets($this->world->done() ? self::TICK_SECONDS : 0.0);
            if ($this->world->work(self::TICK_SECONDS)) {
                Console::log('Done! The server is running. Type "help" for help.');
            }
            ++$ticks;
            $now = microtime(true);
            if ($now >= $nextStatus) {
                $elapsed = max(0.001, $now - $windowStart);
                $cpu = self::cpuSeconds();
                Console::statusTitle($this->game->playerCount(), $this->game->maxPlayers(),
                                     min(20.0, $ticks / $elapsed),
                                     min(100.0, 100.0 * ($cpu - $windowCpuStart) / $elapsed));
                $nextStatus = $now + self::STATUS_INTERVAL_SECONDS;
                $ticks = 0;
                $windowStart = $now;
                $windowCpuStart = $cpu;
            }
        }
        $this->game->close();
        $this->commands->close();
        Console::log('Server stopped');
    }

    private static function cpuSeconds(): float
    {
        $usage = getrusage();
        return $usage['ru_utime.tv_sec'] + $usage['ru_utime.tv_usec'] / 1e6
            + $usage['ru_stime.tv_sec'] + $usage['ru_stime.tv_usec'] / 1e6;
    }

    private function start(): bool
    {
        Console::log('Starting Varnoquill sample server ' . Settings::VERSION
                     . ' from ' . __FILE__);
        if (($GLOBALS['vesk_start_code_ready'] ?? false) !== true) {
            Console::log('The start code did not run; the core files do not belong together',
                         'ERROR');
            return false;
        }
        $this->settings = new Settings($GLOBALS['vesk_run_dir'] ?? getcwd());
        ExamplePlugin::installInto($GLOBALS['vesk_config'] ?? '(null)');
        $this->bans = new BanList(($GLOBALS['vesk_dir'] ?? '.') . '/veskBans.cfg');
        $this->catalogue = new Catalogue(dirname(__DIR__) . '/catalogue.json');
        $this->permissions = new PermissionGroups($GLOBALS['vesk_permissionGroups'] ?? '{}',
                                                  $GLOBALS['vesk_default_permission_group'] ?? '0',
                                                  $this->catalogue);
        $worldName = $this->settings->property('level-name', 'world');
        try {
            $this->commands = new CommandPort();
            $this->game = new GameServer((int) $this->settings->property('server-port', '19131'),
                                         $this->settings->property('motd', 'Varnoquill'),
                                         $worldName,
                                         (int) $this->settings->property('max-players', '20'),
                                         fn (array $player, string $command)
                                             => $this->handlePlayerCommand($player, $command));
        } catch (\RuntimeException $failure) {
            Console::log($failure->getMessage(), 'ERROR');
            return false;
        }
        $this->hostRequests = new HostRequests($this->game, $this->permissions);
        $this->scriptMessages = new ScriptMessages($this->game, $this->permissions);
        Console::log('Owner: ' . ($GLOBALS['vesk_serverNick'] ?? '?') . ', permission groups: '
                     . implode(', ', $this->permissions->names()));
        Console::log('Game port ' . $this->settings->property('server-port', '19131')
                     . ', command port ' . CommandPort::PORT);
        Console::internalCommand('lname', $worldName);
        $seconds = (float) $this->settings->own('world-generation-seconds', '3');
        $this->world = new WorldGenerator('worlds/' . $worldName, $seconds);
        if ($this->world->done()) {
            Console::log('Done! The server is running. Type "help" for help.');
        }
        return true;
    }

    private function serveReadySockets(float $waitSeconds): void
    {
        $ready = UdpPort::waitForDatagrams([$this->commands->port(), $this->game->port()],
                                           $waitSeconds);
        foreach ($ready as $port) {
            if ($port === $this->game->port()) {
                $this->game->receive();
            } elseif (($message = $this->commands->receive()) !== null) {
                $this->handle($message);
            }
        }
    }

    private function handle(string $message): void
    {
        if (str_starts_with($message, '+')) {
            $this->handleHostMessage(explode('|', $message));
            return;
        }
        $command = trim($message);
        Console::log("Command: $command");
        $this->execute($this->owner(), $command, fn (string $command) => true,
                   fn (string $line, string $level = 'INFO') => Console::log($line, $level));
    }

    // The console is the owner's, named as the host knows the owner.
    private function owner(): array
    {
        return ['id' => (string) ($GLOBALS['vesk_serverPid'] ?? ''),
                'nickname' => (string) ($GLOBALS['vesk_serverNick'] ?? ''),
                'session' => (string) ($GLOBALS['vesk_serverSes'] ?? ''), 'owner' => true,
                'console' => true];
    }

    // A command a player sent: run only when the player's permission group allows it.
    private function handlePlayerCommand(array $player, string $command): void
    {
        $nickname = $player['nickname'];
        $command = trim($command);
        $name = strtolower(explode(' ', $command, 2)[0]);
        if ($this->catalogue->has($name) && !$this->permissions->allows($nickname, $name)) {
            Console::log("$nickname was refused /$name: not allowed in permission group "
                         . $this->permissions->groupNameOf($nickname), 'WARNING');
            $this->game->tell($nickname, "You do not have permission to use /$name.");
            return;
        }
        Console::log("$nickname issued server command: /$command");
        $allows = fn (string $name) => $this->permissions->allows($nickname, $name);
        $this->execute($player, $command, $allows,
                   function (string $line, string $level = 'INFO') use ($nickname): void {
                       Console::log("To $nickname: $line", $level);
                       $this->game->tell($nickname, $line);
                   });
    }

    /**
     * @param array{id:string,nickname:string,session:string,owner?:bool} $player the caller
     * @param callable(string): bool $allows whether the caller may use a command
     * @param callable(string, string=): void $reply the caller's answer, with its log level
     */
    private function execute(array $player, string $command, callable $allows,
                             callable $reply): void
    {
        [$name, $rest] = array_pad(explode(' ', $command, 2), 2, '');
        $name = strtolower($name);
        if ($this->hostRequests->handle($player, $name, $rest, $reply)) {
            return;
        }
        switch ($name) {
            case 'help':
                $reply("\e[1;32mCommands: "
                       . implode(', ', array_filter($this->catalogue->commandNames(), $allows)));
                break;
            case 'version':
                $reply('Varnoquill sample server ' . Settings::VERSION . ', core files '
                       . ($GLOBALS['vesk_version'] ?? '?'));
                break;
            case 'list':
                $names = array_map(fn ($p) => $p['nickname'], $this->game->players());
                $reply('Players (' . count($names) . '/' . $this->game->maxPlayers() . '): '
                       . implode(', ', $names));
                break;
            case 'say':
                Console::log("\e[35m[Server] $rest");
                break;
            case 'ban':
                [$playerId, $reason] = array_pad(explode(' ', $rest, 2), 2, '');
                $this->ban($playerId, $reason, $reply);
                break;
            case 'pardon':
                $reply($this->bans->pardon($rest) ? "Pardoned $rest" : "$rest is not banned");
                break;
            case 'sp':
                [$player, $group] = array_pad(explode(' ', $rest, 2), 2, '');
                $reply($this->permissions->assign($player, trim($group))
                       ? "$player now has the permission group " . strtolower(trim($group))
                       : "There is no permission group \"$group\"", 'NOTICE');
                break;
            case 'stop':
                Console::log('Stopping the server...');
                $this->running = false;
                break;
            default:
                $this->catalogue->has($name)
                    ? $reply("/$name is known, but the sample server does nothing with it.")
                    : $reply("Unknown command \"$name\". Type \"help\" for help.", 'WARNING');
        }
    }

    private function ban(string $playerId, string $reason, callable $reply): void
    {
        if ($playerId === '') {
            $reply('Usage: ban <player id> [reason]', 'WARNING');
            return;
        }
        $nickname = $playerId;
        foreach ($this->game->players() as $player) {
            if ($player['id'] === $playerId) {
                $nickname = $player['nickname'];
            }
        }
        $this->bans->ban($playerId, $nickname, $reason);
        $reply("Banned $nickname ($playerId)", 'NOTICE');
    }

    /**
     * @param list<string> $fields the message split at "|"; the last field is what follows the
     *                             closing "|"
     */
    private function handleHostMessage(array $fields): void
    {
        $kind = $fields[0];
        $field = fn (int $i) => $fields[$i] ?? '';
        Console::log("Host message $kind: " . implode(' | ', array_slice($fields, 1, -1)),
                     'NOTICE');
        switch ($kind) {
            case '+updatePermissions':
                if ($this->permissions->replace($field(1))) {
                    Console::log('Permission groups now: '
                                 . implode(', ', $this->permissions->names()));
                }
                break;
            case '+newSrvPlayer':
            case '+newAdminPlayer':
                if ($this->bans->isBanned($field(2))) {
                    Console::log("Banned player {$field(3)} was refused", 'WARNING');
                    break;
                }
                $this->game->identify((int) $field(1), $field(2), $field(3), $field(4),
                                      $kind === '+newAdminPlayer' ? $this->owner()['id'] : null);
                break;
            case '+removePlayer':
                $this->game->remove((int) $field(1));
                break;
            default:
                $this->scriptMessages->show($fields);
        }
    }
}
