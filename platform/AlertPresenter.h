#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace vq::platform {

class Alert;

// Knows every alert on screen, in the order they were shown, and the window they show over.
// Tests read, type into and press alerts through it; the app traces them through its signals.
class AlertPresenter : public QObject
{
    Q_OBJECT
public:
    static AlertPresenter &instance();

    void setHostWindow(QWidget *window);
    QWidget *hostWindow() const;

    QList<Alert *> visibleAlerts() const;
    // The most recently shown alert still on screen, or nullptr.
    Alert *topAlert() const;
    // The most recently shown alert with this title still on screen, or nullptr.
    Alert *findAlert(const QString &title) const;

    void alertShown(Alert *alert);
    void alertDismissed(Alert *alert);

signals:
    void shown(vq::platform::Alert *alert);
    void dismissed(vq::platform::Alert *alert);

private:
    using QObject::QObject;

    QPointer<QWidget> m_hostWindow;
    QList<QPointer<Alert>> m_alerts;
};

} // namespace vq::platform
