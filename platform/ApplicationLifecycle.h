#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace vq::platform {

// The application's life cycle as the app hears it: it goes to the background when its window is
// hidden or minimised and comes back when the window shows again; it is active while the window
// has the focus; it terminates when the event loop is about to quit.
class ApplicationLifecycle : public QObject
{
    Q_OBJECT
public:
    explicit ApplicationLifecycle(QWidget &window, QObject *parent = nullptr);

    bool isInBackground() const;

signals:
    void willResignActive();
    void didEnterBackground();
    void willEnterForeground();
    void didBecomeActive();
    void willTerminate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateBackground();

    QPointer<QWidget> m_window;
    bool m_inBackground = false;
};

} // namespace vq::platform
