// The network alerts: one typed alert or progress text at a time, the current network alert.
#include "app/tabViewController.h"

#include "app/NetworkAlerts.h"
#include "platform/MainThread.h"

namespace vq::app {

// Replaces the current network alert with one of the given type. The overlay and the server stop
// are handled at once, while the alert itself is exchanged later in a function posted to the main
// thread.
void tabViewController::showVPNAlert(int type, const QString &text)
{
    if (app.hud)
        app.hud->hideOverlay(true);
    // This comes before the check for a repeated type, so such an alert stops the server even if
    // the same alert is already showing.
    if (networkAlertStopsServer(type)) {
        sendStop();
        worldEnd();
    }
    if (type == networkAlert::progress) {
        app.hud = platform::ProgressOverlay::showOn(view(), false);
        app.hud->setLabelText(text);
    }
    // No current alert counts as type 0. A repeat of the current type ends here, leaving that
    // alert in place.
    const int currentType = m_currentNetworkAlert ? m_currentNetworkAlert->tag() : 0;
    if (currentType == type)
        return;
    platform::postToMain([this, type, guard = QPointer(this)] {
        if (!guard)
            return;
        if (m_currentNetworkAlert) {
            // The delegate is cleared first, so that dismissing the old alert from code is not
            // reported to this controller as a button press.
            m_currentNetworkAlert->setDelegate(nullptr);
            m_currentNetworkAlert->dismissWithClickedButtonIndex(0, false);
            m_currentNetworkAlert = nullptr;
        }
        // A type without content shows nothing new, but the previous alert has already been
        // dismissed by then.
        const std::optional<NetworkAlertContent> content = networkAlertContent(type);
        if (!content)
            return;
        auto *alert = new platform::Alert(content->title, content->message, this, content->button);
        alert->setTag(type);
        m_currentNetworkAlert = alert;
        alert->present();
    });
}

} // namespace vq::app
