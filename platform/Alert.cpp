/*
 * Builds, places and answers a modal alert. The constructor takes the presenter's host window as
 * parent and fixes the buttons; fields and accessory views are then slotted in above the button
 * row, and present() sizes, opens and announces the alert. A click or Escape goes through
 * clickButton, which asks the delegate first and then dismisses; dismissal tells the presenter,
 * emits the signal and schedules deletion. Text edits pass the filter before they take effect, and
 * each accepted change asks the delegate anew about the first other button.
 */
#include "platform/Alert.h"

#include "platform/AlertPresenter.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QValidator>

#include <algorithm>

namespace vq::platform {

namespace {

// The edit that turns `before` into `after`: the span between their common prefix and suffix.
TextChange changeBetween(const QString &before, const QString &after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    // Stopping at shorter - prefix keeps the two ends from counting a character twice. From "aa"
    // to "aaa" the prefix is 2 and the suffix stays 0, which reads as "a" inserted at position 2;
    // an overlapping suffix would make the removed length negative.
    while (suffix < shorter - prefix
           && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    return TextChange{before, int(prefix), int(before.size() - prefix - suffix),
                      after.mid(prefix, after.size() - prefix - suffix)};
}

// Lets the alert's text filter judge every edit of the field before it happens.
class FilterValidator : public QValidator
{
public:
    FilterValidator(std::function<bool(const QString &)> accepts, QObject *parent)
        : QValidator(parent), m_accepts(std::move(accepts))
    {
    }

    State validate(QString &input, int &) const override
    {
        // Invalid makes the line edit refuse the edit and keep its earlier text.
        return m_accepts(input) ? Acceptable : Invalid;
    }

private:
    std::function<bool(const QString &)> m_accepts;
};

// The window an alert shows over (the screen when it has none) and the screen's free area.
struct Surroundings
{
    QRect window;
    QRect screen;
};

// Without a host the alert is placed against the primary screen. When no available screen area is
// known, the window's own rectangle stands in for it.
Surroundings surroundingsOf(const QWidget *host)
{
    const QScreen *screen = host ? host->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect window = host ? host->geometry() : available;
    return {window, available.isEmpty() ? window : available};
}

QRect withoutEdgeMargin(const QRect &area)
{
    const int margin = Alert::edgeMargin;
    return area.marginsRemoved(QMargins(margin, margin, margin, margin));
}

// Shifts `frame` into `bounds`; a frame larger than the bounds keeps to their top left.
QRect keptInside(QRect frame, const QRect &bounds)
{
    // QRect::right() is left + width - 1, hence the + 1: bounds from 10 with width 300 end at 309,
    // so a frame 270 wide may start at 40 at most. The inner max keeps the upper limit from
    // falling below the lower one, which std::clamp requires.
    frame.moveLeft(std::clamp(frame.left(), bounds.left(),
                              std::max(bounds.left(), bounds.right() + 1 - frame.width())));
    frame.moveTop(std::clamp(frame.top(), bounds.top(),
                             std::max(bounds.top(), bounds.bottom() + 1 - frame.height())));
    return frame;
}

// Centred on the window; kept inside the part of the window on screen when it has room there,
// and on screen always.
QRect placed(const QSize &size, const Surroundings &around)
{
    QRect frame(QPoint(), size);
    frame.moveCenter(around.window.center());
    const QRect shownWindow = withoutEdgeMargin(around.window & around.screen);
    const bool roomInWindow =
        shownWindow.width() >= size.width() && shownWindow.height() >= size.height();
    return keptInside(frame, roomInWindow ? shownWindow : withoutEdgeMargin(around.screen));
}

} // namespace

// The host window is read once, here, so the presenter must know it before the alert is built.
// Without one the alert has no parent and is centred on the screen.
Alert::Alert(const QString &title, const QString &message, AlertDelegate *delegate,
             const QString &cancelButtonTitle, const QStringList &otherButtonTitles)
    : QDialog(AlertPresenter::instance().hostWindow()),
      m_title(title),
      m_message(message),
      m_hasCancelButton(!cancelButtonTitle.isEmpty()),
      m_layout(new QVBoxLayout(this)),
      m_textScroll(new QScrollArea(this)),
      m_text(new QWidget)
{
    setDelegate(delegate);
    setWindowTitle(title);
    setModal(true);
    if (!m_hasCancelButton) // nothing could answer a close, so the window offers none
        setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint);

