// class_b/dhcp/dhcp_base/CIBindprobe.h
#pragma once
#include "class_a/standard/CConstructorDeepCopyPolicy.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CLockProxy.h"
#include "class_a/standard/CMethodLockPolicy.h"
#include "class_a/standard/CNoObjectLockPolicy.h"
#include "class_a/standard/CSTOwnerPolicy.h"

#include <cstdint>

namespace qel {

class CDHCPPacket;

class CDHCPQueryContext;

/// The lease-query handler of one DHCP context. The query operations read the query and
/// change only the reply's option store; each returns what the host does with the reply.
class CIBindprobe {
public:
    /// Dispositions: DHCPv4 answers kSend4 or kDrop, DHCPv6 kSend6 or kDrop6; a handler asked
    /// for the other family answers kDrop at once.
    static constexpr int32_t kDrop = 0;
    static constexpr int32_t kSend6 = 1;
    static constexpr int32_t kDrop6 = 2;
    static constexpr int32_t kSend4 = 3;

    virtual ~CIBindprobe();

    /// Re-reads the family's lease-query keys.
    virtual void reconfigure() = 0;
    virtual int32_t handleQuery6(const CDHCPQueryContext& query, CDHCPPacket& request,
                                 CDHCPPacket& reply) = 0;
    virtual int32_t handleQuery4(const CDHCPQueryContext& query, CDHCPPacket& request,
                                 CDHCPPacket& reply) = 0;
};

/// The host's pointer to a handler: an unlocked shared count (copies are made on one thread)
/// and one mutex held for each call.
using CIBindprobePtr = CGeneralPtr<CIBindprobe, CSTOwnerPolicy, CMethodLockPolicy,
                                   CNoObjectLockPolicy, CConstructorDeepCopyPolicy, CLockProxy>;

} // namespace qel
