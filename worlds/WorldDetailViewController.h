#pragma once

#include "platform/Screen.h"
#include "store/ApiReply.h"
#include "worlds/WorldLists.h"

#include <QJsonObject>
#include <QPointer>

#include <chrono>

class QLabel;
class QPushButton;
class QTextBrowser;

namespace vq::platform {
class Carousel;
class StarRating;
} // namespace vq::platform

namespace vq::worlds {

class WorldsHost;

// The world detail popup over the Worlds screen: a world's title, description, downloads,
// previews in a carousel and star rating. A downloaded world can be rated by a signed-in owner;
// a world not downloaded, or with an update, can be downloaded from here. It stands in its
// registry entry from the moment its view loads until it leaves the screen.
class WorldDetailViewController : public platform::Screen
{
    Q_OBJECT
public:
    WorldDetailViewController(QPointer<WorldDetailViewController> &registryEntry,
                              WorldsHost &host, QObject *parent = nullptr);
    ~WorldDetailViewController() override;

    void cancelButtonClick();
    void okButtonClick();
    void downloadButtonClick();
    // The star control's change callback.
    void ratingChanged(double rating);
    // How long a rating waits for the account service, which never answers some.
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }

    QWidget *background() const;
    platform::Carousel *carouselView() const { return m_carousel; }
    QLabel *titleLabel() const { return m_title; }
    QTextBrowser *descriptionTextView() const { return m_description; }
    platform::StarRating *starRating() const { return m_stars; }
    QLabel *ratingChangeLabel() const { return m_ratingChange; }
    QLabel *downloadsLabel() const { return m_downloads; }
    QPushButton *downloadButton() const { return m_downloadButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *OKButton() const { return m_okButton; }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidDisappear() override;

private:
    void setUpForKind();
    void orientationChanged();
    QWidget *carouselItem(int index, QWidget *reusable);
    // Where the image of that name is kept for this world; null for a name that is no plain
    // file name.
    QString imagePath(const QString &image) const;
    void requestImage(int index, const QString &path, QPointer<QLabel> view);

    QPointer<WorldDetailViewController> &m_registryEntry;
    WorldsHost &m_host;
    QJsonObject m_world;
    WorldKind m_kind = WorldKind::NotDownloaded;
    double m_storedRating = -1;
    std::chrono::milliseconds m_requestTimeout = store::unansweredRequestTimeout;

    QPointer<QWidget> m_background;
    platform::Carousel *m_carousel = nullptr;
    QLabel *m_title = nullptr;
    QTextBrowser *m_description = nullptr;
    platform::StarRating *m_stars = nullptr;
    QLabel *m_ratingChange = nullptr;
    QLabel *m_downloads = nullptr;
    QPushButton *m_downloadButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QMetaObject::Connection m_orientation;
};

} // namespace vq::worlds
