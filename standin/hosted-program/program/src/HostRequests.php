<?php
declare(strict_types=1);

namespace VarnoquillSample;

// What the server's chat asks of the host: a player's voice chat and friend commands become
// internal commands ("+" lines) that the host carries out and answers with script messages.
final class HostRequests
{
    // The permission whose holders accept voice requests.
    private const ACCEPT_PERMISSION = 'va';
    // The option of a permission group that lets its players switch voice on without a request.
    private const VOICE_OPTION = 'voice';

    public function __construct(private GameServer $game, private PermissionGroups $permissions)
    {
    }

    /**
     * Handles one of the host's commands; false for any other.
     * @param array{id:string,nickname:string,session:string,owner?:bool,console?:bool} $player
     *        who typed it
     * @param callable(string, string=): void $reply
     */
    public function handle(array $player, string $name, string $rest, callable $reply): bool
    {
        if (!in_array($name, ['v', 'va', 'vd', 'vl', 'vv', 'fr', 'fa'], true)) {
            return false;
        }
        // A "|" would end a field early and let the rest pose as fields of its own; a line break
        // would end the command.
        if (preg_match('/[|\r\n]/', $rest) === 1) {
            $reply('A name or text cannot hold "|" or a line break.', 'WARNING');
            return true;
        }
        $rest = trim($rest);
        [$target, $reason] = array_pad(explode(' ', $rest, 2), 2, '');
        $id = $player['id'];
        $nickname = $player['nickname'];
        switch ($name) {
            case 'v':
                $this->switchVoice($player, strtoupper($rest), $reply);
                break;
            case 'va':
                $this->aboutPlayer($target, $reply, fn (array $other)
                    => Console::internalCommand('va', $nickname, $other['id'], $other['nickname']));
                break;
            case 'vd':
                // The console declines as the server admin, who has no nickname in the game.
                $decliner = ($player['console'] ?? false) ? '' : $nickname;
                $this->aboutPlayer($target, $reply, fn (array $other)
                    => Console::internalCommand('vd', $decliner, $other['id'], $other['nickname'],
                                                $reason));
                break;
            case 'vl':
                Console::internalCommand('vl', $nickname);
                break;
            case 'vv':
                Console::internalCommand('vv', $rest, $id, $nickname);
                break;
            case 'fr':
                $target === ''
                    ? $reply('Usage: /fr <player>', 'WARNING')
                    : Console::internalCommand('fr', $id, $player['session'], $nickname, $rest);
                break;
            case 'fa':
                $this->aboutPlayer($target, $reply, fn (array $other)
                    => Console::internalCommand('fa', $id, $player['session'], $nickname,
                                                $other['nickname'], $other['id']));
                break;
        }
        return true;
    }

    private function switchVoice(array $player, string $state, callable $reply): void
    {
        if ($state !== 'ON' && $state !== 'OFF') {
            $reply('Usage: /v <on|off>', 'WARNING');
            return;
        }
        $withoutRequest = ($player['owner'] ?? false)
            || $this->permissions->hasOption($player['nickname'], self::VOICE_OPTION);
        Console::internalCommand('v', $state, $player['id'], $player['nickname'],
                                 self::ACCEPT_PERMISSION, $withoutRequest ? 'YES' : 'NO');
    }

    // Runs `then` with the player online under that nickname; tells the caller when none is.
    private function aboutPlayer(string $nickname, callable $reply, callable $then): void
    {
        $other = $this->game->playerNamed($nickname);
        if ($other === null) {
            $reply($nickname === '' ? 'Name a player.' : "$nickname is not online.", 'WARNING');
            return;
        }
        $then($other);
    }
}
