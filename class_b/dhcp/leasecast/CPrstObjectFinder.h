// class_b/dhcp/leasecast/CPrstObjectFinder.h
#pragma once
#include "class_b/dhcp/leasecast/CIReplicatedObjectFinder.h"

#include <string>
#include <vector>

namespace qel {

class CPrstDBSession;

/// The receiver's finder over its thread's persistence session: picks the class's
/// CGenericObjectFinder by the event class (every replicated class but "access_control", whose
/// device entries this build does not hold; that one fails with "Invalid event class.").
class CPrstObjectFinder : public CIReplicatedObjectFinder {
public:
    explicit CPrstObjectFinder(qel::CPrstDBSession* session);
    ~CPrstObjectFinder() override;

    qel::CGeneralPtr<qel::CQuerySpec> find(const std::string& eventClass, int32_t oid,
                                           qel::CStringMap& object) override;

    /// The persistent classes a receiver's session registers: those of the finders and the
    /// replication peers.
    static std::vector<std::string> classNames();

private:
    qel::CPrstDBSession* _session;
};

} // namespace qel
