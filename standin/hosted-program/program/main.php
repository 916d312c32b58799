<?php
// Entry of the sample hosted program, run from inside its archive.
declare(strict_types=1);

namespace VarnoquillSample;

require __DIR__ . '/src/Console.php';
require __DIR__ . '/src/UdpPort.php';
require __DIR__ . '/src/Settings.php';
require __DIR__ . '/src/BanList.php';
require __DIR__ . '/src/Catalogue.php';
require __DIR__ . '/src/PermissionGroups.php';
require __DIR__ . '/src/GameServer.php';
require __DIR__ . '/src/CommandPort.php';
require __DIR__ . '/src/HostRequests.php';
require __DIR__ . '/src/ScriptMessages.php';
require __DIR__ . '/src/WorldGenerator.php';
require __DIR__ . '/src/ExamplePlugin.php';
require __DIR__ . '/src/Server.php';

(new Server())->run();
