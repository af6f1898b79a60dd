// class_b/dhcp/dhcp_database/CSyncTarget.h
#pragma once
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"

#include <string>

namespace qel {

class CMasterController;

/// One replication peer as the replication tasks keep it: the peer's text form read into
/// its fields, the object types it takes, and the folder of its transaction logs.
class CSyncTarget : public CReplicatePeerInfo {
public:
    CSyncTarget() = default;
    explicit CSyncTarget(const qel::CStringMap& text) : CReplicatePeerInfo(text) {}

    /// Whether changes of objects of the type go to this peer.
    bool replicates(const std::string& typeName) const { return takesClass(typeName); }
    /// A safe single folder name (see CReplicatePeerInfo::safeFolderName).
    const std::string& logDir() const { return logdir(); }

    /// The storage path followed by "/sync".
    static std::string syncFolder(CMasterController* controller);
    /// The sync folder followed by "/" and the log folder name.
    std::string logFolder(CMasterController* controller) const;
};

} // namespace qel
