/*
 * Stacks header views, the rows layout and a stretch, in that order, inside one scrolled widget.
 */
#include "platform/TableView.h"

#include <QVBoxLayout>

namespace vq::platform {

TableView::TableView(QWidget *parent) : QScrollArea(parent), m_rows(new QVBoxLayout)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_rows->setSpacing(1);
    m_column->addLayout(m_rows);
    // Takes the spare height, so a few rows stay together at the top.
    m_column->addStretch(1);
    setWidget(content);
}

void TableView::addHeaderView(QWidget *view)
{
    m_column->insertWidget(m_column->indexOf(m_rows), view);
}

} // namespace vq::platform
