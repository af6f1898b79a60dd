// class_b/dhcp/leasecast/CDeletionDump.cpp
#include "class_b/dhcp/leasecast/CDeletionDump.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/CTimeT.h"
#include "class_b/dhcp/leasecast/CWriterTarget.h"

namespace qel {

namespace {

bool breaksLine(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

CDeletionDump::CDeletionDump(qel::CPrstDBSession* session, bool shared, uint32_t days)
    : CIGenericObjectDump(session, "deletion", 0), _shared(shared), _days(days) {}

bool CDeletionDump::dumpFirst(const CProtocolFamily& family, CWriterTarget& log) {
    const qel::CPrstLastChanges deletions(_session);
    const qel::CTimeT since = qel::CTimeT::now() - static_cast<int64_t>(_days) * 86400;
    bool any = false;
    for (const int kept : {static_cast<int>(family.value()), 0}) {
        if (kept == 0 && !_shared)
            continue;
        for (const qel::CPrstLastChanges::Change& deletion : deletions.deletions(kept, since)) {
            log.write(family, deletion.recordClass, record(deletion));
            any = true;
        }
    }
    return any;
}

bool CDeletionDump::dumpNext(CWriterTarget&) {
    return false;
}

std::string CDeletionDump::record(const qel::CPrstLastChanges::Change& deletion) {
    qel::CStringMap query(false);
    query.assign(deletion.query);
    std::string out = "sync_" + deletion.recordClass + "\nquery=" + query.getOr("query", "0") +
                      "\n_event_operation=del\n_event_time=" + deletion.time.dateUTC() +
                      "\n_event_server=" + std::to_string(deletion.server) + "\n";
    bool refused = breaksLine(deletion.recordClass);
    for (const auto& [key, value] : query) {
        if (key == "query")
            continue;
        refused = refused || breaksLine(key) || breaksLine(value) ||
                  key.find('=') != std::string::npos;
        out += "q." + key + "=" + value + "\n";
    }
    if (refused)
        QEL_THROW_STATIC(CException, "CDeletionDump::record",
                         CMessage("Cannot dump a deletion of class '%1'.") << deletion.recordClass,
                         CMessage("A key or value holds a line break."));
    out += '\n';
    return out;
}

} // namespace qel
