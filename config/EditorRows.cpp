/*
 * Builds the configuration editor's own widgets on demand and keeps handles to them, so that later
 * updates find them by row key. When cellForCustomRow is asked for a row, the matching make
 * function builds it and registers its slider or label, and cellMade then tells the listener that
 * its text can be set. Slider moves go straight into the configuration, while the description
 * stays in its text box until descriptionText is read. Taps leave as signals. The text setters do
 * nothing for a row that is not made yet, so their values have to be given again on cellMade.
 */
#include "config/EditorRows.h"

#include "config/ConfigurationRecord.h"
#include "config/EditorHelp.h"
#include "config/FriendsRows.h"
#include "platform/AccentColor.h"
#include "platform/FocusedWheelSlider.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>

namespace vq::config {

namespace {

constexpr int headerHeight = 30;
constexpr int sliderRowHeight = 60;
constexpr int descriptionRowHeight = 132;
constexpr int tapRowHeight = 45;
constexpr int pluginRowHeight = 44;

struct SliderRange
{
    const char *key;
    int minimum;
    int maximum; // 0: the memory limit's maximum
};

// Each key is also the configuration key that makeSlider reads and writes. The memory limit takes
// its upper end from the constructor: with a maximum of 2048 its slider runs from 128 to 2048.
constexpr SliderRange sliderRanges[] = {
    {"max-players", 0, 50},
    {"spawn-protection", 0, 256},
    {"view-distance", 1, 32},
    {"memory-limit", 128, 0},
};

// Null means that the key is not a slider row, which the cell and height functions both branch on.
// The pointer leads into the constant table, so it stays valid.
const SliderRange *sliderRange(const QString &key)
{
    const auto found = std::find_if(std::begin(sliderRanges), std::end(sliderRanges),
                                    [&key](const SliderRange &range) { return key == QLatin1String(range.key); });
    return found == std::end(sliderRanges) ? nullptr : found;
}

// The same list picks the widget and the height, so the two cannot disagree about what a tap row
// is.
const QStringList tapRowKeys = {EditorRows::worldSelectKey, EditorRows::defaultGroupKey,
                                EditorRows::friendsKey, EditorRows::friendsIpKey};

// Drops the last five characters, whatever they are: "Tools.phar" becomes "Tools". A name of five
// characters or fewer comes out empty; the minimum keeps the count within the string, as chopped()
// requires.
QString pluginDisplayName(const QString &archive)
{
    return archive.chopped(std::min<qsizetype>(5, archive.size()));
}

} // namespace

QString pluginsIntroText()
{
    return QStringLiteral(
        "<span style=\"font-family: Helvetica; font-size: 14pt; font-weight: bold;\">NOTE: Your "
        "installed plugins are shown in this section. If a plugin causes an error and prevents your "
        "server from starting, you can delete it here.<br><br></span>"
        "<span style=\"font-family: Helvetica; font-size: 14pt;\">Plugins must be installed from "
        "inside your server using the /plugins commands. (Tap the question mark above for more "
        "information)</span>");
}

// The mirror is held by reference and read again later, so the settings store must outlive this
// object.
EditorRows::EditorRows(store::ServerConfigurationPtr configuration, const QSettings &mirror,
                       int maxMemoryLimit, const QStringList &plugins, QObject *parent)
    : QObject(parent),
      m_configuration(std::move(configuration)),
      m_mirror(mirror),
      m_maxMemoryLimit(maxMemoryLimit),
      m_plugins(plugins)
{
}

// Returns the same widget for a key as long as that widget lives. The map holds guarded pointers,
// so after a cell is destroyed its entry reads as null and the next request builds a new one. A
// new cell has no parent, and an unknown key gives null.
QWidget *EditorRows::cellForCustomRow(const QString &key)
{
    if (QWidget *made = m_cells.value(key))
        return made;
    QWidget *cell = nullptr;
    if (const SliderRange *range = sliderRange(key))
        cell = makeSlider(key, range->minimum, range->maximum ? range->maximum : m_maxMemoryLimit);
    else if (key == configKeys::description)
        cell = makeDescription();
    else if (tapRowKeys.contains(key))
        cell = makeTapRow(key);
    else if (key == pluginsKey)
        cell = makePlugins();
    if (cell) {
        m_cells.insert(key, cell);
        // Announced only after the cell and its labels are registered, so a listener can call
        // setWorldText or setFriendsRow from its slot and reach the new row.
        emit cellMade(key);
    }
    return cell;
}

int EditorRows::heightForCustomRow(const QString &key)
{
    if (sliderRange(key))
        return sliderRowHeight;
    if (key == configKeys::description)
        return descriptionRowHeight;
    if (tapRowKeys.contains(key))
        return tapRowHeight;
    // Works without the row being made. With three plugins and an intro of 190 the row is 190 + 3
    // * 44 = 322 high.
    if (key == pluginsKey)
        return pluginsIntroHeight() + int(m_plugins.size()) * pluginRowHeight;
    return platform::SettingsScreen::customRowDefaultHeight;
}

QWidget *EditorRows::viewForSectionHeader(const QString &sectionKey, const QString &title)
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("sectionHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    // The name selector keeps the accent background on the header itself; the label and button
    // take only the second rule.
    header->setStyleSheet(QStringLiteral("#sectionHeader { background: %1; }"
                                         " QLabel, QToolButton { color: white; font-size: 15pt; border: none; }")
                              .arg(platform::accentStyleColor()));
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(10, 0, 10, 0);
    line->addWidget(new QLabel(title, header));
    const int number = helpNumber(sectionKey);
    if (editorHelp::hasText(number)) {
        auto *help = new QToolButton(header);
        help->setObjectName(QStringLiteral("help"));
        help->setText(QStringLiteral("(?)"));
        // With this object as context the connection ends when it is destroyed, even if the header
        // is still on screen.
        connect(help, &QToolButton::clicked, this, [this, number] { emit helpTapped(number); });
        line->addWidget(help);
    }
    line->addStretch(1);
    return header;
}

int EditorRows::heightForSectionHeader(const QString &)
{
    return headerHeight;
}

// The position in the list is the help number, so inserting or moving a key renumbers those after
// it. "gamemode" at index 5 gives 6, "g_plugins" gives 16, and the -1 of an unlisted key becomes
// 0.
int EditorRows::helpNumber(const QString &sectionKey)
{
    static const QStringList keys = {
        QStringLiteral("g_hosting_modes"),   QStringLiteral("g_hosting_modes_ip"),
        QStringLiteral("g_server-name"),     QStringLiteral("g_description"),
        QStringLiteral("g_motd"),            QStringLiteral("gamemode"),
        QStringLiteral("g_max-players"),     QStringLiteral("difficulty"),
        QStringLiteral("g_player_options"),  QStringLiteral("g_spawn-protection"),
        QStringLiteral("g_entity_spawning"), QStringLiteral("g_view-distance"),
        QStringLiteral("g_memory-limit"),    QStringLiteral("g_world-select"),
        QStringLiteral("g_default-permission-group"), QStringLiteral("g_plugins")};
    return int(keys.indexOf(sectionKey)) + 1;
}

// Once the text box exists it holds the current text, as edits are not copied to the mirror here.
// Before that the stored text is returned, so a description row that was never shown keeps its
// value.
QString EditorRows::descriptionText() const
{
    return m_description ? m_description->toPlainText()
                         : m_mirror.value(configKeys::description).toString();
}

void EditorRows::setWorldText(const QString &richText)
{
    if (QLabel *label = m_rowTexts.value(worldSelectKey)) {
        // Told, not guessed: a name without markup would show its escapes.
        label->setTextFormat(Qt::RichText);
        label->setText(richText);
    }
}

void EditorRows::setGroupText(const QString &text)
{
    if (QLabel *label = m_rowTexts.value(defaultGroupKey))
        label->setText(text);
}

void EditorRows::showSliderValue(const QString &key, int value)
{
    if (QSlider *slider = m_sliders.value(key)) {
        // Without the blocker, setValue would run the handler from makeSlider and write the
        // clamped number back. A stored 80 for max-players, whose range ends at 50, would then
        // turn into 50 just by being shown; as it is, the label still says 80.
        const QSignalBlocker quiet(slider);
        slider->setValue(value);
    }
    if (QLabel *label = m_sliderLabels.value(key))
        label->setText(QString::number(value));
}

QSlider *EditorRows::slider(const QString &key) const
{
    return m_sliders.value(key);
}

QLabel *EditorRows::sliderLabel(const QString &key) const
{
    return m_sliderLabels.value(key);
}

void EditorRows::setFriendsRow(const QString &key, const FriendsRowText &text, bool tappable)
{
    QLabel *label = m_rowTexts.value(key);
    if (!label)
        return;
    label->setText(text.text);
    label->setStyleSheet(text.isHint ? QStringLiteral("color: lightgray;") : QStringLiteral("color: dimgray;"));
    // The mark is a sibling of the text inside the same button, hence the search from the label's
    // parent.
    if (auto *mark = label->parentWidget()->findChild<QLabel *>(QStringLiteral("disclosure")))
        mark->setVisible(tappable);
}

QString EditorRows::friendsRowText(const QString &key) const
{
    QLabel *label = m_rowTexts.value(key);
    return label ? label->text() : QString();
}

// Before the row is made only the list changes, and makePlugins uses it later.
void EditorRows::setPlugins(const QStringList &plugins)
{
    m_plugins = plugins;
    if (m_pluginsTable)
        fillPlugins();
}

void EditorRows::followTableWidth(QWidget *viewport)
{
    // Moving to another viewport must release the old one first, or it would go on sending its
    // events here.
    if (m_tableViewport)
        m_tableViewport->removeEventFilter(this);
    m_tableViewport = viewport;
    viewport->installEventFilter(this);
    setTableWidth(viewport->width());
}

bool EditorRows::eventFilter(QObject *watched, QEvent *event)
{
    // The widget already has its new size when the event arrives. The event is passed on, so the
    // viewport still handles its own resize.
    if (watched == m_tableViewport && event->type() == QEvent::Resize)
        setTableWidth(m_tableViewport->width());
    return QObject::eventFilter(watched, event);
}

// The intro wraps, so its height depends on the width. The width is stored first because
// heightForCustomRow reads it back through pluginsIntroHeight.
void EditorRows::setTableWidth(int width)
{
    m_tableWidth = width;
    if (QWidget *plugins = m_cells.value(pluginsKey))
        plugins->setFixedHeight(heightForCustomRow(pluginsKey));
}

QWidget *EditorRows::makeSlider(const QString &key, int minimum, int maximum)
{
    auto *cell = new QWidget;
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(30, 0, 0, 0);
    auto *slider = new platform::FocusedWheelSlider(Qt::Horizontal, cell);
    slider->setObjectName(key);
    slider->setRange(minimum, maximum);
    auto *label = new QLabel(cell);
    label->setFixedWidth(50);
    row->addWidget(slider, 1);
    row->addWidget(label);
    // Registered before showSliderValue, which finds both widgets through these maps.
    m_sliders.insert(key, slider);
    m_sliderLabels.insert(key, label);
    // A stored value beyond the range shows the slider at its end and the stored number.
    showSliderValue(key, m_configuration->value(key).toInt());
    connect(slider, &QSlider::valueChanged, this, [this, key](int value) {
        if (QLabel *valueLabel = m_sliderLabels.value(key))
            valueLabel->setText(QString::number(value));
        m_configuration->setValue(key, value);
    });
    return cell;
}

QWidget *EditorRows::makeDescription()
{
    auto *cell = new QWidget;
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(15, 0, 15, 0);
    m_description = new QPlainTextEdit(cell);
    m_description->setObjectName(configKeys::description);
    m_description->setPlainText(m_mirror.value(configKeys::description).toString());
    row->addWidget(m_description);
    return cell;
}

// The text starts empty and is filled through the setters once cellMade has been emitted.
QWidget *EditorRows::makeTapRow(const QString &key)
{
    auto *cell = new QPushButton;
    cell->setObjectName(key);
    cell->setFlat(true);
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(15, 0, 15, 0);
    auto *text = new QLabel(cell);
    // Mouse events pass through both labels to the button, so a tap anywhere on the row counts as
    // its click.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *mark = new QLabel(QStringLiteral("›"), cell);
    mark->setObjectName(QStringLiteral("disclosure"));
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(text, 1);
    row->addWidget(mark);
    m_rowTexts.insert(key, text);
    connect(cell, &QPushButton::clicked, this, [this, key] { emit rowTapped(key); });
    return cell;
}

QWidget *EditorRows::makePlugins()
{
    auto *cell = new QWidget;
    auto *column = new QVBoxLayout(cell);
    // The side margins add up to the 30 that pluginsIntroHeight takes off the table width; change
    // them together.
    column->setContentsMargins(15, 0, 15, 0);
    m_pluginsTable = new QWidget(cell);
    m_pluginsTable->setObjectName(pluginsKey);
    // The intro is measured at the row's width less the cell's margins: nothing more may go.
    (new QVBoxLayout(m_pluginsTable))->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_pluginsTable);
    fillPlugins();
    return cell;
}

