/*
 * Builds a scrolling table of settings from a schema and keeps it tied to a QSettings store.
 * loadView makes the empty table, viewDidLoad adds the Done button and does the first reloadData,
 * and each reloadData throws the rows away and makes them again from the schema, the store, the
 * delegate and the hidden keys. Edits in the controls go through setValue, which stores first and
 * then signals. Cells supplied by the app are the exception to the rebuild: they are remembered in
 * m_customCells and survive it.
 */
#include "platform/SettingsScreen.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QToolButton>

#include <algorithm>

namespace vq::platform {

namespace {

constexpr int plainRowHeight = 44;
constexpr int plainHeaderHeight = 30;

// A text row's field: it shows the start of its text whenever the owner is not editing it,
// not the end where filling or typing leaves the cursor.
class TextRowField : public QLineEdit
{
public:
    explicit TextRowField(const QString &text)
    {
        setText(text);
        home(false);
    }

protected:
    void focusOutEvent(QFocusEvent *event) override
    {
        QLineEdit::focusOutEvent(event);
        // A context menu or another window only interrupts the edit.
        if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
            home(false);
    }
};

// The label has the only stretch, so it takes the spare width and the control sits at the right.
// Adding the control to the layout makes it a child of the row, so deleting the row deletes both.
QWidget *titledRow(const QString &title, QWidget *control)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(15, 0, 15, 0);
    layout->addWidget(new QLabel(title, row), 1);
    layout->addWidget(control);
    return row;
}

// Choice values are compared as text: the store may give back a number as text.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // A stored "1" matches a choice value of 1. Without the validity checks a setting that was
    // never stored would read as empty text and match a choice whose value is empty or missing.
    return a.isValid() && b.isValid() && a.toString() == b.toString();
}

} // namespace

SettingsScreen::SettingsScreen(SettingsSchema schema, QSettings &store, QObject *parent)
    : Screen(parent), m_schema(std::move(schema)), m_store(store)
{
}

SettingsScreen::~SettingsScreen() = default;

void SettingsScreen::setDelegate(SettingsScreenDelegate *delegate)
{
    // Not owned, and nothing is rebuilt here: a loaded screen uses the new delegate from the next
    // reloadData on.
    m_delegate = delegate;
}

void SettingsScreen::setShowDoneButton(bool shown)
{
    m_showDoneButton = shown;
    // There is no button before viewDidLoad, which then applies the remembered flag.
    if (m_doneButton)
        m_doneButton->setVisible(shown);
}

void SettingsScreen::setFinishHandler(std::function<void()> handler)
{
    m_finishHandler = std::move(handler);
}

QSet<QString> SettingsScreen::hiddenKeys() const
{
    return m_hiddenKeys;
}

void SettingsScreen::setHiddenKeys(const QSet<QString> &keys)
{
    m_hiddenKeys = keys;
    // Before the view is loaded the keys are only kept; the first reloadData in viewDidLoad
    // applies them.
    if (isViewLoaded())
        reloadData();
}

QScrollArea *SettingsScreen::tableView() const
{
    return m_table;
}

void SettingsScreen::reloadData()
{
    // Without a layout, that is before loadView, there is nothing to rebuild.
    if (!m_rows)
        return;
    clearRows();
    for (const SettingsSection &section : m_schema.sections)
        addSection(section);
    // Takes the height left over when the rows are shorter than the viewport, so they stay
    // together at the top.
    m_rows->addStretch(1);
}

QVariant SettingsScreen::value(const QString &key) const
{
    return m_store.value(key);
}

void SettingsScreen::setValue(const QString &key, const QVariant &value)
{
    // Stored before the signal, so a slot that calls value(key) reads the new value. The controls
    // are not touched: after a call from code, the row shows the value only once reloadData has
    // run.
    m_store.setValue(key, value);
    emit settingChanged(key, value);
}

void SettingsScreen::endEditing()
{
    // Focus is taken only from a widget inside this screen's table. For a text field this also
    // runs TextRowField::focusOutEvent, which scrolls the text back to its start.
    if (QWidget *focused = QApplication::focusWidget(); focused && m_content
                                                        && m_content->isAncestorOf(focused))
        focused->clearFocus();
}

void SettingsScreen::finish()
{
    endEditing();
    if (m_finishHandler)
        m_finishHandler();
}

QWidget *SettingsScreen::rowView(const QString &key) const
{
    // An unknown key gives a null QPointer, and so does a view that has been deleted since.
    return m_rowViews.value(key);
}

QWidget *SettingsScreen::loadView()
{
    m_table = new QScrollArea;
    m_table->setWidgetResizable(true);
    m_table->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget;
    m_rows = new QVBoxLayout(m_content);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(1);
    m_table->setWidget(m_content);
    return m_table;
}

void SettingsScreen::viewDidLoad()
{
    // Needs m_table, so loadView must have run before.
    m_doneButton = new QToolButton(m_table);
    m_doneButton->setText(tr("Done"));
    m_doneButton->setVisible(m_showDoneButton);
    connect(m_doneButton, &QToolButton::clicked, this, &SettingsScreen::finish);
    setRightBarItem(m_doneButton);
    reloadData();
}

void SettingsScreen::clearRows()
{
    // Emptied first, so that rowView does not hand out views that are on their way out.
    m_rowViews.clear();
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hidden at once because the widget stays a child of the table, whether it waits for
            // deleteLater or is a kept cell. Deletion must wait: a rebuild can start inside a
            // click on one of these very widgets, through setValue, settingChanged and
            // setHiddenKeys.
            widget->hide();
            // The app's cells stay for the next build; everything else is made anew.
            if (!isCustomCell(widget))
                widget->deleteLater();
        }
        // takeAt gives the item to the caller. Deleting it leaves the widget alone, and it also
        // clears away the stretch, which has no widget.
        delete item;
    }
}

