/*
 * Stands in for the app around a world download so that a test can read afterwards what the owner
 * met. Server requests, signed addresses and the TLS settings come from a real AccountApiClient,
 * while overlay changes, alerts and reloads only land in public fields. A test starts a download
 * on this host, waits until ended() turns true and then compares the fields.
 */
#pragma once

#include "store/AccountApiClient.h"
#include "worlds/WorldDownloadHost.h"

#include <QStringList>

namespace vq::test {

// The central controller's part in a world download, over a real account API client; it
// writes down what the owner would see.
class RecordingDownloadHost : public worlds::WorldDownloadHost
{
public:
    explicit RecordingDownloadHost(store::AccountApiClient &api) : m_api(api) {}

    QString signedInUserId() override { return playerId; }
    void sendServerRequest(const QString &name, const QVariantMap &parameters,
                           worlds::WorldRequestReply reply) override
    {
        // The client's optional error shrinks to a yes or no here. The callback holds its own copy
        // of reply, so it can run after this call has returned.
        m_api.sendServerRequest(name, parameters,
                                [reply](const QString &data, const QByteArray &raw,
                                        const std::optional<store::ApiError> &error) {
                                    reply(data, raw, error.has_value());
                                });
    }
    QUrl signedUrl(const QString &name, const QVariantMap &parameters) override
    {
        return m_api.signedUrl(name, parameters);
    }
    QSslConfiguration sslConfiguration() override { return m_api.sslConfiguration(); }

    void showDownloadOverlay(const QString &label) override
    {
        overlayShown = true;
        // Opening and later labels share one list, so a test can compare the whole sequence in
        // order.
        labels << label;
    }
    void setDownloadOverlayLabel(const QString &label) override { labels << label; }
    void setDownloadOverlayProgress(double fraction) override { lastProgress = fraction; }
    void hideDownloadOverlay() override { overlayShown = false; }
    void connectionError() override { ++connectionErrors; }
    void showAlert(const QString &title, const QString &) override { alerts << title; }
    void dismissWorldDetail() override { ++dismissals; }
    void reloadWorlds() override { ++reloads; }

    // Done: the download ended one way or the other.
    bool ended() const { return connectionErrors + alerts.size() > 0; }

    // A test clears it to play a signed-out owner.
    QString playerId = QStringLiteral("player-1");
    bool overlayShown = false;
    QStringList labels;
    double lastProgress = 0;
    int connectionErrors = 0;
    QStringList alerts;
    int dismissals = 0;
    int reloads = 0;

private:
    // Not owned: the client must outlive this host.
    store::AccountApiClient &m_api;
};

} // namespace vq::test
