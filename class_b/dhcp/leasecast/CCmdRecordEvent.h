// class_b/dhcp/leasecast/CCmdRecordEvent.h
#pragma once
#include "class_a/standard/CAsyncCommand.h"
#include "class_a/standard/CProtocolFamily.h"

#include <cstdint>
#include <string>

namespace qel {

class CMasterController;

class CWriterTLS;

/// Appends a change record to the peers' logs on the writer thread
/// ("cmd-sync-writer-record-event"); nobody waits, a failure is logged by the writer thread.
class CCmdRecordEvent : public CAsyncCommand {
public:
    CCmdRecordEvent(CWriterTLS* writer, CMasterController* controller,
                    const CProtocolFamily& family, int32_t serverIndex,
                    const std::string& className, const std::string& record);

    void execute(int32_t threadIndex) override;
    void complete() override {}

private:
    CWriterTLS* _writer;
    CMasterController* _controller;
    CProtocolFamily _family;
    int32_t _serverIndex;
    std::string _className;
    std::string _record;
};

} // namespace qel
