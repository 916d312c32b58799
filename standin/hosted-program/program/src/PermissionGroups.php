<?php
declare(strict_types=1);

namespace VarnoquillSample;

// The host's permission groups: group id to "name", "perms" and "options", each list written as
// lower-case names between blanks (" help  version "), and the group each player was given.
// A player without a group, or whose group is gone, has the default group.
final class PermissionGroups
{
    private array $groups = [];
    /** @var array<string,string> lower-cased nickname to group id */
    private array $players = [];

    public function __construct(string $json, private string $defaultGroup,
                                private Catalogue $catalogue)
    {
        $this->replace($json);
    }

    public function replace(string $json): bool
    {
        $decoded = json_decode($json, true);
        if (!is_array($decoded)) {
            return false;
        }
        $this->groups = $decoded;
        return true;
    }

    public function names(): array
    {
        return array_map(fn ($group) => (string) ($group['name'] ?? '?'), $this->groups);
    }

    // Gives the player the group of that name; false when no group is named so.
    public function assign(string $nickname, string $groupName): bool
    {
        foreach ($this->groups as $id => $group) {
            if (($group['name'] ?? null) === strtolower($groupName)) {
                $this->players[strtolower($nickname)] = (string) $id;
                return true;
            }
        }
        return false;
    }

    public function groupNameOf(string $nickname): string
    {
        return (string) ($this->groups[$this->groupIdOf($nickname)]['name'] ?? '?');
    }

    public function allows(string $nickname, string $command): bool
    {
        if ($this->catalogue->isForced($command)) {
            return true;
        }
        $perms = (string) ($this->groups[$this->groupIdOf($nickname)]['perms'] ?? '');
        return str_contains($perms, " $command ");
    }

    public function hasOption(string $nickname, string $option): bool
    {
        $options = (string) ($this->groups[$this->groupIdOf($nickname)]['options'] ?? '');
        return str_contains($options, " $option ");
    }

    private function groupIdOf(string $nickname): string
    {
        $id = $this->players[strtolower($nickname)] ?? $this->defaultGroup;
        return isset($this->groups[$id]) ? $id : $this->defaultGroup;
    }
}
