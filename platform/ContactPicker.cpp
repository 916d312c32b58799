/*
 * Lists the contacts of a vCard file with a check box each and hands the checked ones to a
 * handler. viewDidLoad reads the file, lets the after-load step or setContacts fill m_entries,
 * sorts them and has showEntries build the rows. From then on row i of m_list stands for
 * m_entries[i], and setChosen and the user's clicks keep mark and check box equal. loadView has to
 * run first, as the buttons and rows are created in its list.
 */
#include "platform/ContactPicker.h"

#include "platform/NavigationStack.h"

#include <QCollator>
#include <QListWidget>
#include <QToolButton>

#include <algorithm>

namespace vq::platform {

ContactPicker::ContactPicker(QString vCardPath, QObject *parent)
    : Screen(parent), m_vCardPath(std::move(vCardPath))
{
}

// May be called before the buttons exist: the colour is kept and viewDidLoad applies it.
void ContactPicker::setTintColor(const QColor &colour)
{
    m_tint = colour;
    for (QToolButton *button : {m_cancelButton.data(), m_selectButton.data()}) {
        if (button)
            button->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    }
}

void ContactPicker::setSelectButtonTitle(const QString &title)
{
    m_selectTitle = title;
    if (m_selectButton)
        m_selectButton->setText(title);
}

void ContactPicker::setSelectionHandler(SelectionHandler handler)
{
    m_selectionHandler = std::move(handler);
}

void ContactPicker::setAfterLoad(AfterLoad step)
{
    m_afterLoad = std::move(step);
}

QList<Contact> ContactPicker::contacts() const
{
    QList<Contact> contacts;
    for (const Entry &entry : m_entries)
        contacts.append(entry.contact);
    return contacts;
}

// Replaces the entries and clears their marks, but leaves the rows alone; viewDidLoad builds those
// after the after-load step.
void ContactPicker::setContacts(const QList<Contact> &contacts)
{
    m_entries.clear();
    for (const Contact &contact : contacts)
        m_entries.append({contact, false});
}

bool ContactPicker::isChosen(qsizetype index) const
{
    return index >= 0 && index < m_entries.size() && m_entries.at(index).chosen;
}

void ContactPicker::setChosen(qsizetype index, bool chosen)
{
    if (index < 0 || index >= m_entries.size())
        return;
    m_entries[index].chosen = chosen;
    // During the after-load step the list has no rows yet, so only the mark is set and showEntries
    // carries it over. Later, setCheckState comes back through itemChanged and writes the same
    // mark again.
    if (m_list && m_list->item(int(index)))
        m_list->item(int(index))->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
}

QList<Contact> ContactPicker::chosenContacts() const
{
    QList<Contact> chosen;
    for (const Entry &entry : m_entries) {
        if (entry.chosen)
            chosen.append(entry.contact);
    }
    return chosen;
}

// With nothing checked the handler gets an empty list. The picker is not closed here.
void ContactPicker::select()
{
    if (m_selectionHandler)
        m_selectionHandler(chosenContacts());
}

void ContactPicker::cancel()
{
    // What was presented goes: the container showing the picker, or the picker itself.
    Screen *presented = navigationStack();
    (presented ? presented : this)->dismissScreen(true);
}

QWidget *ContactPicker::loadView()
{
    m_list = new QListWidget;
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int row = m_list->row(item);
        if (row >= 0 && row < m_entries.size())
            m_entries[row].chosen = item->checkState() == Qt::Checked;
    });
    return m_list;
}

void ContactPicker::viewDidLoad()
{
    m_cancelButton = new QToolButton(m_list);
    m_cancelButton->setText(tr("Cancel"));
    connect(m_cancelButton, &QToolButton::clicked, this, &ContactPicker::cancel);
    setLeftBarItem(m_cancelButton);
    m_selectButton = new QToolButton(m_list);
    connect(m_selectButton, &QToolButton::clicked, this, &ContactPicker::select);
    setSelectButtonTitle(m_selectTitle);
    if (m_tint.isValid())
        setTintColor(m_tint);
    setRightBarItem(m_selectButton);

    // A file that cannot be read counts as an empty address book, so the after-load step and
    // contactsLoaded still run.
    const QList<Contact> loaded = readVCardFile(m_vCardPath).value_or(QList<Contact>());
    if (m_afterLoad)
        m_afterLoad(*this, loaded);
    else
        setContacts(loaded);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Whole entries are sorted, so each mark moves with its contact, and equal names keep their
    // order. Indices used in the after-load step refer to the order before this.
    std::stable_sort(m_entries.begin(), m_entries.end(), [&collator](const Entry &a, const Entry &b) {
        return collator.compare(a.contact.fullName, b.contact.fullName) < 0;
    });
    showEntries();
    emit contactsLoaded();
}

void ContactPicker::showEntries()
{
    // Rows are already in the list when their flags are set, which emits itemChanged while the box
    // is still unchecked. Unblocked, the handler in loadView would clear the mark in m_entries
    // before it is read below.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (const Entry &entry : m_entries) {
        auto *item = new QListWidgetItem(
            QStringLiteral("%1\n%2").arg(entry.contact.fullName,
                                         entry.contact.emailAddresses.join(QStringLiteral(", "))),
            m_list);
        // Rows can be checked but not selected, so the check box is the only sign of a choice.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.chosen ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace vq::platform
