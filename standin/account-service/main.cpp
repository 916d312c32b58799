// The stand-in account server as a program for the local run:
//   varnoquill-standin-account [--settings PATH] [--core-folder DIR --core-version V
//                              [--core-message TEXT]] [--outbox DIR] [--push-provider-key KEY]
// It serves the maker's settings' apiHost ("127.0.0.1" or "127.0.0.1:port") over HTTPS with a
// certificate of a test CA made fresh for this run, and writes that CA to the settings'
// apiCaCertificateFile, so that the app trusts this run's server and nothing else.
#include "standin/account-service/AccountService.h"
#include "standin/account-service/AccountSessionRequests.h"
#include "standin/account-service/FriendsModel.h"
#include "standin/push-service/PushProvider.h"
#include "standin/relay-server/RelayAccountHandlers.h"
#include "standin/relay-server/StandInRelay.h"
#include "standin/settings/StandInProgram.h"
#include "store/MakerServersContract.h"
#include "standin/tls/TestCertificates.h"
#include "standin/world-catalogue/BuiltSampleWorlds.h"
#include "standin/world-catalogue/WorldCatalogue.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSslCertificate>
#include <QSslKey>
#include <QTextStream>
#include <QUrl>

namespace {

constexpr int httpsPort = 443;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    vq::standin::StandInProgram program(QStringLiteral("Stand-in account server on loopback"));
    QCommandLineParser &parser = program.parser();
    const QCommandLineOption coreFolder(QStringLiteral("core-folder"),
                                        QStringLiteral("Folder of the core files to hand out."),
                                        QStringLiteral("folder"));
    const QCommandLineOption coreVersion(QStringLiteral("core-version"),
                                         QStringLiteral("internal_version of those files."),
                                         QStringLiteral("version"));
    const QCommandLineOption coreMessage(QStringLiteral("core-message"),
                                         QStringLiteral("Content-Message of the update."),
                                         QStringLiteral("text"));
    const QCommandLineOption outbox(QStringLiteral("outbox"),
                                    QStringLiteral("Folder of the invitation e-mails sent."),
                                    QStringLiteral("folder"));
    const QCommandLineOption pushKey(QStringLiteral("push-provider-key"),
                                     QStringLiteral("Key of the push service's provider connection."),
                                     QStringLiteral("key"));
    parser.addOptions({coreFolder, coreVersion, coreMessage, outbox, pushKey});
    const auto settings = program.readSettings(application);
    if (!settings)
        return 1;
    const QUrl address(QStringLiteral("https://") + settings->apiHost());
    if (!address.isValid() || address.host().isEmpty())
        return program.failWith(QStringLiteral("apiHost is not a host or host:port"));

    const auto certificates = vq::standin::TestCertificates::generate();
    if (!certificates.writeCaCertificateTo(settings->apiCaCertificateFile()))
        return program.failWith(QStringLiteral("cannot write %1").arg(settings->apiCaCertificateFile()));

    vq::standin::AccountService service({settings->apiPathToken(), settings->apiSigningSalt()});
    const vq::standin::AccountSessionRequests signInRequests(service);
    vq::standin::WorldCatalogue worldCatalogue(service, settings->worldChallengeSalt(),
                                               vq::standin::builtSampleWorldsFolder());
    vq::standin::FriendsModel friends(service, signInRequests);
    friends.setOutbox(parser.value(outbox));
    // Friend events reach the other account's device through the push service.
    vq::standin::PushProvider pushProvider(settings->pushServiceHost(), parser.value(pushKey));
    if (parser.isSet(pushKey))
        friends.setPushSink([&pushProvider](const QString &token, const QJsonObject &payload) {
            pushProvider.push(token, payload);
        });
    if (parser.isSet(coreFolder))
        service.setCoreUpdate({parser.value(coreFolder), parser.value(coreVersion),
                               parser.value(coreMessage)});
    // The relay runs in this process, so that a listing gives its server a relay port.
    vq::standin::StandInRelay relay(vq::standin::RelayServerSettings::of(*settings));
    if (!relay.listenControlPorts(vq::store::contract::relayControlPort,
                                  vq::store::contract::relayChannelPort)
        || !relay.openUnlistedRelay(vq::store::contract::relayDefaultPort))
        return program.failWith(QStringLiteral("cannot bind the relay's ports on %1")
                                    .arg(settings->relayServerAddress()));
    vq::standin::addRelayHandlers(service, relay);
    // A stand-in game client joins a listed server at its join port.
    QObject::connect(&relay, &vq::standin::StandInRelay::listed,
                     [&relay](const QString &playerId, quint16 relayPort) {
                         QTextStream(stdout) << "relay: server of " << playerId << " listed, relay port "
                                             << relayPort << ", join port "
                                             << relay.server(playerId)->joinPort() << Qt::endl;
                     });

    const auto port = static_cast<quint16>(address.port(httpsPort));
    if (service.listenTls(QSslCertificate(certificates.serverCertificate),
                          QSslKey(certificates.serverKey, QSsl::Ec), port)
        == 0)
        return program.failWith(QStringLiteral("cannot listen on port %1").arg(port));
    QTextStream(stdout) << "varnoquill-standin-account listening on 127.0.0.1:" << port
                        << Qt::endl;
    return QCoreApplication::exec();
}
