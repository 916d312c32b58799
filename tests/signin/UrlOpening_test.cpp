/*
 * Checks, as a table, how a URL to be opened is sorted into three outcomes: kept for the sign-in,
 * refused, or opened. The decision depends on the URL and on the authorization address passed with
 * it.
 */
#include "platform/Application.h"

#include <gtest/gtest.h>

using vq::platform::UrlOpening;
using vq::platform::classifyUrlToOpen;

TEST(UrlOpening, SignInPagesAndBrowserCallbacksStayInTheApp)
{
    const QUrl authorization(QStringLiteral("https://accounts.example.com/o/oauth2/auth"));
    // The query plays no part in the match, but host and path must agree in full:
    // accounts.example.com.other.net merely begins like the sign-in host and is opened, as is the
    // token path.
    const struct
    {
        const char *url;
        UrlOpening expected;
    } cases[] = {
        {"https://accounts.example.com/o/oauth2/auth?client_id=1&state=x", UrlOpening::KeepForSignIn},
        {"https://accounts.example.com/o/oauth2/auth", UrlOpening::KeepForSignIn},
        {"googlechrome-x-callback://x-callback-url/open/?url=https%3A%2F%2Fexample.com", UrlOpening::Refuse},
        {"https://accounts.example.com/o/oauth2/token", UrlOpening::Open},
        {"https://accounts.example.com.other.net/o/oauth2/auth", UrlOpening::Open},
        {"https://twitter.com/vesk", UrlOpening::Open},
        {"mailto:support@example.com?subject=Hello", UrlOpening::Open},
    };
    for (const auto &testCase : cases) {
        EXPECT_EQ(classifyUrlToOpen(QUrl(QString::fromLatin1(testCase.url)), authorization),
                  testCase.expected)
            << testCase.url;
    }
}
