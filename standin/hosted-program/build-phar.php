<?php
// Packs the PHP sources of a folder into an archive whose stub runs its main.php: the sample
// program that the host runs as "1.bin", and the example plugin it brings along. Each further
// argument adds one file at a path inside the archive.
// Usage: php -d phar.readonly=0 build-phar.php <folder> <archive> [<inner path>=<file>...]
declare(strict_types=1);

[, $programFolder, $archivePath] = $argv + [null, null, null];
if ($programFolder === null || $archivePath === null) {
    fwrite(STDERR, "usage: build-phar.php <folder> <archive> [<inner path>=<file>...]\n");
    exit(2);
}

// Phar insists on a known extension while building; the result is renamed afterwards.
$building = $archivePath . '.phar';
@unlink($building);
$phar = new Phar($building);
$phar->buildFromDirectory($programFolder, '/\.(php|json)$/');
foreach (array_slice($argv, 3) as $addition) {
    [$innerPath, $file] = explode('=', $addition, 2) + [null, null];
    if ($file === null) {
        fwrite(STDERR, "build-phar.php: '$addition' is not <inner path>=<file>\n");
        exit(2);
    }
    $phar->addFile($file, $innerPath);
}
// Paths inside the archive are reported as the archive's absolute path plus the inner path,
// which the host shortens to the inner path.
$phar->setStub("<?php require 'phar://' . __FILE__ . '/main.php'; __HALT_COMPILER();");
unset($phar);
rename($building, $archivePath);
