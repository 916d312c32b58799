<?php
declare(strict_types=1);

namespace VarnoquillSample;

// Everything the program prints. Each message is one write: the host routes writes, not lines.
final class Console
{
    private const RESET = "\e[0m";
    private const LEVEL_COLOURS = [
        'INFO' => "\e[37m",
        'NOTICE' => "\e[36m",
        'WARNING' => "\e[1;33m",
        'ERROR' => "\e[31m",
    ];

    public static function log(string $message, string $level = 'INFO'): void
    {
        $colour = self::LEVEL_COLOURS[$level] ?? self::LEVEL_COLOURS['INFO'];
        echo "\e[36m[" . date('H:i:s') . "] " . $colour . "[Server thread/$level]: "
            . $message . self::RESET . "\n";
    }

    // A command to the host: "+" kind, then each field followed by "|".
    public static function internalCommand(string $kind, string ...$fields): void
    {
        echo '+' . $kind . '|' . implode('', array_map(fn ($f) => $f . '|', $fields)) . "\n";
    }

    // The terminal title line the host reads its status figures from.
    public static function statusTitle(int $players, int $maxPlayers, float $tps,
                                       float $cpuLoad): void
    {
        $memory = number_format(memory_get_usage() / 1048576, 2);
        echo "\e]0;Varnoquill sample " . Settings::VERSION
            . " | Online $players/$maxPlayers"
            . " | Memory $memory MB"
            . ' | threads 1'
            . ' | Load ' . number_format($cpuLoad, 2) . '%'
            . ' | TPS ' . number_format($tps, 2)
            . "\x07";
    }
}