    // Title and message scroll together when they are taller than the window allows.
    auto *textLayout = new QVBoxLayout(m_text);
    textLayout->setContentsMargins(0, 0, 0, 0);
    m_titleLabel = new QLabel(title, m_text);
    QFont bold = m_titleLabel->font();
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setWordWrap(true);
    // A hidden label takes no room in the layout, so an untitled alert has no gap at the top;
    // setTitle keeps this up to date.
    m_titleLabel->setVisible(!title.isEmpty());
    textLayout->addWidget(m_titleLabel);
    if (!message.isEmpty()) {
        auto *messageLabel = new QLabel(message, m_text);
        messageLabel->setAlignment(Qt::AlignCenter);
        messageLabel->setWordWrap(true);
        textLayout->addWidget(messageLabel);
    }
    m_textScroll->setFrameShape(QFrame::NoFrame);
    m_textScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textScroll->setWidgetResizable(true);
    m_textScroll->setWidget(m_text);
    m_layout->addWidget(m_textScroll);

    // The cancel button goes in first because a button's index is its place in m_buttons, and
    // reject() relies on cancel being 0.
    if (m_hasCancelButton)
        addButton(cancelButtonTitle);
    for (const QString &buttonTitle : otherButtonTitles)
        addButton(buttonTitle);
    layOutButtons();
}

Alert::~Alert()
{
    // An alert destroyed without being dismissed, for instance along with its parent window, still
    // has to leave the presenter's list.
    if (!m_dismissed)
        AlertPresenter::instance().alertDismissed(this);
}

QString Alert::title() const
{
    return m_title;
}

void Alert::setTitle(const QString &title)
{
    m_title = title;
    setWindowTitle(title);
    m_titleLabel->setText(title);
    m_titleLabel->setVisible(!title.isEmpty());
    if (isVisible())
        fitToWindow();
}

QString Alert::message() const
{
    return m_message;
}

int Alert::tag() const
{
    return m_tag;
}

void Alert::setTag(int tag)
{
    m_tag = tag;
}

AlertDelegate *Alert::delegate() const
{
    // Once a QObject delegate is gone the raw pointer dangles, so the cleared QPointer is checked
    // first. A delegate that is no QObject cannot be tracked and must outlive the alert or be
    // replaced.
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void Alert::setDelegate(AlertDelegate *delegate)
{
    m_delegate = delegate;
    // The cast goes sideways from the interface to the QObject part of the same object. It yields
    // null for a null delegate and for one that is no QObject, and the flag below separates these
    // from an object destroyed later.
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    m_delegateIsObject = !m_delegateObject.isNull();
}

QStringList Alert::buttonTitles() const
{
    QStringList titles;
    for (const QPushButton *button : m_buttons)
        titles.append(button->text());
    return titles;
}

bool Alert::isButtonEnabled(int buttonIndex) const
{
    return buttonIndex >= 0 && buttonIndex < m_buttons.size()
           && m_buttons.at(buttonIndex)->isEnabled();
}

QLineEdit *Alert::addTextField(const QString &placeholder)
{
    // There is one field at most: a second call returns the same field and only changes its
    // placeholder.
    if (!m_textField) {
        m_textField = new QLineEdit(this);
        // The validator is handed only the proposed text, so m_acceptedText supplies the text
        // before the edit for the comparison.
        m_textField->setValidator(new FilterValidator(
            [this](const QString &proposed) { return acceptsEdit(m_acceptedText, proposed); },
            m_textField));
        connect(m_textField, &QLineEdit::textChanged, this, [this](const QString &text) {
            m_acceptedText = text;
            updateFirstOtherButton();
        });
        // The button row is the last item in the layout, so count() - 1 inserts just above it. A
        // field and an accessory view therefore stand in the order in which they were added.
        m_layout->insertWidget(m_layout->count() - 1, m_textField);
    }
    m_textField->setPlaceholderText(placeholder);
    return m_textField;
}

QLineEdit *Alert::textField() const
{
    return m_textField;
}

QString Alert::fieldText() const
{
    return m_textField ? m_textField->text() : QString();
}

void Alert::setTextFilter(TextFilter filter)
{
    m_textFilter = std::move(filter);
}

void Alert::setAccessoryView(QWidget *view)
{
    view->setParent(this);
    m_layout->insertWidget(m_layout->count() - 1, view, 0, Qt::AlignHCenter);
}

void Alert::present()
{
    updateFirstOtherButton();
    // Watching the host's top-level window lets eventFilter place the alert again whenever that
    // window moves or changes size.
    if (QWidget *host = parentWidget())
        host->window()->installEventFilter(this);
    fitToWindow();
    open();
    if (m_textField)
        m_textField->setFocus();
    // Announced last, so that listeners find the alert already placed, open and holding the focus.
    AlertPresenter::instance().alertShown(this);
}

void Alert::dismissWithClickedButtonIndex(int buttonIndex, bool)
{
    if (m_dismissed)
        return;
    // Set before anything else, so that a second dismissal from a slot run below returns at once
    // and the destructor does not report the alert again.
    m_dismissed = true;
    hide();
    AlertPresenter::instance().alertDismissed(this);
    emit dismissed(buttonIndex);
    // Deletion waits for the event loop because this often runs inside the clicked signal of one
    // of the alert's own buttons.
    deleteLater();
}

void Alert::clickButton(int buttonIndex)
{
    if (m_dismissed || !isButtonEnabled(buttonIndex))
        return;
    // The delegate may delete the alert while answering, which the guard detects. If it dismisses
    // the alert itself, with index 0 say, listeners get that index and the call below does
    // nothing.
    const QPointer<Alert> self(this);
    if (AlertDelegate *answering = delegate())
        answering->alertViewClickedButtonAtIndex(*this, buttonIndex);
    if (self)
        dismissWithClickedButtonIndex(buttonIndex, true);
}

void Alert::typeText(const QString &text)
{
    if (m_textField)
        m_textField->insert(text);
}

bool Alert::isDismissed() const
{
    return m_dismissed;
}

// QDialog::reject() is not called, so the dialog can close only by way of a button press; without
// a cancel button it stays open.
void Alert::reject()
{
    if (m_hasCancelButton)
        clickButton(0);
}

bool Alert::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !m_dismissed)
        fitToWindow();
    return QDialog::eventFilter(watched, event);
}

