/*
 * Keeps the list of shown alerts that lookups read and that alerts themselves maintain, by
 * reporting when they are shown and when they go. Entries are guarded pointers, so a destroyed
 * alert reads as null instead of dangling.
 */
#include "platform/AlertPresenter.h"

#include "platform/Alert.h"

namespace vq::platform {

AlertPresenter &AlertPresenter::instance()
{
    static AlertPresenter presenter;
    return presenter;
}

void AlertPresenter::setHostWindow(QWidget *window)
{
    m_hostWindow = window;
}

QWidget *AlertPresenter::hostWindow() const
{
    return m_hostWindow;
}

QList<Alert *> AlertPresenter::visibleAlerts() const
{
    QList<Alert *> alerts;
    for (const QPointer<Alert> &alert : m_alerts) {
        // An alert marks itself dismissed before it is taken off the list, so it is filtered out
        // in between.
        if (alert && !alert->isDismissed())
            alerts.append(alert);
    }
    return alerts;
}

Alert *AlertPresenter::topAlert() const
{
    const QList<Alert *> alerts = visibleAlerts();
    return alerts.isEmpty() ? nullptr : alerts.last();
}

Alert *AlertPresenter::findAlert(const QString &title) const
{
    const QList<Alert *> alerts = visibleAlerts();
    // Searching from the end lets the newest of several alerts with the same title win.
    for (auto it = alerts.crbegin(); it != alerts.crend(); ++it) {
        if ((*it)->title() == title)
            return *it;
    }
    return nullptr;
}

void AlertPresenter::alertShown(Alert *alert)
{
    m_alerts.removeIf([](const QPointer<Alert> &known) { return known.isNull(); });
    m_alerts.append(alert);
    emit shown(alert);
}

void AlertPresenter::alertDismissed(Alert *alert)
{
    // Removed before the signal goes out, so a listener asking for topAlert() gets the alert
    // beneath.
    m_alerts.removeIf(
        [alert](const QPointer<Alert> &known) { return known.isNull() || known == alert; });
    emit dismissed(alert);
}

} // namespace vq::platform
