#include "config/HelpPopup.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTextEdit>

namespace vq::config {

namespace {

constexpr int boxInset = 10;

// The text as the popup lays it out: at the popup's text width, without margins of its own.
QSizeF laidOutSize(const QList<HelpPiece> &pieces, QSize screen)
{
    QTextDocument document;
    document.setDocumentMargin(0);
    editorHelp::fill(document, pieces);
    document.setTextWidth(editorHelp::textWidth(screen));
    return {document.idealWidth(), document.size().height()};
}

} // namespace

HelpPopup::HelpPopup(const QList<HelpPiece> &pieces, QSize screen, QWidget *editorView)
    : platform::CoverOverlay(editorView), m_box(new QWidget(this)), m_text(new QTextEdit(m_box))
{
    const editorHelp::PopupSize size = editorHelp::popupSize(screen, laidOutSize(pieces, screen));
    m_box->setObjectName(QStringLiteral("helpBox"));
    m_box->setAutoFillBackground(true);
    m_box->setStyleSheet(QStringLiteral("#helpBox { background: white; }"));
    m_box->resize(size.box);

    // The text view's margins give the text the width it was measured at.
    m_text->document()->setDocumentMargin(boxInset);
    editorHelp::fill(*m_text->document(), pieces);
    // Filling leaves the view's cursor at the end, and the view scrolls to its cursor.
    m_text->moveCursor(QTextCursor::Start);
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setStyleSheet(QStringLiteral("background: white;"));
    m_text->setGeometry(QRect(QPoint(boxInset, boxInset), size.text));
    m_text->viewport()->installEventFilter(this);

    coverView(editorView);
    centreBox();
    show();
}

void HelpPopup::close()
{
    if (m_closed)
        return;
    m_closed = true;
    hide();
    emit closed();
    deleteLater();
}

bool HelpPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text->viewport() && event->type() == QEvent::MouseButtonRelease) {
        close();
        return true;
    }
    return platform::CoverOverlay::eventFilter(watched, event);
}

void HelpPopup::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void HelpPopup::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    close();
}

void HelpPopup::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 128));
}

void HelpPopup::resizeEvent(QResizeEvent *event)
{
    platform::CoverOverlay::resizeEvent(event);
    centreBox();
}

void HelpPopup::centreBox()
{
    m_box->move(rect().center() - m_box->rect().center());
}

} // namespace vq::config