void SettingsScreen::addSection(const SettingsSection &section)
{
    if (section.isChoiceGroup()) {
        if (!m_hiddenKeys.contains(section.key))
            addChoiceGroup(section);
        return;
    }
    QList<const SettingsRow *> shown;
    for (const SettingsRow &row : section.rows) {
        if (!m_hiddenKeys.contains(row.key))
            shown.append(&row);
    }
    // With two rows, hiding one leaves header, row and footer, and hiding both drops the whole
    // section. A section that has no rows in the schema still shows its header and footer.
    if (shown.isEmpty() && !section.rows.isEmpty())
        return;
    addHeader(section);
    for (const SettingsRow *row : shown)
        makeRow(*row);
    addFooter(section.footer);
}

void SettingsScreen::addHeader(const SettingsSection &section)
{
    QWidget *header = m_delegate ? m_delegate->viewForSectionHeader(section.key, section.title)
                                 : nullptr;
    if (!header)
        header = new QLabel(section.title);
    // With a delegate set, its height counts even when it returned no view and the plain label is
    // used.
    header->setFixedHeight(m_delegate ? m_delegate->heightForSectionHeader(section.key)
                                      : plainHeaderHeight);
    addToTable(header);
}

void SettingsScreen::addFooter(const QString &footer)
{
    if (footer.isEmpty())
        return;
    auto *label = new QLabel(footer);
    label->setWordWrap(true);
    label->setContentsMargins(15, 4, 15, 8);
    label->setStyleSheet(QStringLiteral("color: gray;"));
    addToTable(label);
}

void SettingsScreen::addChoiceGroup(const SettingsSection &section)
{
    addHeader(section);
    auto *group = new QWidget;
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(15, 0, 15, 0);
    auto *buttons = new QButtonGroup(group);
    const QVariant current = value(section.key);
    for (const SettingsSection::Choice &choice : section.choices) {
        auto *button = new QRadioButton(choice.title, group);
        button->setMinimumHeight(plainRowHeight);
        // If the stored value matches no choice, no button is checked. Checking a button from code
        // does not emit clicked, so building the group writes nothing to the store.
        button->setChecked(sameValue(current, choice.value));
        buttons->addButton(button);
        connect(button, &QRadioButton::clicked, this,
                [this, key = section.key, choiceValue = choice.value] { setValue(key, choiceValue); });
        column->addWidget(button);
    }
    m_rowViews.insert(section.key, group);
    // Added without addRowView because the height is not fixed: it grows with the choices, three
    // of them taking at least 3 × 44 = 132 pixels.
    addToTable(group);
    addFooter(section.footer);
}

void SettingsScreen::makeRow(const SettingsRow &row)
{
    switch (row.kind) {
    case SettingsRow::Kind::Toggle:
        makeToggleRow(row);
        break;
    case SettingsRow::Kind::Text:
        makeTextRow(row);
        break;
    case SettingsRow::Kind::Custom:
        makeCustomRow(row);
        break;
    }
}

void SettingsScreen::makeToggleRow(const SettingsRow &row)
{
    auto *toggle = new QCheckBox;
    toggle->setObjectName(row.key);
    // A key that was never stored gives an invalid QVariant, which reads as off.
    toggle->setChecked(value(row.key).toBool());
    connect(toggle, &QCheckBox::clicked, this,
            [this, key = row.key](bool checked) { setValue(key, checked); });
    addRowView(row.key, titledRow(row.title, toggle), plainRowHeight);
}

void SettingsScreen::makeTextRow(const SettingsRow &row)
{
    auto *field = new TextRowField(value(row.key).toString());
    field->setObjectName(row.key);
    field->setPlaceholderText(row.placeholder);
    // textEdited reports the owner's typing and not setText, so filling the field is not taken for
    // an edit. The value is stored with each edit, not when the field loses focus.
    connect(field, &QLineEdit::textEdited, this,
            [this, key = row.key](const QString &text) { setValue(key, text); });
    addRowView(row.key, titledRow(row.title, field), plainRowHeight);
}

void SettingsScreen::makeCustomRow(const SettingsRow &row)
{
    QWidget *cell = m_delegate ? m_delegate->cellForCustomRow(row.key) : nullptr;
    if (!cell) {
        addRowView(row.key, new QWidget, customRowDefaultHeight);
        return;
    }
    // Recorded once, however often the app hands out the same cell. Entries of cells deleted
    // meanwhile have turned null and are dropped before the list grows.
    if (!isCustomCell(cell)) {
        m_customCells.removeAll(nullptr);
        m_customCells.append(cell);
    }
    addRowView(row.key, cell, m_delegate->heightForCustomRow(row.key));
}

void SettingsScreen::addRowView(const QString &key, QWidget *view, int height)
{
    view->setFixedHeight(height);
    // If two rows share a key, both are shown but rowView finds the later one.
    m_rowViews.insert(key, view);
    addToTable(view);
}

void SettingsScreen::addToTable(QWidget *view)
{
    m_rows->addWidget(view);
    // Shown at once: the layout's own deferred show comes after the table is laid out again,
    // which then counts the view at its hidden size and cuts the scroll position to that
    // shorter table.
    view->show();
}

bool SettingsScreen::isCustomCell(const QWidget *widget) const
{
    // A deleted cell's QPointer is null, so a new widget that happens to get the same address is
    // not mistaken for it.
    return std::any_of(m_customCells.cbegin(), m_customCells.cend(),
                       [widget](const QPointer<QWidget> &cell) { return cell == widget; });
}

} // namespace vq::platform
