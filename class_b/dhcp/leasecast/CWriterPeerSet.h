// class_b/dhcp/leasecast/CWriterPeerSet.h
#pragma once
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"

#include <mutex>
#include <string>
#include <vector>

namespace qel {

class CMasterController;

/// The writer's peers as the receivers may ask about them from their own threads: which change
/// records some peer's log would take. The writer replaces the whole set whenever its peers
/// change; a lock guards it.
class CWriterPeerSet {
public:
    void assign(std::vector<CReplicatePeerInfo> peers);
    /// Whether an enabled peer takes the class and is not the server the change was made on
    /// (a peer whose index is not known takes every change).
    bool anyTakes(const std::string& className, int32_t server) const;
    /// The targets of the enabled peers taking the class that the change was made on.
    std::vector<std::string> origins(const std::string& className, int32_t server) const;
    /// Logs at debug level that a change is not written for the peer it was made on.
    static void logOrigin(CMasterController* controller, const std::string& className,
                          const std::string& target, int32_t server);
    /// The rule of the writer's logs: the peer's log takes the record.
    static bool takes(const CReplicatePeerInfo& peer, const std::string& className, int32_t server);

private:
    mutable std::mutex _lock;
    std::vector<CReplicatePeerInfo> _peers;
};

} // namespace qel
