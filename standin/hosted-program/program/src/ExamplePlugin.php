<?php
declare(strict_types=1);

namespace VarnoquillSample;

// The plugin the program brings along: its archive and its folder with a settings file, put
// into a configuration's plugins folder when that configuration starts for the first time.
// Later starts leave the folder as the owner made it, the plugin deleted included.
final class ExamplePlugin
{
    public const NAME = 'Example';

    // A configuration without a folder of its own (the host passes "(null)") gets nothing.
    public static function installInto(string $configFolder): void
    {
        $plugins = $configFolder . '/plugins';
        if (!is_dir($configFolder) || is_dir($plugins)) {
            return;
        }
        $bundled = dirname(__DIR__) . '/plugins/';
        $ownFolder = $plugins . '/' . self::NAME;
        if (!@mkdir($ownFolder, 0777, true)
            || !@copy($bundled . self::NAME . '.phar', $plugins . '/' . self::NAME . '.phar')
            || !@copy($bundled . self::NAME . '/config.yml', $ownFolder . '/config.yml')) {
            Console::log('Could not install the plugin ' . self::NAME . " into $plugins", 'WARNING');
            return;
        }
        Console::log('Installed the plugin ' . self::NAME);
    }
}
