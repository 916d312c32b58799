#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace vq::platform {

// A plain list screen's table: rows stacked from the top, one point apart, in a frameless
// scroll area, under optional views that stand above the rows.
class TableView : public QScrollArea
{
    Q_OBJECT
public:
    explicit TableView(QWidget *parent = nullptr);

    // Adds a view above the rows, below those added before.
    void addHeaderView(QWidget *view);
    QVBoxLayout *rows() const { return m_rows; }

private:
    QVBoxLayout *m_column;
    QVBoxLayout *m_rows;
};

} // namespace vq::platform
