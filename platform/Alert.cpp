#include "platform/Alert.h"

#include "platform/AlertPresenter.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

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
        return m_accepts(input) ? Acceptable : Invalid;
    }

private:
    std::function<bool(const QString &)> m_accepts;
};

} // namespace

Alert::Alert(const QString &title, const QString &message, AlertDelegate *delegate,
             const QString &cancelButtonTitle, const QStringList &otherButtonTitles)
    : QDialog(AlertPresenter::instance().hostWindow()),
      m_title(title),
      m_message(message),
      m_hasCancelButton(!cancelButtonTitle.isEmpty()),
      m_layout(new QVBoxLayout(this))
{
    setDelegate(delegate);
    setWindowTitle(title);
    setModal(true);

    m_titleLabel = new QLabel(title, this);
    QFont bold = m_titleLabel->font();
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setWordWrap(true);
    m_layout->addWidget(m_titleLabel);
    if (!message.isEmpty()) {
        auto *messageLabel = new QLabel(message, this);
        messageLabel->setAlignment(Qt::AlignCenter);
        messageLabel->setWordWrap(true);
        m_layout->addWidget(messageLabel);
    }

    if (m_hasCancelButton)
        addButton(cancelButtonTitle);
    for (const QString &buttonTitle : otherButtonTitles)
        addButton(buttonTitle);
    layOutButtons();
}

Alert::~Alert()
{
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
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void Alert::setDelegate(AlertDelegate *delegate)
{
    m_delegate = delegate;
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
    if (!m_textField) {
        m_textField = new QLineEdit(this);
        m_textField->setValidator(new FilterValidator(
            [this](const QString &proposed) { return acceptsEdit(m_acceptedText, proposed); },
            m_textField));
        connect(m_textField, &QLineEdit::textChanged, this, [this](const QString &text) {
            m_acceptedText = text;
            updateFirstOtherButton();
        });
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
    m_layout->insertWidget(m_layout->count() - 1, view);
}

void Alert::present()
{
    updateFirstOtherButton();
    if (QWidget *host = parentWidget()) {
        adjustSize();
        move(host->window()->geometry().center() - rect().center());
    }
    open();
    if (m_textField)
        m_textField->setFocus();
    AlertPresenter::instance().alertShown(this);
}

void Alert::dismissWithClickedButtonIndex(int buttonIndex, bool)
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    hide();
    AlertPresenter::instance().alertDismissed(this);
    emit dismissed(buttonIndex);
    deleteLater();
}

void Alert::clickButton(int buttonIndex)
{
    if (m_dismissed || !isButtonEnabled(buttonIndex))
        return;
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

void Alert::updateFirstOtherButton()
{
    const int firstOther = m_hasCancelButton ? 1 : 0;
    if (firstOther >= m_buttons.size())
        return;
    AlertDelegate *answering = delegate();
    m_buttons.at(firstOther)->setEnabled(!answering
                                         || answering->alertViewShouldEnableFirstOtherButton(*this));
}

bool Alert::acceptsEdit(const QString &before, const QString &after) const
{
    if (!m_textFilter || before == after)
        return true;
    return m_textFilter(changeBetween(before, after));
}

void Alert::addButton(const QString &title)
{
    auto *button = new QPushButton(title, this);
    button->setAutoDefault(false);
    const int index = int(m_buttons.size());
    connect(button, &QPushButton::clicked, this, [this, index] { clickButton(index); });
    m_buttons.append(button);
}

void Alert::layOutButtons()
{
    // Two buttons sit side by side with cancel on the left; more stack up with cancel last.
    const bool sideBySide = m_buttons.size() <= 2;
    auto *row = new QBoxLayout(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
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
