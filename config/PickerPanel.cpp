/*
 * Covers a widget with a dimmed layer and shows a white panel at its bottom, with a list under a
 * toolbar that holds Done and, if asked for, two segment buttons. The constructor shows the panel
 * with an empty list; the owner fills it through setRows. A click on a segment or on Done is
 * passed on as a signal, and the owner reads the choice back with segment and selectedRow.
 */
#include "config/PickerPanel.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QToolButton>

namespace vq::config {

namespace {

constexpr int toolbarHeight = 44;

QToolButton *segmentButton(const QString &title, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(title);
    button->setCheckable(true);
    button->setFixedSize(100, 24);
    return button;
}

} // namespace

PickerPanel::PickerPanel(QWidget *over, Segments segments, int segment)
    : platform::CoverOverlay(over),
      m_panel(new QFrame(this)),
      m_list(new QListWidget(m_panel)),
      m_done(new QToolButton(m_panel))
{
    m_panel->setObjectName(QStringLiteral("pickerPanel"));
    m_panel->setStyleSheet(QStringLiteral("#pickerPanel { background: white; border: 5px solid white; }"));
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(5, 5, 5, 5);
    auto *toolbar = new QHBoxLayout;
    toolbar->addStretch(1);
    if (segments == Segments::NewOrExisting) {
        m_segments = new QButtonGroup(this);
        for (const QString &title : {tr("New"), tr("Existing")}) {
            QToolButton *button = segmentButton(title, m_panel);
            // The id is the number of buttons added so far, so New gets 0 and Existing gets 1.
            m_segments->addButton(button, int(m_segments->buttons().size()));
            toolbar->addWidget(button);
        }
        setSegment(segment);
        // idClicked reports clicks, not changes made in code, so setSegment does not emit
        // segmentChanged.
        connect(m_segments, &QButtonGroup::idClicked, this, &PickerPanel::segmentChanged);
        toolbar->addStretch(1);
    }
    m_done->setText(tr("Done"));
    connect(m_done, &QToolButton::clicked, this, &PickerPanel::donePressed);
    toolbar->addWidget(m_done);
    column->addLayout(toolbar);
    column->addWidget(m_list, 1);
    coverView(over);
    show();
}

void PickerPanel::setRows(const QStringList &richTextRows, int selectedRow)
{
    m_list->clear();
    for (const QString &row : richTextRows) {
        auto *item = new QListWidgetItem(m_list);
        auto *label = new QLabel(row);
        label->setTextFormat(Qt::RichText);
        label->setAlignment(Qt::AlignCenter);
        QFont font = label->font();
        font.setPointSize(13);
        label->setFont(font);
        // The row is as large as its text, else the list draws it at its own small height.
        item->setSizeHint(label->sizeHint());
        m_list->setItemWidget(item, label);
    }
    setSelectedRow(selectedRow);
    // With no rows there is nothing to choose, so Done is disabled.
    m_done->setEnabled(!richTextRows.isEmpty());
}

int PickerPanel::selectedRow() const
{
    return m_list->currentRow();
}

void PickerPanel::setSelectedRow(int row)
{
    // A row outside the list leaves the current selection as it is.
    if (row >= 0 && row < m_list->count())
        m_list->setCurrentRow(row);
}

int PickerPanel::segment() const
{
    // Without segment buttons the answer is 0, the same as for New.
    return m_segments ? m_segments->checkedId() : 0;
}

void PickerPanel::setSegment(int segment)
{
    if (m_segments && m_segments->button(segment))
        m_segments->button(segment)->setChecked(true);
}

QToolButton *PickerPanel::doneButton() const
{
    return m_done;
}

void PickerPanel::paintEvent(QPaintEvent *)
{
    // Alpha 128 of 255 lets about half of the covered screen show through.
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 128));
}

void PickerPanel::resizeEvent(QResizeEvent *event)
{
    platform::CoverOverlay::resizeEvent(event);
    // The lower third of the screen and the toolbar above it.
    const int height = this->height();
    // For a height of 900 the panel starts at 600 - 44 = 556 and is 300 + 44 = 344 high, which
    // ends it at the bottom edge.
    m_panel->setGeometry(0, 2 * height / 3 - toolbarHeight, width(), height / 3 + toolbarHeight);
}

} // namespace vq::config