void EditorRows::fillPlugins()
{
    QLayout *rows = m_pluginsTable->layout();
    // takeAt only hands the item over, so the widget and its layout item are deleted separately.
    while (QLayoutItem *item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto *intro = new QLabel(pluginsIntroText());
    intro->setWordWrap(true);
    rows->addWidget(intro);
    for (qsizetype index = 0; index < m_plugins.size(); ++index) {
        auto *row = new QWidget;
        row->setFixedHeight(pluginRowHeight);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new QLabel(pluginDisplayName(m_plugins.at(index)), row), 1);
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("delete"));
        remove->setText(QStringLiteral("✕"));
        remove->setStyleSheet(QStringLiteral("color: red;"));
        // The index is fixed when the row is built and refers to the list of that moment, so a
        // changed list needs its rows rebuilt, as setPlugins does.
        connect(remove, &QToolButton::clicked, this, [this, index] { emit deletePluginTapped(int(index)); });
        line->addWidget(remove);
        rows->addWidget(row);
    }
}

// Measured in a document of its own, so the height is known before the label exists. At the
// initial table width of 390 the text is laid out 360 wide, and 40 is added to the result.
int EditorRows::pluginsIntroHeight() const
{
    QTextDocument text;
    text.setHtml(pluginsIntroText());
    text.setTextWidth(m_tableWidth - 30);
    return int(text.size().height()) + 40;
}

} // namespace vq::config
