#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QPointer>

class QLabel;
class QTextDocument;

namespace vq::platform {
class ActivityIndicator;
class StarRating;
} // namespace vq::platform

namespace vq::worlds {

// One row of the Worlds table, of a fixed height; it reports taps.
class WorldRow : public QFrame
{
    Q_OBJECT
public:
    explicit WorldRow(QWidget *parent = nullptr);

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A header of a list section: white text on the accent colour.
QWidget *makeSectionHeader(const QString &title, int height);

// An intro row: the text wrapped over as many lines as it needs.
class IntroRow : public WorldRow
{
    Q_OBJECT
public:
    explicit IntroRow(QTextDocument *text, QWidget *parent = nullptr);
    // The text laid out at the width less 30 points, plus 40 points.
    static double heightFor(const QTextDocument &text, double width);
    QString plainText() const;

private:
    QLabel *m_label;
};

// A row with an image, a text and a smaller detail text under it, and an optional accessory at
// its right end.
class SubtitleRow : public WorldRow
{
    Q_OBJECT
public:
    SubtitleRow(const QImage &image, const QString &text, const QString &detail,
                QWidget *accessory, QWidget *parent = nullptr);
    QString text() const;
    QString detail() const;
    QWidget *accessory() const { return m_accessory; }

private:
    QLabel *m_text;
    QLabel *m_detail;
    QPointer<QWidget> m_accessory;
};

// A catalogue world over its preview, filled to the row and cropped: title, star rating,
// downloads and the world's state. Without a preview only a spinning activity indicator shows.
class CatalogueRow : public WorldRow
{
    Q_OBJECT
public:
    explicit CatalogueRow(QWidget *parent = nullptr);

    void setWorld(const QString &title, double rating, const QString &downloads);
    void setState(const QString &state, const QColor &colour);
    void setPreview(const QImage &preview);
    void showLoading();

    bool hasPreview() const { return !m_preview.isNull(); }
    bool isLoading() const;
    QString title() const;
    QString state() const;
    QString downloads() const;
    const platform::StarRating &stars() const { return *m_stars; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showDetails(bool shown);

    QImage m_preview;
    QLabel *m_title;
    QWidget *m_box;
    platform::StarRating *m_stars;
    QLabel *m_downloads;
    QLabel *m_state;
    platform::ActivityIndicator *m_activity;
    QWidget *m_shade;
};

} // namespace vq::worlds
