// class_b/dhcp/leasecast/CDeletionDump.h
#pragma once
#include "class_a/prst_generic/CPrstLastChanges.h"
#include "class_b/dhcp/leasecast/CIGenericObjectDump.h"

#include <cstdint>
#include <string>

namespace qel {

/// The deletions a host keeps (CPrstLastChanges) in a full copy, so that a peer that missed a
/// deletion loses the object: the family's classes and, with `shared`, the classes both
/// families share, those made since the days kept, each a "del" record with the deletion's
/// own time and server ("sync_" and the record class, "query=", "_event_operation=del",
/// "_event_time=", "_event_server=", a "q." line per query key, two empty lines), all written
/// by dumpFirst.
class CDeletionDump : public CIGenericObjectDump {
public:
    CDeletionDump(qel::CPrstDBSession* session, bool shared, uint32_t days);

    bool dumpFirst(const CProtocolFamily& family, CWriterTarget& log) override;
    bool dumpNext(CWriterTarget& log) override;

    /// The record of a deletion; a key or value that holds a line break is refused.
    static std::string record(const qel::CPrstLastChanges::Change& deletion);

private:
    bool _shared;
    uint32_t _days;
};

} // namespace qel
