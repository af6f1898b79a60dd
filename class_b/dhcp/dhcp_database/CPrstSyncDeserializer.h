// class_b/dhcp/dhcp_database/CPrstSyncDeserializer.h
#pragma once
#include "class_b/dhcp/dhcp_database/CSyncTarget.h"

#include <vector>

namespace qel {

class CMasterController;

class CPrstDBSession;

/// Reads the stored replication peers of a session into sync targets, each with the
/// password to log in with. Lives on the caller's thread for its loads.
class CPrstSyncDeserializer {
public:
    CPrstSyncDeserializer(CMasterController*, qel::CPrstDBSession* session) : _session(session) {}
    virtual ~CPrstSyncDeserializer();

    /// Every peer, in stored order, replacing what an earlier load gave; a peer without
    /// console credentials is left out.
    std::vector<CSyncTarget>& load();
    std::vector<CSyncTarget>& targets() { return _targets; }

private:
    qel::CPrstDBSession* _session;
    std::vector<CSyncTarget> _targets;
};

} // namespace qel
