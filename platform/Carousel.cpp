/*
 * Shows item views around a current index and recycles those that drop out. Loading data and
 * scrolling set m_count and m_current, then arrange picks the indices that get a view and layOut
 * gives the views their size, place and stacking. Views that leave go to m_reusable and are
 * offered to the data source. m_itemSizes keeps each view's unscaled size, because layOut
 * overwrites the real one.
 */
#include "platform/Carousel.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace vq::platform {

namespace {

constexpr double neighbourScale = 0.7;
constexpr double neighbourSpacing = 0.35; // of the current item's width

} // namespace

Carousel::Carousel(QWidget *parent) : QWidget(parent) {}

void Carousel::setDataSource(DataSource dataSource)
{
    m_dataSource = std::move(dataSource);
    reloadData();
}

void Carousel::reloadData()
{
    for (const QPointer<QWidget> &view : std::as_const(m_shown)) {
        if (view)
            m_reusable.append(view);
    }
    m_shown.clear();
    m_count = m_dataSource.numberOfItems ? std::max(m_dataSource.numberOfItems(), 0) : 0;
    // Keeps the position if it still exists: with current 7 and a new count of 3 it becomes 2, and
    // with no items 0.
    m_current = std::clamp(m_current, 0, std::max(m_count - 1, 0));
    arrange();
}

int Carousel::wrapped(int index) const
{
    if (!m_wraps || m_count == 0)
        return index;
    // The remainder of a negative number is negative in C++, hence the added count: with 5 items,
    // -1 gives -1 + 5 = 4, and 7 gives 2.
    return ((index % m_count) + m_count) % m_count;
}

void Carousel::scrollToItem(int index)
{
    if (m_count == 0)
        return;
    m_current = m_wraps ? wrapped(index) : std::clamp(index, 0, m_count - 1);
    arrange();
}

bool Carousel::showNext()
{
    if (m_count == 0 || (!m_wraps && m_current + 1 >= m_count))
        return false;
    scrollToItem(m_current + 1);
    return true;
}

bool Carousel::showPrevious()
{
    if (m_count == 0 || (!m_wraps && m_current == 0))
        return false;
    scrollToItem(m_current - 1);
    return true;
}

QWidget *Carousel::itemView(int index) const
{
    return m_shown.value(index);
}

// Gives each item near the current one a view, taking views of items that moved away first.
void Carousel::arrange()
{
    QMap<int, QPointer<QWidget>> wanted;
    // take() moves a view that stays out of m_shown, so what is left there afterwards has left the
    // arrangement. With wrapping and few items the same index comes up twice: 3 items around 0
    // give 1, 2, 0, 1, 2, and contains() drops the repeats.
    for (int offset = -visibleNeighbours; offset <= visibleNeighbours; ++offset) {
        const int index = wrapped(m_current + offset);
        if (index >= 0 && index < m_count && !wanted.contains(index))
            wanted.insert(index, m_shown.take(index));
    }
    for (const QPointer<QWidget> &view : std::as_const(m_shown)) {
        if (view) {
            view->hide();
            m_reusable.append(view);
        }
    }
    m_shown.clear();
    for (auto item = wanted.begin(); item != wanted.end(); ++item) {
        if (item.value() || !m_dataSource.viewForItem)
            continue;
        QWidget *reusable = m_reusable.isEmpty() ? nullptr : m_reusable.takeLast().data();
        QWidget *view = m_dataSource.viewForItem(item.key(), reusable);
        // The data source made another view instead, so the offered one is discarded. Its size
        // entry goes too, or a later widget at the same address would inherit it.
        if (reusable && view != reusable) {
            m_itemSizes.remove(reusable);
            reusable->deleteLater();
        }
        if (view) {
            view->setParent(this);
            // Arranging scales views: each keeps the size it came with.
            if (!m_itemSizes.contains(view))
                m_itemSizes.insert(view, view->size());
        }
        item.value() = view;
    }
    m_shown = wanted;
    layOut();
}

void Carousel::layOut()
{
    // Farther items first, so that nearer ones stack above them.
    QList<int> order = m_shown.keys();
    // With wrapping the shorter way round counts: of 5 items with 0 current, item 4 is min(4, 1) =
    // 1 away.
    const auto distance = [this](int index) {
        int d = std::abs(index - m_current);
        return m_wraps ? std::min(d, m_count - d) : d;
    };
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return distance(a) > distance(b); });
    for (int index : order) {
        QWidget *view = m_shown.value(index);
        if (!view)
            continue;
        // The signed form of the same rule: item 4 of 5 seen from 0 has offset 4, more than 5 / 2
        // = 2, so it becomes -1 and stands on the left.
        int offset = index - m_current;
        if (m_wraps && std::abs(offset) > m_count / 2)
            offset += offset > 0 ? -m_count : m_count;
        const QSize full = m_itemSizes.value(view, view->size());
        const double scale = offset == 0 ? 1.0 : neighbourScale;
        const QSize shown(int(full.width() * scale), int(full.height() * scale));
        // For a view 100 wide, the first neighbour's centre lies 35 + 30 = 65 from the middle and
        // the second's 70 + 30 = 100; the extra 0.3 sets the current item apart.
        const double centreX = width() / 2.0 + offset * full.width() * neighbourSpacing
            + (offset == 0 ? 0 : (offset > 0 ? 1 : -1) * full.width() * 0.3);
        view->setGeometry(int(centreX - shown.width() / 2.0), (height() - shown.height()) / 2,
                          shown.width(), shown.height());
        view->show();
        view->raise();
    }
}

void Carousel::resizeEvent(QResizeEvent *)
{
    layOut();
}

void Carousel::mousePressEvent(QMouseEvent *event)
{
    m_pressX = event->position().x();
}

void Carousel::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging left gives a negative distance and brings the next item.
    const double moved = event->position().x() - m_pressX;
    if (moved <= -swipeDistance)
        showNext();
    else if (moved >= swipeDistance)
        showPrevious();
}

} // namespace vq::platform
