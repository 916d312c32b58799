/*
 * Translates Qt's application state and one window's visibility into app lifecycle signals.
 * Activation follows the application, whereas background and foreground follow the window, so the
 * two can change independently.
 */
#include "platform/ApplicationLifecycle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

namespace vq::platform {

ApplicationLifecycle::ApplicationLifecycle(QWidget &window, QObject *parent)
    : QObject(parent), m_window(&window)
{
    window.installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                // Other states, such as hidden or suspended, emit nothing here.
                if (state == Qt::ApplicationActive)
                    emit didBecomeActive();
                else if (state == Qt::ApplicationInactive)
                    emit willResignActive();
            });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ApplicationLifecycle::willTerminate);
}

bool ApplicationLifecycle::isInBackground() const
{
    return m_inBackground;
}

bool ApplicationLifecycle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Hide:
        case QEvent::Show:
        case QEvent::WindowStateChange:
            updateBackground();
            break;
        default:
            break;
        }
    }
    // The base filter lets the event through, so the window still handles it itself.
    return QObject::eventFilter(watched, event);
}

void ApplicationLifecycle::updateBackground()
{
    const bool background = !m_window->isVisible() || m_window->isMinimized();
    // Several events can report one state: hiding a window that is already minimised changes
    // nothing, so no second signal goes out.
    if (background == m_inBackground)
        return;
    // Stored before the signals, so a slot that calls isInBackground() sees the new state.
    m_inBackground = background;
    if (background)
        emit didEnterBackground();
    else
        emit willEnterForeground();
}

} // namespace vq::platform
