<?php
declare(strict_types=1);

namespace VarnoquillSample;

// The host's script messages on the command port, shown as chat lines: to one player by
// nickname, or to every player holding a permission. Each is also written to the console.
final class ScriptMessages
{
    private const SECOND_STYLE = "\e[33m";
    private const ERROR_STYLE = "\e[31m";

    public function __construct(private GameServer $game, private PermissionGroups $permissions)
    {
    }

    /**
     * Shows one message; false for a kind that is no script message.
     * @param list<string> $fields the message split at "|", the kind first
     */
    public function show(array $fields): bool
    {
        $field = fn (int $i) => $fields[$i] ?? '';
        switch ($fields[0]) {
            case '+sendMessageP':
                $this->tell($field(1), $field(2));
                return true;
            case '+sendMessagePY':
                $this->tell($field(1), self::SECOND_STYLE . $field(2));
                return true;
            case '+sendErrorP':
                $this->tell($field(1), self::ERROR_STYLE . $field(2), 'ERROR');
                return true;
            case '+sendMessageUserWithPerm':
                $this->tellHolders($field(1), $field(2));
                return true;
            case '+vlresponse':
                $this->tell($field(1), "Voice Chat on: [{$field(2)}], requested: [{$field(3)}], "
                                       . "off: [{$field(4)}]");
                return true;
        }
        return false;
    }

    private function tell(string $nickname, string $text, string $level = 'INFO'): void
    {
        Console::log("To $nickname: $text", $level);
        $this->game->tell($nickname, $text);
    }

    private function tellHolders(string $permission, string $text): void
    {
        Console::log("To holders of $permission: $text");
        $nicknames = array_unique(array_column($this->game->players(), 'nickname'));
        foreach ($nicknames as $nickname) {
            if ($this->permissions->allows($nickname, $permission)) {
                $this->game->tell($nickname, $text);
            }
        }
    }
}
