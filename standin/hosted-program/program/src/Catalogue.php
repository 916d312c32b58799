<?php
declare(strict_types=1);

namespace VarnoquillSample;

// The program's commands and options as the core information describes them to the host
// ("catalogue.json" beside the program): headings, entries with their descriptions, groups and
// the entries that every permission group holds.
final class Catalogue
{
    /** @var array<string,array<string,mixed>> lower-cased command name to entry */
    private array $commands = [];

    public function __construct(string $path)
    {
        $decoded = json_decode((string) @file_get_contents($path), true);
        foreach (($decoded['cmds'] ?? []) as $item) {
            if (is_array($item) && isset($item['cmd'])) {
                $this->commands[strtolower((string) $item['cmd'])] = $item;
            }
        }
    }

    public function has(string $command): bool
    {
        return isset($this->commands[$command]);
    }

    public function isForced(string $command): bool
    {
        return array_key_exists('force_enabled', $this->commands[$command] ?? []);
    }

    /** @return list<string> the lower-cased command names, in catalogue order */
    public function commandNames(): array
    {
        return array_keys($this->commands);
    }
}
