<?php
declare(strict_types=1);

namespace VarnoquillSample;

// The host's permission groups: group id to "name", "perms" and "options", each list written as
// lower-case names between blanks (" help  version ").
final class PermissionGroups
{
    private array $groups = [];

    public function __construct(string $json, private string $defaultGroup)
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

    public function defaultAllows(string $command): bool
    {
        $perms = (string) ($this->groups[$this->defaultGroup]['perms'] ?? '');
        return str_contains($perms, ' ' . strtolower($command) . ' ');
    }
}
