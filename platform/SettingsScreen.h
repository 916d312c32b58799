#pragma once

#include "platform/Screen.h"
#include "platform/SettingsSchema.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>

class QSettings;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace vq::platform {

// What the app supplies to a settings screen: the cells of its custom rows and the section
// headers.
class SettingsScreenDelegate
{
public:
    virtual ~SettingsScreenDelegate() = default;
    // The cell of a custom row, or nullptr when the app makes no such row. The screen shows the
    // cell as its child; the app may hand out the same cell again while the screen lives.
    virtual QWidget *cellForCustomRow(const QString &key) = 0;
    virtual int heightForCustomRow(const QString &key) = 0;
    // A new header view for a section (the screen owns it), or nullptr for the plain title.
    virtual QWidget *viewForSectionHeader(const QString &sectionKey, const QString &title) = 0;
    virtual int heightForSectionHeader(const QString &sectionKey) = 0;
};

// A screen built from a property list over a settings store: toggle, text and choice rows keep
// their values in the store under their keys, custom rows and section headers come from the
// delegate, rows whose keys are hidden are left out, and every change is announced.
class SettingsScreen : public Screen
{
    Q_OBJECT
public:
    static constexpr int customRowDefaultHeight = 60;

    // The store must outlive the screen.
    SettingsScreen(SettingsSchema schema, QSettings &store, QObject *parent = nullptr);
    ~SettingsScreen() override;

    void setDelegate(SettingsScreenDelegate *delegate);
    // A "Done" button at the right of the navigation bar that runs the finish handler.
    void setShowDoneButton(bool shown);
    void setFinishHandler(std::function<void()> handler);

    QSet<QString> hiddenKeys() const;
    // The screen redraws without the rows (and choice sections) of these keys.
    void setHiddenKeys(const QSet<QString> &keys);

    // The scrolling table of sections and rows.
    QScrollArea *tableView() const;
    // Builds the rows again from the store, the delegate and the hidden keys.
    void reloadData();

    QVariant value(const QString &key) const;
    // Stores a value of a toggle, text or choice row as the owner's edit does, and announces it.
    void setValue(const QString &key, const QVariant &value);
    // Ends text editing (the keyboard closes).
    void endEditing();
    // The Done button.
    void finish();

    // The view showing the row (or choice section) of this key; nullptr while it is not shown.
    QWidget *rowView(const QString &key) const;

signals:
    // After each change the owner makes: the key and its new value.
    void settingChanged(const QString &key, const QVariant &value);

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    void clearRows();
    void addSection(const SettingsSection &section);
    void addHeader(const SettingsSection &section);
    void addFooter(const QString &footer);
    void addChoiceGroup(const SettingsSection &section);
    void makeRow(const SettingsRow &row);
    void makeToggleRow(const SettingsRow &row);
    void makeTextRow(const SettingsRow &row);
    void makeCustomRow(const SettingsRow &row);
    void addRowView(const QString &key, QWidget *view, int height);
    void addToTable(QWidget *view);
    bool isCustomCell(const QWidget *widget) const;

    const SettingsSchema m_schema;
    QSettings &m_store;
    SettingsScreenDelegate *m_delegate = nullptr;
    bool m_showDoneButton = false;
    std::function<void()> m_finishHandler;
    QSet<QString> m_hiddenKeys;

    QScrollArea *m_table = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QPointer<QToolButton> m_doneButton;
    QHash<QString, QPointer<QWidget>> m_rowViews;
    QList<QPointer<QWidget>> m_customCells; // the app's cells shown so far
};

} // namespace vq::platform
