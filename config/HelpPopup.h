#pragma once

#include "config/EditorHelp.h"
#include "platform/CoverOverlay.h"

#include <QPointer>

class QTextEdit;

namespace vq::config {

// A help text over the configuration editor: the editor dimmed, the text in a white box at its
// centre (scrolling when taller than the box), and any tap on the editor, the box included,
// closes it. It deletes itself once closed.
class HelpPopup : public platform::CoverOverlay
{
    Q_OBJECT
public:
    // Covers `editorView`; `screen` is the size the box is measured against.
    HelpPopup(const QList<HelpPiece> &pieces, QSize screen, QWidget *editorView);

    QWidget *box() const { return m_box; }
    QTextEdit *textView() const { return m_text; }

    void close();

signals:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void centreBox();

    QWidget *m_box;
    QTextEdit *m_text;
    bool m_closed = false;
};

} // namespace vq::config
