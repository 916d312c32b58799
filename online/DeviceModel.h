#pragma once

#include <QString>

namespace vq::online {

// The model name sent with a hosting listing: the machine's hardware code mapped to a
// product name; a PC ("i386", "x86_64") sends its own model text, an unknown code itself.
QString platformString(const QString &hardwareCode, const QString &deviceModel);

// The same for this machine: the kernel's machine name and the firmware's product name.
QString platformString();

} // namespace vq::online
