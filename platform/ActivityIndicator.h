/*
 * A widget that animates itself on its own timer at one of two preset sizes; its owner starts and
 * stops it and may recolour it while it turns.
 */
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace vq::platform {

// A spinning activity indicator: twelve spokes fading round. Hidden while stopped.
class ActivityIndicator : public QWidget
{
    Q_OBJECT
public:
    // The values are the side of the square widget in pixels, which the constructor casts to int.
    enum class Size { Small = 20, Large = 37 };

    explicit ActivityIndicator(Size size = Size::Large, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const;

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int spokeCount = 12;

    int m_side;
    QColor m_color = Qt::white;
    QTimer m_timer;
    int m_leadingSpoke = 0;
};

} // namespace vq::platform
