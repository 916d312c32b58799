/*
 * Decodes in one stateless pass, so a sequence cut off at the end counts as an error instead of
 * awaiting more bytes.
 */
#include "platform/Utf8.h"

#include <QStringDecoder>

namespace vq::platform {

std::optional<QString> decodeStrictUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless
                                                     | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace vq::platform
