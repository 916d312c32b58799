#pragma once

#include "platform/Keychain.h"
#include "platform/SignInClient.h"
#include "standin/signin-service/SignInService.h"

#include <QSslConfiguration>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vq::test {

// Records how sign-ins end and shows the client's screen as a presenter would.
struct RecordingSignInDelegate : platform::SignInDelegate, platform::SignInUiDelegate
{
    void signInSucceeded(const platform::SignInUser &signedIn) override { user = signedIn; }
    void signInFailed(const platform::SignInError &failure) override { error = failure; }
    void presentSignInScreen(platform::SignInWebDialog *shown) override;
    void dismissSignInScreen(platform::SignInWebDialog *leaving) override;

    bool finished() const { return user || error; }
    void reset();

    std::optional<platform::SignInUser> user;
    std::optional<platform::SignInError> error;
    int presented = 0;
    int dismissed = 0;
    platform::SignInWebDialog *screen = nullptr;
};

// The stand-in provider over TLS with one account, and a client that trusts it.
class SignInFixture : public ::testing::Test
{
protected:
    static constexpr const char *clientId = "standin-client.apps.example";
    static constexpr const char *userId = "104200000000000000001";

    SignInFixture();
    ~SignInFixture() override;

    std::unique_ptr<platform::SignInClient> makeClient();
    // Starts a sign-in of the given kind and waits until the delegate hears how it ended.
    bool signInAndWait();
    bool signInSilentlyAndWait();
    bool waitForOutcome();
    bool storedAuthorization();

    QSslConfiguration m_previousTls;
    standin::SignInService m_service{QString::fromLatin1(clientId)};
    platform::Keychain m_keychain{platform::Keychain::Storage::MemoryOnly};
    RecordingSignInDelegate m_delegate;
    std::unique_ptr<platform::SignInClient> m_client;
};

} // namespace vq::test
