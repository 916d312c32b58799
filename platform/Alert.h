#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vq::platform {

class Alert;

// One edit the owner is about to make in an alert's text field: `removedLength` characters at
// `position` of `current` are replaced by `replacement`.
struct TextChange
{
    QString current;
    int position = 0;
    int removedLength = 0;
    QString replacement;
};

// Who answers an alert. The alert holds its delegate weakly: when the delegate is also a QObject
// and is destroyed, the alert answers nobody.
class AlertDelegate
{
public:
    virtual ~AlertDelegate() = default;
    // The owner pressed a button; index 0 is the cancel button, 1 the first other button, ...
    virtual void alertViewClickedButtonAtIndex(Alert &alert, int buttonIndex) = 0;
    // Asked whenever the text field changes: whether the first other button is enabled.
    virtual bool alertViewShouldEnableFirstOtherButton(Alert &) { return true; }
};

// A modal alert with a title, a message, a cancel button and other buttons, a tag, an optional
// text field and an optional accessory view. It shows itself over the presenter's window without
// blocking, and deletes itself once dismissed. It is as wide as a phone's alert at most, keeps
// inside its window and on screen, and scrolls its text when that is taller than the window.
// Escape and the window's close button press the cancel button; without one they do nothing.
class Alert : public QDialog
{
    Q_OBJECT
public:
    using TextFilter = std::function<bool(const TextChange &change)>;

    static constexpr int phoneAlertWidth = 270;
    // The least room kept between an alert and the edges of its window or screen.
    static constexpr int edgeMargin = 10;

    // An empty cancel title means no cancel button; then index 0 is the first other button.
    Alert(const QString &title, const QString &message, AlertDelegate *delegate,
          const QString &cancelButtonTitle, const QStringList &otherButtonTitles = {});
    ~Alert() override;

    QString title() const;
    void setTitle(const QString &title);
    QString message() const;
    int tag() const;
    void setTag(int tag);
    AlertDelegate *delegate() const;
    void setDelegate(AlertDelegate *delegate);

    QStringList buttonTitles() const;
    bool isButtonEnabled(int buttonIndex) const;

    // Adds a plain text field under the message.
    QLineEdit *addTextField(const QString &placeholder = {});
    QLineEdit *textField() const;
    QString fieldText() const;
    // Decides on each edit of the text field whether it is allowed.
    void setTextFilter(TextFilter filter);
    // Puts a view of the caller's under the message (and the field); the alert takes it over.
    void setAccessoryView(QWidget *view);

    // Shows the alert and announces it to the presenter.
    void present();
    // Closes the alert as if the button had been chosen, without asking the delegate.
    void dismissWithClickedButtonIndex(int buttonIndex, bool animated);
    // Presses the button: the delegate answers, then the alert closes. Ignored for a disabled
    // or missing button and after dismissal.
    void clickButton(int buttonIndex);
    // Types text into the field at its cursor, through the text filter, as the keyboard would.
    void typeText(const QString &text);

    bool isDismissed() const;

signals:
    void dismissed(int buttonIndex);

protected:
    // Escape and the window's close button arrive here.
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Sizes and places the alert over its window; again whenever the window moves or resizes.
    void fitToWindow();
    int naturalHeight(int width) const;
    void updateFirstOtherButton();
    bool acceptsEdit(const QString &before, const QString &after) const;
    void addButton(const QString &title);
    void layOutButtons();

    QString m_title;
    QString m_message;
    int m_tag = 0;
    AlertDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    bool m_hasCancelButton = false;
    bool m_dismissed = false;
    TextFilter m_textFilter;
    QString m_acceptedText;
    QVBoxLayout *m_layout = nullptr;
    QScrollArea *m_textScroll = nullptr;
    QWidget *m_text = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLineEdit *m_textField = nullptr;
    QList<QPushButton *> m_buttons;
};

} // namespace vq::platform
