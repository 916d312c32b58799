/*
 * Turns push-notification JSON into the route the app should take. Each row parses a payload,
 * hands it to routePushPayload with the signed-in account and compares the whole result, so kind,
 * title and text are pinned together.
 */
#include "online/PushPayload.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using vq::online::PushRoute;
using vq::online::routePushPayload;
using Kind = PushRoute::Kind;

TEST(PushPayload, RoutedByTypeAndOnlyForTheSignedInAccount)
{
    struct Case { const char *payload; const char *signedIn; PushRoute route; };
    // A DM prefers atitle and amsg and falls back to the alert text. A toId must equal the
    // signed-in account, so "other" for "me" gives the default route.
    const Case cases[] = {
        {R"({"type":"DM","aps":{"alert":"hi"}})", "", {Kind::DirectMessage, "", "hi"}},
        {R"({"type":"DM","atitle":"T","amsg":"M","aps":{"alert":"hi"}})", "me", {Kind::DirectMessage, "T", "M"}},
        {R"({"type":"friendAccept","toId":"me","aps":{"alert":"a"}})", "me", {Kind::FriendAccept, "Friend Accepted!", "a"}},
        {R"({"type":"friendDecline","aps":{"alert":"d"}})", "", {Kind::FriendDecline, "Friend Declined!", "d"}},
        {R"({"type":"friendRequest","toId":"me","aps":{"alert":"r"}})", "me", {Kind::FriendRequest, "Friend Request!", "r"}},
        {R"({"type":"friendRequest","toId":"other","aps":{"alert":"r"}})", "me", {}},
        {R"({"type":"friendRequest","toId":"me","aps":{"alert":"r"}})", "", {}},
        {R"({"type":"somethingNew","aps":{"alert":"x"}})", "me", {}},
        {R"({"aps":{"alert":"x"}})", "me", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(routePushPayload(QJsonDocument::fromJson(c.payload).object(), QString::fromLatin1(c.signedIn)), c.route)
            << c.payload;
}
