/*
 * Checks the two rules for nicknames: which edits the text field accepts while typing, and how
 * long a name must be before OK is allowed.
 */
#include "app/Nickname.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

using vq::platform::TextChange;
namespace nickname = vq::app::nickname;

TEST(NicknameField, TakesOnlyLowercaseLettersDigitsAndUnderscoreUpToSixteen)
{
    const struct
    {
        // Holds the current text, the start and length of the replaced range, and the replacement.
        // {"ada", 1, 1, ""} removes the "d" and leaves "aa", which is accepted although it is too
        // short for OK: the minimum is not enforced while editing.
        TextChange change;
        bool accepted;
    } cases[] = {
        {{"ada", 3, 0, "x"}, true},
        {{"ada", 3, 0, "_9"}, true},
        {{"ada", 3, 0, "A"}, false},
        {{"ada", 3, 0, " "}, false},
        {{"ada", 3, 0, "-"}, false},
        {{"ada", 3, 0, "é"}, false},
        {{"ada", 3, 0, "lovelace_Z"}, false}, // a paste with one capital is refused whole
        {{"ada", 1, 1, ""}, true},            // deleting
        {{"ada", 2, 2, ""}, false},           // a range beyond the end
        {{"abcdefghijklmno", 15, 0, "p"}, true},
        {{"abcdefghijklmnop", 16, 0, "q"}, false}, // the 17th character
        {{"abcdefghijklmnop", 0, 1, "q"}, true},   // replacing keeps the length
    };
    for (const auto &testCase : cases) {
        EXPECT_EQ(nickname::acceptsChange(testCase.change), testCase.accepted)
            << testCase.change.current.toStdString() << " + " << testCase.change.replacement.toStdString();
    }
}

TEST(NicknameField, OkNeedsThreeCharacters)
{
    // Two and three characters sit on either side of the limit.
    EXPECT_FALSE(nickname::isLongEnough(QStringLiteral("ab")));
    EXPECT_TRUE(nickname::isLongEnough(QStringLiteral("abc")));
}
