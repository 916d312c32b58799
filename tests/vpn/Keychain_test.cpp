/*
 * Checks the keychain with both of its storage kinds: writing, replacing, looking up and removing
 * an item, and the reference that stands for it. Keychain calls answer through callbacks, so await
 * turns a call into a plain return value by running the event loop, and the fixture's helpers wrap
 * their calls that way. The main test gets a reference for an item and then fetches the secret by
 * that reference alone. Two tests outside the fixture cover the store shared within the process
 * and the form of a reference.
 */
#include "platform/Keychain.h"

#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace vq::platform {
namespace {

// Runs one asynchronous keychain call to its completion.
template<typename Value, typename Call>
Value await(Call call)
{
    // Empty means no answer yet. When Value is itself an optional, the outer level keeps an answer
    // of nullopt apart from a missing answer.
    std::optional<Value> result;
    call([&result](Value value) { result = std::move(value); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
    // After 10 seconds without an answer the expectation above has failed already, and the caller
    // gets false or nullopt.
    return result.value_or(Value{});
}

class KeychainTest : public ::testing::TestWithParam<Keychain::Storage>
{
protected:
    // A service of its own, so that a machine with a secret service keeps the owner's items.
    const KeychainItem item{QStringLiteral("vq-test-keychain"), QStringLiteral("s")};
    Keychain keychain{GetParam()};

    bool write(const QByteArray &secret)
    {
        return await<bool>([&](auto done) { keychain.write(item, secret, done); });
    }
    bool remove()
    {
        return await<bool>([&](auto done) { keychain.remove(item, done); });
    }
    std::optional<QByteArray> reference()
    {
        return await<std::optional<QByteArray>>(
            [&](auto done) { keychain.persistentReference(item, done); });
    }
    std::optional<QByteArray> secret(const QByteArray &reference)
    {
        return await<std::optional<QByteArray>>(
            [&](auto done) { keychain.secret(reference, done); });
    }
};

TEST_P(KeychainTest, referenceNamesTheItemUntilItIsRemoved)
{
    // Clears an item that an earlier run may have left in a system store; remove succeeds either
    // way.
    ASSERT_TRUE(remove());
    EXPECT_EQ(reference(), std::nullopt);

    ASSERT_TRUE(write("first"));
    ASSERT_TRUE(write("second")); // replaces: one item, the latest secret
    const std::optional<QByteArray> found = reference();
    ASSERT_TRUE(found.has_value());
    EXPECT_FALSE(found->contains("second")); // a reference, not the secret
    EXPECT_EQ(secret(*found), QByteArray("second"));

    ASSERT_TRUE(remove());
    EXPECT_EQ(reference(), std::nullopt);
    // The reference taken earlier is still well formed but names nothing now.
    EXPECT_EQ(secret(*found), std::nullopt);
    EXPECT_TRUE(remove()); // a missing item is no error
}

INSTANTIATE_TEST_SUITE_P(Storages, KeychainTest,
                         ::testing::Values(Keychain::Storage::MemoryOnly,
                                           Keychain::Storage::SystemWithMemoryFallback));

TEST(KeychainMemory, isSharedByTheKeychainsOfTheProcess)
{
    const KeychainItem item{QStringLiteral("vq-test-shared"), QStringLiteral("s")};
    Keychain writer(Keychain::Storage::MemoryOnly);
    Keychain reader(Keychain::Storage::MemoryOnly);
    bool written = false;
    writer.write(item, "shared", [&](bool ok) { written = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return written; }));
    std::optional<QByteArray> secret;
    reader.secret(Keychain::referenceOf(item), [&](auto found) { secret = found; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return secret.has_value(); }));
    EXPECT_EQ(secret, QByteArray("shared"));
}

TEST(KeychainReference, isStableAndRejectsForeignBytes)
{
    // The colon and slash in the service name have to survive the way into the reference and back.
    const KeychainItem item{QStringLiteral("VPN:x/y"), QStringLiteral("s")};
    EXPECT_EQ(Keychain::referenceOf(item), Keychain::referenceOf(item));
    EXPECT_EQ(Keychain::itemOf(Keychain::referenceOf(item)), item);
    // Nothing at all, a missing prefix, one field and three fields: none may yield a half-filled
    // item.
    for (const QByteArray &foreign : {QByteArray(), QByteArray("VPN:s"), QByteArray("vq-keychain:a"),
                                     QByteArray("vq-keychain:a:b:c")})
        EXPECT_EQ(Keychain::itemOf(foreign), std::nullopt) << foreign.constData();
}

} // namespace
} // namespace vq::platform
