// class_b/dhcp/leasecast/CIGenericObjectDump.h
#pragma once
#include "class_a/standard/CProtocolFamily.h"

#include <cstdint>
#include <string>

class CWriterTarget;

namespace qel {
class CPrstDBSession;
class CQuerySpec;
} // namespace qel

/// The dump of every stored object of one replicated class into a re-sync log, one batch per
/// call, as re-sync records: "sync_" and the record class, "query=", "_overwrite=true",
/// "_event_operation=modify", "_event_time=" (the dump's time), "_event_server=" (this
/// server's index), a "q." line per query key, then the object's pairs without "oid" (and
/// without "domain_oid" for "user_role") and two empty lines. Used on one session's thread.
class CIGenericObjectDump {
public:
    /// Objects per batch.
    static constexpr int32_t kBatchSize = 50;

    CIGenericObjectDump(qel::CPrstDBSession* session, std::string recordClass, int32_t serverIndex);
    virtual ~CIGenericObjectDump();

    /// Starts the select and writes its first batch, the family's context record first; false
    /// (and nothing written) when the class has no objects.
    virtual bool dumpFirst(const CProtocolFamily& family, CWriterTarget& log) = 0;
    /// The next batch of the same select; false when none is left.
    virtual bool dumpNext(CWriterTarget& log) = 0;

    const std::string& recordClass() const { return _recordClass; }

    /// One re-sync record of an object with its query and text form (key=value lines).
    /// A key or value holding a line break, or a key holding "=", is refused.
    static std::string record(const std::string& recordClass, const qel::CQuerySpec& query,
                              const std::string& text, int32_t serverIndex,
                              const std::string& time);

protected:
    qel::CPrstDBSession* _session;
    std::string _recordClass;
    int32_t _serverIndex;
};
