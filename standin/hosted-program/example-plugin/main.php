<?php
// The example plugin that the sample program brings along. The sample program loads no
// plugins; the archive is there for the owner to browse, configure and delete.
declare(strict_types=1);

return ['name' => 'Example', 'version' => '1.0.0'];
