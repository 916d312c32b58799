#pragma once

#include <QImage>

namespace vq::host {

// The app's own small pictures, drawn rather than shipped as files.
QImage loginIcon();         // "login-icon": the sign-in button while signed out
QImage gearImage();         // "gear": drawn over the avatar's lower right corner
QImage blankProfileImage(); // "blankgplus": an account or contact without a picture

} // namespace vq::host
