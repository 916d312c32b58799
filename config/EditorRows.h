#pragma once

#include "platform/SettingsScreen.h"
#include "store/ServerConfiguration.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QSettings;
class QSlider;

namespace vq::config {

struct FriendsRowText;

// The rows of the configuration editor that the app makes: the sliders, the description, the
// world and group choices, the two friends rows and the plugins, and the section headers. Taps
// on the rows are announced; the editor answers them.
class EditorRows : public QObject, public platform::SettingsScreenDelegate
{
    Q_OBJECT
public:
    static inline const QString worldSelectKey = QStringLiteral("world-select");
    static inline const QString defaultGroupKey = QStringLiteral("default-permission-group");
    static inline const QString friendsKey = QStringLiteral("_friends");
    static inline const QString friendsIpKey = QStringLiteral("_friends_ip");
    static inline const QString pluginsKey = QStringLiteral("_plugins");

    // `plugins` are the archive names of the configuration's plugins, shown in order.
    EditorRows(store::ServerConfigurationPtr configuration, const QSettings &mirror,
               int maxMemoryLimit, const QStringList &plugins, QObject *parent = nullptr);

    QWidget *cellForCustomRow(const QString &key) override;
    int heightForCustomRow(const QString &key) override;
    QWidget *viewForSectionHeader(const QString &sectionKey, const QString &title) override;
    int heightForSectionHeader(const QString &sectionKey) override;

    // The help number of a section key, 0 for a key without help.
    static int helpNumber(const QString &sectionKey);

    QString descriptionText() const;
    void setWorldText(const QString &richText);
    void setGroupText(const QString &text);
    // Shows the value on a made slider and its label.
    void showSliderValue(const QString &key, int value);
    QSlider *slider(const QString &key) const;
    QLabel *sliderLabel(const QString &key) const;
    // Sets a friends row's text; nothing while the row is not made. `tappable` rows show a
    // disclosure mark.
    void setFriendsRow(const QString &key, const FriendsRowText &text, bool tappable);
    QString friendsRowText(const QString &key) const;
    void setPlugins(const QStringList &plugins);
    // The plugins row lays its intro out at the width of the table's viewport, now and after
    // each resize.
    void followTableWidth(QWidget *viewport);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // A row was made; rows are made when the screen first shows them.
    void cellMade(const QString &key);
    void rowTapped(const QString &key);
    void deletePluginTapped(int index);
    // The help button of a section header: its help number.
    void helpTapped(int number);

private:
    QWidget *makeSlider(const QString &key, int minimum, int maximum);
    QWidget *makeDescription();
    QWidget *makeTapRow(const QString &key);
    QWidget *makePlugins();
    void fillPlugins();
    int pluginsIntroHeight() const;
    void setTableWidth(int width);

    store::ServerConfigurationPtr m_configuration;
    const QSettings &m_mirror;
    int m_maxMemoryLimit;
    QStringList m_plugins;
    int m_tableWidth = 390;

    QHash<QString, QPointer<QWidget>> m_cells;
    QHash<QString, QPointer<QSlider>> m_sliders;
    QHash<QString, QPointer<QLabel>> m_sliderLabels;
    QHash<QString, QPointer<QLabel>> m_rowTexts;
    QPointer<QPlainTextEdit> m_description;
    QPointer<QWidget> m_pluginsTable;
    QPointer<QWidget> m_tableViewport;
};

// The intro of the plugins table, in rich text.
QString pluginsIntroText();

} // namespace vq::config
