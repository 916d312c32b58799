#pragma once

#include "platform/ActivityIndicator.h"
#include "platform/CoverOverlay.h"

namespace vq::platform {

// The app's one loading overlay: black at half alpha over a whole screen, with a large activity
// indicator at its centre. Showing it on another screen moves it there.
class LoadingOverlay : public CoverOverlay
{
    Q_OBJECT
public:
    explicit LoadingOverlay(QWidget *parent = nullptr);

    ActivityIndicator *activity() const;

    // Main thread only; the central controller posts here from any thread.
    void showOn(QWidget *view);
    void hideOverlay();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ActivityIndicator *m_activity;
};

} // namespace vq::platform
