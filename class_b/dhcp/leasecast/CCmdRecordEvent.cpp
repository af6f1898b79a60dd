// class_b/dhcp/leasecast/CCmdRecordEvent.cpp
#include "class_b/dhcp/leasecast/CCmdRecordEvent.h"

#include "class_a/standard/CException.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"
#include "class_b/dhcp/leasecast/CWriterTLS.h"

namespace qel {

CCmdRecordEvent::CCmdRecordEvent(CWriterTLS* writer, CMasterController* controller,
                                 const CProtocolFamily& family, int32_t serverIndex,
                                 const std::string& className, const std::string& record)
    : CAsyncCommand("cmd-sync-writer-record-event", ""), _writer(writer), _controller(controller),
      _family(family), _serverIndex(serverIndex), _className(className), _record(record) {}

void CCmdRecordEvent::execute(int32_t) {
    try {
        _writer->recordEvent(_family, _serverIndex, _className, _record);
    } catch (const qel::CException&) {
        CLeasecastLog::reportCaught(_controller);
    }
}

} // namespace qel
