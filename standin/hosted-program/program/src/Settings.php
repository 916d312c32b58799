<?php
declare(strict_types=1);

namespace VarnoquillSample;

// The host's "server.properties" and the program's own "varnoquill.yml", both in the run folder.
final class Settings
{
    public const VERSION = '1.0';

    /** @var array<string,string> */
    private array $properties = [];
    /** @var array<string,string> */
    private array $own = [];

    public function __construct(string $folder)
    {
        $this->properties = self::readPairs($folder . '/server.properties', '=');
        $this->own = self::readPairs($folder . '/varnoquill.yml', ':');
    }

    public function property(string $key, string $default = ''): string
    {
        return $this->properties[$key] ?? $default;
    }

    public function own(string $key, string $default = ''): string
    {
        return $this->own[$key] ?? $default;
    }

    // Later lines win, as a second server-port line does over the first.
    private static function readPairs(string $path, string $separator): array
    {
        $pairs = [];
        $lines = @file($path, FILE_IGNORE_NEW_LINES) ?: [];
        foreach ($lines as $line) {
            if ($line === '' || $line[0] === '#' || !str_contains($line, $separator)) {
                continue;
            }
            [$key, $value] = explode($separator, $line, 2);
            $pairs[trim($key)] = trim($value);
        }
        return $pairs;
    }
}
