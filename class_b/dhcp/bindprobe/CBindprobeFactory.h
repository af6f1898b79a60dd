// class_b/dhcp/bindprobe/CBindprobeFactory.h
#pragma once
#include "class_b/dhcp/bindprobe/CILeaseQueryRecords.h"
#include "class_b/dhcp/dhcp_base/CIBindprobeFactory.h"

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace qel {

/// The lease-query plug-in ("Bindprobe"): a new handler per DHCP context and request. It runs
/// no thread and keeps no reference to its handlers.
class CBindprobeFactory : public CIBindprobeFactory {
public:
    /// The records a handler reads; the default reads the DHCP records of the context.
    using RecordsMaker = std::function<std::shared_ptr<CILeaseQueryRecords>(CDHCPContext*)>;

    CBindprobeFactory();
    explicit CBindprobeFactory(RecordsMaker records);
    ~CBindprobeFactory() override;

    bool canLoad(const std::list<CPlugin*>& loaded) override;
    int initialize() override;
    void stop() override {}
    void hostHookA() override {}
    void hostHookB() override {}
    void shutdown() override {}
    unsigned char runOrder() override { return 0; }
    std::string name() override;
    int typeCode() override { return 1; }
    std::string interfaces() override;
    std::string requiredInterfaces() override;

    /// A new handler of the context's family, not yet reconfigured.
    CIBindprobePtr instance(CDHCPContext* context) override;

private:
    RecordsMaker _records;
};

} // namespace qel
