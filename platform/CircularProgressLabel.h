#pragma once

#include <QColor>
#include <QFont>
#include <QVariantAnimation>
#include <QWidget>

namespace vq::platform {

// A ring that fills clockwise from the top as its progress grows, with a text in its middle
// and a small start label on the track where the progress begins. Progress changes move to
// the new value over half a second with a quadratic ease-out.
class CircularProgressLabel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int animationMilliseconds = 500;

    explicit CircularProgressLabel(QWidget *parent = nullptr);

    // The value the ring is heading to, from 0 to 1.
    double progress() const { return m_progress; }
    // The value drawn at this moment.
    double shownProgress() const { return m_shownProgress; }
    void setProgress(double progress);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QString startLabelText() const { return m_startLabelText; }
    void setStartLabelText(const QString &text);

    void setTextFont(const QFont &font);
    void setStartLabelFont(const QFont &font);
    void setTrackWidth(double width);
    void setProgressWidth(double width);
    void setRoundedCornersWidth(double width);
    void setFillColor(const QColor &color);
    void setTrackColor(const QColor &color);
    void setProgressColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_progress = 0;
    double m_shownProgress = 0;
    QVariantAnimation m_animation;
    QString m_text;
    QString m_startLabelText;
    QFont m_textFont;
    QFont m_startLabelFont;
    double m_trackWidth = 1;
    double m_progressWidth = 1;
    double m_roundedCornersWidth = 0;
    QColor m_fillColor = Qt::transparent;
    QColor m_trackColor = Qt::lightGray;
    QColor m_progressColor = Qt::black;
};

} // namespace vq::platform
