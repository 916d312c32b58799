// One chunk of the program's console output converted from its escape codes to rich text: the
// text shown is the chunk without its escape sequences, covered by contiguous format runs.
#include "fuzz/support/FuzzSupport.h"
#include "host/Chromule.h"

namespace {

// What the console shows of a chunk: every ESC "[" sequence runs to its final byte (64 to 126)
// or, cut off, to the chunk's end. Chunks of two units or fewer are shown as they are.
QString withoutEscapes(const QString &chunk)
{
    if (chunk.size() <= 2)
        return chunk;
    QString shown;
    for (qsizetype at = 0; at < chunk.size(); ++at) {
        if (chunk[at] != u'\x1b' || at + 1 >= chunk.size() || chunk[at + 1] != u'[') {
            shown += chunk[at];
            continue;
        }
        at += 2;
        while (at < chunk.size() && !(chunk[at].unicode() >= 64 && chunk[at].unicode() <= 126))
            ++at;
    }
    return shown;
}

bool runsCover(const vq::host::RichText &text)
{
    qsizetype next = 0;
    for (const auto &run : text.runs()) {
        if (run.start != next || run.length <= 0)
            return false;
        next += run.length;
    }
    return next == text.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    vq::fuzz::ensureGuiApplication();
    static const vq::host::Chromule converter;
    const QString chunk = vq::fuzz::textOf(data, size);
    const vq::host::RichText shown = converter.attributedStringWithANSIEscapedString(chunk);
    vq::fuzz::require(shown.text() == withoutEscapes(chunk),
                      "the text shown is the chunk without its escape sequences");
    vq::fuzz::require(runsCover(shown), "the format runs cover the text, one after the other");

    QString clean;
    const auto codes = vq::host::Chromule::escapeCodesForString(chunk, clean);
    for (const auto &code : codes)
        vq::fuzz::require(code.location >= 0 && code.location <= clean.size(),
                          "every code takes effect inside the clean text");
    vq::host::Chromule::ansiEscapedStringWithCodesAndLocations(codes, clean);
    return 0;
}
