#pragma once

#include "host/RichText.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>
#include <variant>

namespace vq::host {

// One escape code of the server's output and where it takes effect in the clean text.
struct SGRCodeRecord
{
    quint32 code = 0;
    qsizetype location = 0; // UTF-16 units into the clean text
    bool hasExtended = false; // 38 carries the two values that follow it
    quint32 extendedType = 0;
    quint32 extendedColor = 0;

    friend bool operator==(const SGRCodeRecord &, const SGRCodeRecord &) = default;
};

enum class SGRAttributeName { Font, ForegroundColor, UnderlineStyle, BackgroundColor };
inline constexpr std::size_t attributeNameCount = 4;

struct SGRAttributeRun
{
    qsizetype start = 0;
    qsizetype length = 0;
    SGRAttributeName attributeName = SGRAttributeName::Font;
    std::variant<QFont, QColor, int> attributeValue;
};

struct HsbComponents
{
    float hue = 0;
    float saturation = 0;
    float brightness = 0;
};

HsbComponents hsbComponentsOfColor(const QColor &color);

// Turns one chunk of the server's console output, with its SGR escape sequences, into rich
// text. Each chunk starts in the default colour and font: nothing carries over between chunks.
class Chromule
{
public:
    static constexpr int singleUnderline = 1;
    static constexpr int doubleUnderline = 9;
    // Qt draws one underline style for both; the requested style stays readable here.
    static constexpr int underlineStyleProperty = QTextFormat::UserProperty + 1;
    static constexpr qsizetype extendedColorCount = 240;

    Chromule();

    const QFont &font() const { return m_font; }
    void setFont(const QFont &font) { m_font = font; }
    const QColor &defaultStringColor() const { return m_defaultStringColor; }
    void setDefaultStringColor(const QColor &color) { m_defaultStringColor = color; }
    // Colours that replace the palette's for single codes.
    QMap<quint32, QColor> &ansiColors() { return m_ansiColors; }
    const std::array<QColor, extendedColorCount> &extendedColors() const { return m_colors; }

    RichText attributedStringWithANSIEscapedString(const QString &text) const;
    QList<SGRAttributeRun> attributesForString(const QString &text,
                                               QString *cleanString = nullptr) const;
    static QList<SGRCodeRecord> escapeCodesForString(const QString &text, QString &cleanString);
    static bool sgrCodeEndsFormattingIntroducedByCode(quint32 candidate, quint32 opening);
    QColor colorForSGRCode(quint32 code) const;

    // Rich formatting back to escape codes.
    static QString ansiEscapedStringWithCodesAndLocations(QList<SGRCodeRecord> codes,
                                                          const QString &cleanString);
    int sgrCodeForColor(const QColor &color, bool isForegroundColor) const;
    // An invalid colour stands for no colour and gives -1.
    int closestSGRCodeForColor(const QColor &color, bool isForegroundColor) const;

    // The underline style a converted format asks for: 0, singleUnderline or doubleUnderline.
    static int underlineStyle(const QTextCharFormat &format);

private:
    void initialize_colors_256();
    std::optional<SGRAttributeRun> runOpenedBy(const SGRCodeRecord &record) const;

    QFont m_font;
    QColor m_defaultStringColor;
    QMap<quint32, QColor> m_ansiColors;
    std::array<QColor, extendedColorCount> m_colors;
};

} // namespace vq::host
