<?php
// Packs the sample program into the archive that the host runs as "1.bin".
// Usage: php -d phar.readonly=0 build-phar.php <program folder> <archive>
declare(strict_types=1);

[, $programFolder, $archivePath] = $argv + [null, null, null];
if ($programFolder === null || $archivePath === null) {
    fwrite(STDERR, "usage: build-phar.php <program folder> <archive>\n");
    exit(2);
}

// Phar insists on a known extension while building; the result is renamed afterwards.
$building = $archivePath . '.phar';
@unlink($building);
$phar = new Phar($building);
$phar->buildFromDirectory($programFolder, '/\.(php|json)$/');
// Paths inside the archive are reported as the archive's absolute path plus the inner path,
// which the host shortens to the inner path.
$phar->setStub("<?php require 'phar://' . __FILE__ . '/main.php'; __HALT_COMPILER();");
unset($phar);
rename($building, $archivePath);
