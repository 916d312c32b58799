/*
 * Registers a handler for each hosting request with the account service; it hands the call's
 * parameters to the matching relay method and returns the text it gives as an ok answer.
 */
#include "standin/relay-server/RelayAccountHandlers.h"

#include "standin/account-service/AccountService.h"
#include "standin/relay-server/StandInRelay.h"
#include "store/MakerServersContract.h"

namespace vq::standin {

void addRelayHandlers(AccountService &service, StandInRelay &relay)
{
    using Request = QString (StandInRelay::*)(const QMap<QString, QString> &);
    const std::pair<const char *, Request> requests[] = {
        {store::contract::request::insertServer, &StandInRelay::insertServer},
        {store::contract::request::startServerIP, &StandInRelay::startServerIp},
        {store::contract::request::ping, &StandInRelay::ping},
        {store::contract::request::deleteServer, &StandInRelay::deleteServer},
    };
    // The handlers outlive this table, so the member pointer is captured by copy and only the
    // relay by reference.
    for (const auto &[name, request] : requests)
        service.addHandler(QString::fromLatin1(name),
                           [&relay, request](const AccountService::Call &call) {
                               return Answer::ok((relay.*request)(call.parameters));
                           });
}

} // namespace vq::standin
