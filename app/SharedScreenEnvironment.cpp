#include "app/SharedScreenEnvironment.h"

#include "app/AppDelegate.h"

#include <QTextCharFormat>

namespace vq::app {

SharedScreenEnvironment::SharedScreenEnvironment(AppDelegate &appDelegate) : app(appDelegate) {}

bool SharedScreenEnvironment::pushedView() const
{
    return app.pushedView;
}

void SharedScreenEnvironment::setPushedView(bool pushed)
{
    app.pushedView = pushed;
}

QWidget *SharedScreenEnvironment::statusTitleView() const
{
    return app.serverStatusView;
}

void SharedScreenEnvironment::releaseMemory()
{
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    app.consoleText = host::RichText(QStringLiteral("Log cleared to release memory.\n"), red);
}

platform::ScreenFactory &SharedScreenEnvironment::storyboard()
{
    return app.mainStoryboard;
}

} // namespace vq::app
