// host/console/CReplicationCommandHandler.h
#pragma once
#include "host/console/CIConsoleCommandHandler.h"
#include "platform/ThreadExitHook.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

class CISystemBusFactory;
class CMasterController;

namespace qel::host {

class CReplicationApplier;

/// The console's handler on a replicating host: each session (one thread each) gets an
/// applier of its own, so that a transaction belongs to the link it came on; when the
/// session's thread ends, its applier goes with what its open transaction held.
class CReplicationCommandHandler : public CIConsoleCommandHandler {
public:
    explicit CReplicationCommandHandler(CMasterController* controller,
                                        CISystemBusFactory* bus = nullptr);
    ~CReplicationCommandHandler() override;

    CConsoleReply execute(const std::string& user, const std::string& command) override;
    /// Those of the calling session's applier.
    std::optional<std::chrono::steady_clock::time_point> deadline() override;
    void expire() override;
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
    platform::ThreadExitHook _exitHook;
};

} // namespace qel::host
