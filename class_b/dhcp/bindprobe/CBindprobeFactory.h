// class_b/dhcp/bindprobe/CBindprobeFactory.h
#pragma once
#include "class_a/extended/CPluginBase.h"
#include "class_b/dhcp/bindprobe/CILeaseQueryRecords.h"
#include "class_b/dhcp/dhcp_base/CIBindprobeFactory.h"

#include <functional>
#include <memory>

namespace qel {

/// The lease-query plug-in ("Bindprobe"): a new handler per DHCP context and request. It runs
/// no thread and keeps no reference to its handlers.
class CBindprobeFactory : public CPluginBase<CIBindprobeFactory> {
public:
    /// The records a handler reads; the default reads the DHCP records of the context.
    using RecordsMaker = std::function<std::shared_ptr<CILeaseQueryRecords>(CDHCPContext*)>;

    CBindprobeFactory();
    explicit CBindprobeFactory(RecordsMaker records);
    ~CBindprobeFactory() override;

    /// A new handler of the context's family, not yet reconfigured.
    CIBindprobePtr instance(CDHCPContext* context) override;

private:
    RecordsMaker _records;
};

} // namespace qel
