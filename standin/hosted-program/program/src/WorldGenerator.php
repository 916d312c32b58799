<?php
declare(strict_types=1);

namespace VarnoquillSample;

// Makes a new world folder, spending CPU the way terrain generation does, in small slices so
// that the server stays responsive meanwhile.
final class WorldGenerator
{
    private float $cpuSecondsLeft;
    private int $chunks = 0;
    private int $terrainChecksum = 0;

    public function __construct(private string $folder, float $seconds)
    {
        $this->cpuSecondsLeft = is_dir($folder) ? 0.0 : $seconds;
        if ($this->cpuSecondsLeft > 0) {
            Console::log("Generating a new world in \"$folder\"...", 'NOTICE');
        }
    }

    public function done(): bool
    {
        return $this->cpuSecondsLeft <= 0;
    }

    // Works for about the given time; answers whether generation has just finished.
    public function work(float $sliceSeconds): bool
    {
        if ($this->done()) {
            return false;
        }
        $start = microtime(true);
        do {
            $this->generateChunk();
        } while (microtime(true) - $start < $sliceSeconds);
        $this->cpuSecondsLeft -= microtime(true) - $start;
        if (!$this->done()) {
            return false;
        }
        @mkdir($this->folder, 0777, true);
        file_put_contents($this->folder . '/terrain.txt',
                          "{$this->chunks} {$this->terrainChecksum}\n");
        Console::log("World generated ({$this->chunks} chunks)", 'NOTICE');
        return true;
    }

    private function generateChunk(): void
    {
        for ($column = 0; $column < 256; ++$column) {
            $this->terrainChecksum = ($this->terrainChecksum * 31 + $column * 17) % 1000003;
        }
        ++$this->chunks;
    }
}
