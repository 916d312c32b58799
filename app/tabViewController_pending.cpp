// Methods of the central controller whose subsystems are not part of this build yet. Each one
// only says so; a subsystem that arrives removes its methods from here and defines them in its
// own tabViewController_<subsystem>.cpp.
#include "app/tabViewController.h"

#include <QLoggingCategory>

namespace vq::app {

namespace {

Q_LOGGING_CATEGORY(pending, "varnoquill.pending")

void notBuiltYet(const char *method)
{
    qCInfo(pending, "%s: not part of this build yet", method);
}

} // namespace



} // namespace vq::app
