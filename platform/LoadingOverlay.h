#pragma once

#include "platform/ActivityIndicator.h"
#include "platform/CoverOverlay.h"

namespace vq::platform {

// The app's one loading overlay: black at half alpha over a whole screen, with a large activity
// indicator at its centre. Showing it on another screen moves it there. It is made on a home
// view that lives as long as the app; when a view it covers goes away, it returns there hidden
// instead of going with that view.
class LoadingOverlay : public CoverOverlay
{
    Q_OBJECT
public:
    explicit LoadingOverlay(QWidget *home = nullptr);

    ActivityIndicator *activity() const;

    // Main thread only; the central controller posts here from any thread.
    void showOn(QWidget *view);
    void hideOverlay();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void returnHome();

    ActivityIndicator *m_activity;
    QWidget *m_home;
    QMetaObject::Connection m_coveredViewGone;
};

} // namespace vq::platform
