#pragma once

#include "host/CommandPort.h"
#include "host/RunFiles.h"
#include "host/ServerLauncher.h"
#include "online/HostingRegistration.h"
#include "online/InternalCommands.h"
#include "online/RelaySession.h"
#include "platform/MicrophonePermission.h"
#include "standin/account-service/AccountService.h"
#include "standin/account-service/AccountSessionRequests.h"
#include "standin/account-service/FriendsModel.h"
#include "standin/game-client/GameClient.h"
#include "standin/hosted-program/PackedSampleProgram.h"
#include "standin/relay-server/RelayAccountHandlers.h"
#include "standin/relay-server/StandInRelay.h"
#include "standin/tls/TestCertificates.h"
#include "store/AccountApiClient.h"
#include "tests/support/MachineWidePortLock.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

// The sample program hosted through the stand-in relay, with the stand-in account service
// (and its friends) answering the host's account requests, for remote game clients to play on.
namespace vq::online::e2e {

inline constexpr int waitMs = 30000;
inline const QString owner = QStringLiteral("owner-id");
inline const QString ownerName = QStringLiteral("Owner");
inline const QString salt = QStringLiteral("relay-signing-salt");
inline const QString password = QStringLiteral("sample,password0123456789");
inline const QString remoteHost = QStringLiteral("127.0.0.2");
// Everyone may use the voice and friend commands; the "voice" group talks without asking.
inline const QString permissionGroups = QStringLiteral(
    R"({"0":{"name":"default","perms":" help list v va vd vl vv fr fa "},)"
    R"("1":{"name":"voice","perms":" help list v va vd vl vv fr fa ","options":" voice "}})");

// The central controller's part in hosting: its account requests go through the account API
// client to the stand-in account service, which answers them through the stand-in relay.
class Controller : public HostingHost, public RelayHost, public InternalCommandHost
{
public:
    Controller(store::AccountApiClient &api, const QString &documents)
        : m_api(api), m_documents(documents)
    {
    }

    std::optional<QString> signedInUserId() override { return owner; }
    QString nickname() override { return ownerName; }
    QString publicAddress() override { return {}; }
    bool internetOn() override { return true; }
    bool ipInternetOn() override { return false; }
    QJsonObject runningConfiguration() override { return {{"server-name", "Sample"}}; }
    std::uint16_t lastReportedPlayerCount() override { return 0; }
    QString listVersion() override { return QStringLiteral("1"); }
    QString vpnAddress() override { return QStringLiteral("10.8.0.2"); }
    bool onWifi() override { return false; }
    QString documentsPath() override { return m_documents; }
    void sendHostingRequest(const QString &name, const QVariantMap &parameters,
                            HostingHost::ReplyHandler onReply) override
    {
        if (refusedRequests.contains(name))
            return; // a refused request has no completion
        m_api.sendServerRequest(name, parameters,
                                [onReply](const QString &data, const QByteArray &,
                                          const std::optional<store::ApiError> &error) {
                                    if (!error && onReply)
                                        onReply(data);
                                });
    }

    std::optional<BroadcastAccount> signedInAccount() override
    {
        return BroadcastAccount{owner, ownerName, "owner-session"};
    }
    // The device has Wi-Fi, so its own game client's LAN pings pass to the relay.
    QString currentWifiAddress() override { return QStringLiteral("192.168.0.20"); }
    void sendScriptMessage(const QString &message) override { m_commands.sendConsoleCommand(message); }
    void showConsoleWarning(const QString &line) override { warnings << line; }

    std::optional<QString> ownerUserId() override { return owner; }
    QString ownerNickname() override { return ownerName; }
    void sendStop() override { m_commands.sendStop(); }
    void sendPlayerRequest(const QString &name, const QVariantMap &parameters,
                           InternalCommandHost::ReplyHandler onReply) override
    {
        sendHostingRequest(name, parameters, std::move(onReply));
    }
    void requestMicrophonePermission(
        std::function<void(platform::MicrophoneAccess)> answer) override
    {
        m_microphone.requestRecordPermission(std::move(answer));
    }

    // A console command of the owner.
    void type(const QString &command) { m_commands.sendConsoleCommand(command); }
    // The owner is asked for the microphone again, as on a fresh install.
    void forgetMicrophoneAnswer() { QFile::remove(m_microphoneAnswers); }

