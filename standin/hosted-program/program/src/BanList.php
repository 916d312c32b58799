<?php
declare(strict_types=1);

namespace VarnoquillSample;

// "veskBans.cfg" in the documents folder: a JSON object from player id to
// "nickname|network|reason"; the host reads network "Internet" bans from it.
final class BanList
{
    /** @var array<string,string> */
    private array $bans = [];

    public function __construct(private string $path)
    {
        $text = @file_get_contents($path);
        $decoded = $text === false ? null : json_decode($text, true);
        if (is_array($decoded)) {
            $this->bans = array_filter($decoded, 'is_string');
        }
    }

    public function ban(string $playerId, string $nickname, string $reason): void
    {
        $this->bans[$playerId] = "$nickname|Internet|$reason";
        $this->save();
    }

    public function pardon(string $playerId): bool
    {
        if (!isset($this->bans[$playerId])) {
            return false;
        }
        unset($this->bans[$playerId]);
        $this->save();
        return true;
    }

    public function isBanned(string $playerId): bool
    {
        return isset($this->bans[$playerId]);
    }

    private function save(): void
    {
        $temporary = $this->path . '.tmp';
        file_put_contents($temporary, json_encode((object) $this->bans, JSON_UNESCAPED_SLASHES));
        rename($temporary, $this->path);
    }
}
