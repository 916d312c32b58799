// The shared operations every screen and service calls on the central controller: alerts and
// the loading overlay from any thread, the contact alert, the documents file helpers.
#include "app/tabViewController.h"

#include "platform/MainThread.h"

namespace vq::app {

// The posted function holds its own copies of the texts and no pointer to the controller, so the
// alert still appears if the controller is destroyed in the meantime. With no delegate set, the OK
// button has no further effect here.
void tabViewController::showAlert(const QString &title, const QString &message)
{
    platform::postToMain([title, message] {
        (new platform::Alert(title, message, nullptr, QStringLiteral("OK")))->present();
    });
}

void tabViewController::connectionError()
{
    showAlert(QStringLiteral("Connection Error:"),
              QStringLiteral("Please check your internet connection and try again."));
}

// Both the controller and the screen are held through QPointer, because either may be destroyed
// before the posted function runs. In that case, or when the screen passed in is null, nothing is
// shown.
void tabViewController::showLoader(platform::Screen *controller)
{
    platform::postToMain([self = QPointer(this), screen = QPointer(controller)] {
        if (self && screen && self->app.loader)
            self->app.loader->showOn(screen->view());
    });
}

// Posted in the same way as showLoader(), so the overlay is touched only on the main thread. The
// call returns before the overlay is hidden.
void tabViewController::hideLoader()
{
    platform::postToMain([self = QPointer(this)] {
        if (self && self->app.loader)
            self->app.loader->hideOverlay();
    });
}

void tabViewController::socialClick()
{
    // Nothing is opened here. The choice comes back to this controller as the alert's delegate,
    // and the tag set below tells this alert apart from the others that it handles, such as the
    // friend request dialog.
    auto *alert = new platform::Alert(
        QStringLiteral("Contact Us!"),
        QStringLiteral("Need help or just want to send us some feedback?\n\nContact us on "
                       "Twitter, Facebook or send us an email :)"),
        this, QStringLiteral("Cancel"),
        {QStringLiteral("Our Twitter Page"), QStringLiteral("Our Facebook Page"),
         QStringLiteral("Send us an email")});
    alert->setTag(alertTag::contact);
    alert->present();
}

void tabViewController::openTwitterPage()
{
    m_contactLinks.openTwitterPage();
}

void tabViewController::openFacebookPage()
{
    m_contactLinks.openFacebookPage();
}

void tabViewController::openSupportMail()
{
    m_contactLinks.openSupportMail();
}

// A new helper is made for each call, so it works with the documents path as it is at that moment.
// Keeping one in a member would fix the path at the time it was made. The file methods below all
// go through here and pass the helper's result back unchanged, so a caller has to check it for
// failure.
DocumentFiles tabViewController::documentFiles() const
{
    return DocumentFiles(app.documentsDirPath);
}

QString tabViewController::copyToDocuments(const QString &name, const QString &path,
                                           bool overwrite) const
{
    return documentFiles().copyToDocuments(name, path, overwrite);
}

bool tabViewController::copyDirectory(const QString &from, const QString &to) const
{
    return documentFiles().copyDirectory(from, to);
}

bool tabViewController::moveDirectory(const QString &from, const QString &to) const
{
    return documentFiles().moveDirectory(from, to);
}

bool tabViewController::createDirectory(const QString &path) const
{
    return documentFiles().createDirectory(path);
}

bool tabViewController::deleteDirectory(const QString &path) const
{
    return documentFiles().deleteDirectory(path);
}

// Needs no documents path, so it uses the static helper without making a DocumentFiles object. The
// push code uses it to turn the device token into text.
QString tabViewController::stringWithHexFromData(const QByteArray &data)
{
    return DocumentFiles::stringWithHexFromData(data);
}

} // namespace vq::app
