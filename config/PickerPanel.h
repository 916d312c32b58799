#pragma once

#include "platform/CoverOverlay.h"

#include <QStringList>

class QButtonGroup;
class QFrame;
class QListWidget;
class QToolButton;

namespace vq::config {

// A picker over the dimmed editor: a white panel across the lower third with a toolbar (an
// optional "New" / "Existing" switch, and Done) above a one-column list of rich-text rows. It
// closes only through Done.
class PickerPanel : public platform::CoverOverlay
{
    Q_OBJECT
public:
    enum class Segments { None, NewOrExisting };

    PickerPanel(QWidget *over, Segments segments, int segment);

    void setRows(const QStringList &richTextRows, int selectedRow);
    int selectedRow() const;
    void setSelectedRow(int row);
    // 0 "New", 1 "Existing".
    int segment() const;
    void setSegment(int segment);
    QToolButton *doneButton() const;

signals:
    void segmentChanged(int segment);
    void donePressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QFrame *m_panel;
    QListWidget *m_list;
    QToolButton *m_done;
    QButtonGroup *m_segments = nullptr;
};

} // namespace vq::config
