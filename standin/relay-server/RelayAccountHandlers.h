#pragma once

namespace vq::standin {

class AccountService;
class StandInRelay;

// Lets the account service answer the hosting requests ("insertServer", "startServer_IP",
// "ping", "deleteServer") through the relay, which must outlive the service.
void addRelayHandlers(AccountService &service, StandInRelay &relay);

} // namespace vq::standin
