#pragma once

#include "platform/Screen.h"
#include "platform/VCardContacts.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QListWidget;
class QToolButton;

namespace vq::platform {

// Picks people by their e-mail addresses from the address book, a vCard file. Shown in a
// navigation container: its bar carries the title, the cancel button, which closes the picker
// and hands nothing over, and the select button, which hands the chosen contacts to the app.
class ContactPicker : public Screen
{
    Q_OBJECT
public:
    using SelectionHandler = std::function<void(const QList<Contact> &chosen)>;
    // Runs once the address book has loaded: the app lists the contacts (setContacts) and marks
    // those already chosen.
    using AfterLoad = std::function<void(ContactPicker &picker, const QList<Contact> &loaded)>;

    explicit ContactPicker(QString vCardPath, QObject *parent = nullptr);

    void setTintColor(const QColor &colour);
    void setSelectButtonTitle(const QString &title);
    void setSelectionHandler(SelectionHandler handler);
    void setAfterLoad(AfterLoad step);

    QList<Contact> contacts() const;
    void setContacts(const QList<Contact> &contacts);
    bool isChosen(qsizetype index) const;
    void setChosen(qsizetype index, bool chosen);
    QList<Contact> chosenContacts() const;

    // The select button.
    void select();
    // The cancel button.
    void cancel();

signals:
    // The list is loaded, marked and sorted.
    void contactsLoaded();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    struct Entry
    {
        Contact contact;
        bool chosen = false;
    };

    void showEntries();

    QString m_vCardPath;
    QColor m_tint;
    QString m_selectTitle = tr("Done");
    SelectionHandler m_selectionHandler;
    AfterLoad m_afterLoad;
    QList<Entry> m_entries;
    QListWidget *m_list = nullptr;
    QPointer<QToolButton> m_selectButton;
    QPointer<QToolButton> m_cancelButton;
};

} // namespace vq::platform
