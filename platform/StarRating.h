#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

namespace vq::platform {

// A row of stars showing a rating in whole stars: star i (from 0) is full when the rating is at
// least i + 1. The star images are templates: only their alpha counts, drawn in the tint
// colour. An editable control takes a tap or a drag as the rating of the star under it and
// tells the change callback; setting the rating from code tells nobody.
class StarRating : public QWidget
{
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(double rating)>;

    explicit StarRating(QWidget *parent = nullptr);

    void setStarImages(const QImage &emptyStar, const QImage &fullStar);
    void setMaximumRating(int stars);
    int maximumRating() const { return m_maximumRating; }
    void setHorizontalMargin(int margin);
    void setTintColor(const QColor &color);
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }

    double rating() const { return m_rating; }
    void setRating(double rating);
    // The number of stars drawn full.
    int fullStars() const;

    void setChangeCallback(ChangeCallback callback) { m_changed = std::move(callback); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QRectF starRect(int index) const;
    void rateAt(double x);

    QImage m_emptyStar;
    QImage m_fullStar;
    int m_maximumRating = 5;
    int m_horizontalMargin = 0;
    QColor m_tint = QColor(0, 122, 255);
    bool m_editable = false;
    double m_rating = 0;
    ChangeCallback m_changed;
};

} // namespace vq::platform
