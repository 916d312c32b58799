/*
 * Holds the incremental validator to the same verdict as decodeStrictUtf8 over a table of valid
 * and malformed byte sequences, fed whole and byte by byte, and checks that a bad byte is not
 * forgiven later.
 */
#include "platform/Utf8.h"
#include "platform/Utf8Validator.h"

#include <gtest/gtest.h>

using vq::platform::Utf8Validator;

namespace {

struct Utf8Case
{
    const char *label;
    QByteArray bytes;
    bool valid;
};

// Several rows sit on the edges of well-formed UTF-8: F4 8F BF BF is U+10FFFF, and F4 90 80 80
// would be one past it. The NUL row states its length of 3, because a length taken from the
// literal would stop at the zero byte.
const Utf8Case utf8Cases[] = {
    {"empty", QByteArray(), true},
    {"ASCII longer than a word", "key: value\nother: 1\n", true},
    {"NUL byte", QByteArray("a\0b", 3), true},
    {"two-byte letter", "caf\xC3\xA9", true},
    {"three-byte letter", "\xE6\x97\xA5\xE6\x9C\xAC", true},
    {"four-byte emoji", "\xF0\x9F\x98\x80 ok", true},
    {"byte-order mark", "\xEF\xBB\xBFtext", true},
    {"noncharacter U+FFFF", "\xEF\xBF\xBF", true},
    {"highest code point", "\xF4\x8F\xBF\xBF", true},
    {"lone continuation byte", "abc\x80", false},
    {"overlong slash", "\xC0\xAF", false},
    {"overlong three-byte", "\xE0\x80\xAF", false},
    {"surrogate", "\xED\xA0\x80", false},
    {"above U+10FFFF", "\xF4\x90\x80\x80", false},
    {"F5 lead", "\xF5\x80\x80\x80", false},
    {"cut off at the end", "ok \xE6\x97", false},
    {"lead followed by ASCII", "\xC3" "A", false},
    {"invalid byte after many ASCII words", QByteArray(100, 'x') + "\xFF" + QByteArray(20, 'y'), false},
};

} // namespace

TEST(Utf8Validator, AnswersAsTheStrictDecoderWhetherFedWholeOrByteByByte)
{
    for (const Utf8Case &test : utf8Cases) {
        SCOPED_TRACE(test.label);
        Utf8Validator whole;
        whole.feed(test.bytes);
        // isComplete() also has to reject input that ends inside a character.
        EXPECT_EQ(whole.isComplete(), test.valid);

        // Single bytes split each multi-byte character, so the validator must carry the unfinished
        // part from call to call.
        Utf8Validator pieces;
        for (char byte : test.bytes)
            pieces.feed(QByteArrayView(&byte, 1));
        EXPECT_EQ(pieces.isComplete(), test.valid);

        EXPECT_EQ(vq::platform::decodeStrictUtf8(test.bytes).has_value(), test.valid)
            << "the listing and the editor must agree on what is text";
    }
}

TEST(Utf8Validator, StaysWrongAfterTheFirstBadByte)
{
    Utf8Validator validator;
    EXPECT_FALSE(validator.feed("\xFF"));
    EXPECT_FALSE(validator.feed("plain text"));
    EXPECT_FALSE(validator.isValidSoFar());
    EXPECT_FALSE(validator.isComplete());
}
