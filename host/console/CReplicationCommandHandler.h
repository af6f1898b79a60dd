// host/console/CReplicationCommandHandler.h
#pragma once
#include "host/console/CIConsoleCommandHandler.h"
#include "platform/ThreadExitHook.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace qel {
class CISystemBusFactory;
class CMasterController;
} // namespace qel

namespace qel::host {

class CReplicationApplier;

/// The console's handler on a replicating host: each session (one thread each) gets an
/// applier of its own, so that a transaction belongs to the link it came on; when the
/// session's thread ends, its applier goes with what its open transaction held. A peer (a
/// console user) has one transaction open at a time: its "begin_transaction" on another session
/// while one is open (an earlier attempt still applying) is refused with kBusy, which the peer
/// takes as a cue to send again later.
class CReplicationCommandHandler : public CIConsoleCommandHandler {
public:
    /// Ends as the peers' publisher expects of it.
    static constexpr const char* kBusy =
        "A transaction of this peer is being applied on another session; send it again later.";

    explicit CReplicationCommandHandler(CMasterController* controller,
                                        CISystemBusFactory* bus = nullptr);
    ~CReplicationCommandHandler() override;

    CConsoleReply execute(const std::string& user, const std::string& command) override;
    /// Those of the calling session's applier.
    std::optional<std::chrono::steady_clock::time_point> deadline() override;
    void expire() override;
    /// Names the session's applier in the logs.
    void opened(const std::string& user, const std::string& source) override;
    /// Rolls the session's open transaction back, logged.
    void closedIdle(uint32_t seconds) override;
    /// Sessions with an applier.
    size_t sessions() const;

private:
    void _drop(uint32_t threadNumber);
    /// The calling session's applier; null before its first command.
    CReplicationApplier* _own() const;

    CMasterController* _controller;
    CISystemBusFactory* _bus;
    mutable std::mutex _lock;
    std::map<uint32_t, std::unique_ptr<CReplicationApplier>> _appliers;
    /// The session (thread number) that holds each user's open transaction.
    std::map<std::string, uint32_t> _openBy;
    /// How each session (thread number) is named in the logs.
    std::map<uint32_t, std::string> _names;
    platform::ThreadExitHook _exitHook;
};

} // namespace qel::host
