#pragma once

#include "standin/account-service/AccountService.h"
#include "store/AccountApiClient.h"

#include <QTemporaryDir>

#include <memory>

namespace vq::test {

// The stand-in account service on an ephemeral loopback port over HTTPS, with a fresh test CA,
// and the client settings that trust it.
class StandInAccount
{
public:
    StandInAccount();

    standin::AccountService &service() { return *m_service; }
    store::AccountApiSettings clientSettings() const;
    store::ApiClientIdentity identity() const;
    std::unique_ptr<store::AccountApiClient> makeClient() const;

    static constexpr const char *pathToken = "t0k3nt0k3nt0k3nt0k3nt0k3n1";
    static constexpr const char *signingSalt = "s4lt";

private:
    QTemporaryDir m_tlsFolder;
    std::unique_ptr<standin::AccountService> m_service;
    quint16 m_port = 0;
};

// Runs the event loop until the condition holds or a generous safety limit passes.
bool waitUntil(const std::function<bool()> &condition);

} // namespace vq::test