void Alert::fitToWindow()
{
    const Surroundings around = surroundingsOf(parentWidget() ? parentWidget()->window() : nullptr);
    const QRect windowRoom = withoutEdgeMargin(around.window);
    const QRect screenRoom = withoutEdgeMargin(around.screen);
    // The narrowest limit wins: a window 200 wide leaves 180 after both margins, while one 800
    // wide gives the full 270. The outer max keeps the width positive in a tiny window.
    const int width =
        std::max(1, std::min({phoneAlertWidth, windowRoom.width(), screenRoom.width()}));
    const int heightRoom = std::min(windowRoom.height(), screenRoom.height());
    setFixedWidth(width);

    // The text at its full height, less what the room lacks: the text scrolls then.
    const QMargins margins = m_layout->contentsMargins();
    const int textHeight = m_text->heightForWidth(width - margins.left() - margins.right());
    // The full text height has to be set before naturalHeight() is called, since that measures the
    // whole layout with it. With 300 of text, 100 of everything else and room for 350, the excess
    // is 50 and the text shrinks to 250.
    m_textScroll->setFixedHeight(textHeight);
    const int excess = naturalHeight(width) - heightRoom;
    // A text that fits never shows a scroll bar: one shown while the alert was still being laid
    // out would narrow the text, make it taller than measured and so stay.
    m_textScroll->setVerticalScrollBarPolicy(excess > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (excess > 0) {
        // Two lines of text stay readable even if the alert then outgrows the room; placed() falls
        // back to the screen's area in that case.
        const int leastText = 2 * fontMetrics().lineSpacing();
        m_textScroll->setFixedHeight(std::max(leastText, textHeight - excess));
    }
    setGeometry(placed(QSize(width, naturalHeight(width)), around));
}

int Alert::naturalHeight(int width) const
{
    return hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
}

void Alert::updateFirstOtherButton()
{
    // Index 1 after a cancel button, else 0. An alert with nothing but a cancel button ends at the
    // size check, so cancel is never disabled here.
    const int firstOther = m_hasCancelButton ? 1 : 0;
    if (firstOther >= m_buttons.size())
        return;
    AlertDelegate *answering = delegate();
    m_buttons.at(firstOther)->setEnabled(!answering
                                         || answering->alertViewShouldEnableFirstOtherButton(*this));
}

bool Alert::acceptsEdit(const QString &before, const QString &after) const
{
    // Validation can run with the text unchanged; that is no edit, so the filter is not asked.
    if (!m_textFilter || before == after)
        return true;
    return m_textFilter(changeBetween(before, after));
}

void Alert::addButton(const QString &title)
{
    auto *button = new QPushButton(title, this);
    // An auto-default button in a dialog would be pressed by Enter while the owner types in the
    // text field.
    button->setAutoDefault(false);
    const int index = int(m_buttons.size());
    // The index is taken before the append below, so it equals the button's place in m_buttons,
    // whatever its place on screen.
    connect(button, &QPushButton::clicked, this, [this, index] { clickButton(index); });
    m_buttons.append(button);
}

void Alert::layOutButtons()
{
    // Two buttons sit side by side with cancel on the left; more stack up with cancel last.
    const bool sideBySide = m_buttons.size() <= 2;
    auto *row = new QBoxLayout(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The other buttons go in first and cancel is placed around them: Cancel with A gives Cancel,
    // A in a row, while Cancel with A and B gives A, B, Cancel from top to bottom.
    for (qsizetype i = m_hasCancelButton ? 1 : 0; i < m_buttons.size(); ++i)
        row->addWidget(m_buttons.at(i));
    if (m_hasCancelButton) {
        if (sideBySide)
            row->insertWidget(0, m_buttons.first());
        else
            row->addWidget(m_buttons.first());
    }
    m_layout->addLayout(row);
}

} // namespace vq::platform
