#pragma once

#include "app/AppDelegate.h"
#include "app/tabViewController.h"
#include "platform/Keychain.h"
#include "platform/MainWindow.h"
#include "platform/MakerSettings.h"
#include "standin/account-service/AccountService.h"
#include "standin/account-service/AccountSessionRequests.h"
#include "standin/signin-service/SignInService.h"
#include "tests/support/TestEnvironment.h"

#include <QSslConfiguration>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vq::platform {
class Alert;
}

namespace vq::test {

// The whole sign-in road in process: the stand-in provider and account service over one test
// CA, and the central controller with the home screen in its window.
class AccountRoadFixture : public ::testing::Test
{
protected:
    static constexpr const char *playerId = "104200000000000000042";

    AccountRoadFixture();
    ~AccountRoadFixture() override;

    // A fresh launch up to the end of start-up; the keychain stays from launch to launch.
    void launch();
    void closeApp();
    platform::Alert *waitForAlert(const QString &title);
    bool waitUntil(const std::function<bool()> &condition);
    // Signs in through the screen (auto-approved) and waits for the end of the road.
    bool signInWithNickname(const QString &nickname);

    QTemporaryDir m_tls;
    QSslConfiguration m_previousTls;
    standin::SignInService m_provider{QStringLiteral("road-client.apps.example")};
    standin::AccountService m_accounts{{QStringLiteral("p4thp4thp4thp4thp4thp4thp4t"),
                                        QStringLiteral("s4lt")}};
    standin::AccountSessionRequests m_requests{m_accounts};
    std::optional<platform::MakerSettings> m_settings;
    platform::Keychain m_keychain{platform::Keychain::Storage::MemoryOnly};
    ScopedAppFolders m_folders;
    std::unique_ptr<app::AppDelegate> m_app;
    app::tabViewController *m_controller = nullptr;
    std::unique_ptr<platform::MainWindow> m_window;
    // Runs at each launch before start-up, on the fresh shared state.
    std::function<void(app::AppDelegate &)> m_beforeStartup;
};

} // namespace vq::test