    // Whether the machine has an audio input, which its microphone permission asks.
    bool hasAudioInput = true;
    // Account requests of these names are refused before they are sent.
    QStringList refusedRequests;
    // The red lines shown on the owner's console.
    QStringList warnings;

private:
    store::AccountApiClient &m_api;
    QString m_documents;
    host::CommandPort m_commands;
    const QString m_microphoneAnswers = m_documents + QStringLiteral("/privacy.ini");
    platform::MicrophonePermission m_microphone{m_microphoneAnswers, QStringLiteral("Vesk Varnoquill"),
                                                [this] { return hasAudioInput; }};
};

// The stand-in account service over HTTPS on a free loopback port, with the relay's handlers
// and the friends across accounts.
class AccountSide
{
public:
    explicit AccountSide(standin::StandInRelay &relay)
        : m_service(standin::AccountServiceKeys{pathToken, salt})
    {
        const auto certificates = standin::TestCertificates::generate();
        certificates.writeTo(m_tlsFolder.path());
        m_port = m_service.listenTls(QSslCertificate(certificates.serverCertificate),
                                     QSslKey(certificates.serverKey, QSsl::Ec));
        standin::addRelayHandlers(m_service, relay);
    }

    store::AccountApiSettings clientSettings() const
    {
        store::AccountApiSettings settings;
        settings.host = QStringLiteral("127.0.0.1:%1").arg(m_port);
        settings.keys = {pathToken, salt};
        settings.caCertificateFile =
            m_tlsFolder.filePath(QLatin1String(standin::TestCertificates::caFileName));
        return settings;
    }

    // An account of the network with a session of its own, as a game client signs in.
    standin::GameClient::Identity signIn(const QString &playerId, const QString &nickname)
    {
        m_accounts.setNickname(playerId, nickname);
        return {playerId, nickname, m_service.issueSession()};
    }

    const standin::FriendsModel &friends() const { return m_friends; }

    // How many requests of that name the service took.
    qsizetype count(const QString &name) const
    {
        return std::ranges::count_if(m_service.requests(), [&name](const standin::ReceivedRequest &request) {
            return request.accepted && request.name == name;
        });
    }

private:
    static inline const QString pathToken = QStringLiteral("t0k3nt0k3nt0k3nt0k3nt0k3n1");
    QTemporaryDir m_tlsFolder;
    standin::AccountService m_service;
    standin::AccountSessionRequests m_accounts{m_service};
    standin::FriendsModel m_friends{m_service, m_accounts};
    quint16 m_port = 0;
};

class RemotePlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto program = standin::PackedSampleProgram::pack(folders.documentsPath(), password,
                                                                /*worldGenerationSeconds=*/0);
        ASSERT_TRUE(program);
        host::RunFiles::writeServerProperties(
            folders.documentsPath(),
            QJsonDocument::fromJson(R"({"level-name": "Relay", "server-port": 19131})").object());
        QObject::connect(&launcher, &host::ServerLauncher::serverOutput,
                         [this](const QString &chunk) { output += chunk; });

        host::ServerLaunchGlobals globals;
        globals.worldName = QStringLiteral("Relay");
        globals.userId = owner;
        globals.nickname = ownerName;
        globals.permissionGroups = permissionGroups;
        globals.defaultPermissionGroup = QStringLiteral("0");
        ASSERT_TRUE(launcher.start(program->runRequest(std::move(globals))));
        ASSERT_TRUE(waitForOutput("Done! The server is")) << output.toStdString();
    }

    void TearDown() override
    {
        if (!launcher.isRunning())
            return;
        host::CommandPort commands;
        commands.sendStop();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !launcher.isRunning(); }, waitMs));
    }

    RelaySettings relaySettings() const
    {
        RelaySettings settings;
        settings.relayServerAddress = QStringLiteral("127.0.0.1");
        settings.apiSigningSalt = salt;
        settings.relayControlPassword = QStringLiteral("control");
        settings.playerRemovalDelay = std::chrono::milliseconds(500);
        return settings;
    }

    bool waitForOutput(const QString &text)
    {
        return QTest::qWaitFor([&] { return output.contains(text); }, waitMs);
    }

    standin::RelayedServer *waitForListing()
    {
        const bool listed = QTest::qWaitFor([this] {
            return relay.server(owner) && relay.server(owner)->keepAlives() > 0;
        }, waitMs);
        return listed ? relay.server(owner) : nullptr;
    }

    static bool waitForReply(const standin::GameClient &client, char firstByte, qsizetype after)
    {
        return QTest::qWaitFor([&] {
            return client.received().size() > after && client.received().last().startsWith(firstByte);
        }, waitMs);
    }

    test::MachineWidePortLock portLock;
    test::ScopedAppFolders folders;
    host::ServerLauncher launcher;
    QString output;
    standin::StandInRelay relay{{QStringLiteral("127.0.0.1"), salt, QStringLiteral("control")}};
    AccountSide account{relay};
    store::AccountApiClient api{account.clientSettings(),
                                {QStringLiteral("Owner's Phone"), QStringLiteral("com.vesk.varnoquill"),
                                 QStringLiteral("1.0")}};
    Controller controller{api, folders.documentsPath()};
    RelaySession session{relaySettings(), controller};
    HostingRegistration hosting{controller, session};
};

} // namespace vq::online::e2e
