#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace vq::platform {

// A carousel of item views in a cover-flow arrangement: the current item in the middle, its
// neighbours smaller and turned aside behind it. A swipe moves one item on; without wrapping it
// stops at the first and the last item. Views that leave the arrangement are offered to the data
// source again for another item.
class Carousel : public QWidget
{
    Q_OBJECT
public:
    struct DataSource
    {
        std::function<int()> numberOfItems;
        // The view of the item; `reusable` is a view that no item shows any more, or null. The
        // carousel owns what it gets.
        std::function<QWidget *(int index, QWidget *reusable)> viewForItem;
    };

    // Items beside the current one on each side that have a view.
    static constexpr int visibleNeighbours = 2;
    // A drag longer than this is a swipe.
    static constexpr int swipeDistance = 30;

    explicit Carousel(QWidget *parent = nullptr);

    void setDataSource(DataSource dataSource);
    void setWrapEnabled(bool wraps) { m_wraps = wraps; }
    bool wraps() const { return m_wraps; }

    // Asks the data source again for the count and for every shown item's view.
    void reloadData();
    int numberOfItems() const { return m_count; }
    int currentIndex() const { return m_current; }
    void scrollToItem(int index);
    // One item on or back; false at the end without wrapping.
    bool showNext();
    bool showPrevious();
    // The view showing the item, or null when it has none now.
    QWidget *itemView(int index) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int wrapped(int index) const;
    void arrange();
    void layOut();

    DataSource m_dataSource;
    bool m_wraps = false;
    int m_count = 0;
    int m_current = 0;
    QMap<int, QPointer<QWidget>> m_shown;
    QList<QPointer<QWidget>> m_reusable;
    QHash<const QWidget *, QSize> m_itemSizes;
    double m_pressX = 0;
};

} // namespace vq::platform
