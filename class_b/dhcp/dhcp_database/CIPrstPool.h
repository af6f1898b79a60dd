// class_b/dhcp/dhcp_database/CIPrstPool.h
#pragma once
#include "class_a/exp_eval/CExpression.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/prst_generic/CPersistentSecuredObject.h"
#include "class_a/prst_generic/CPrstIPAddress.h"
#include "class_a/prst_generic/CPrstIPAddressRange.h"
#include "class_a/standard/CIPAddress.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"
#include "class_b/dhcp/dhcp_database/CDHCPContextRecord.h"

#include <cstdint>
#include <deque>
#include <string>

namespace qel {

class CAccessToken;

class CFSessionID;
class CPrstDHCPContext;

/// A pool of addresses or prefixes as the rest of the system uses it: bindings and marks
/// name it, the factories make it, replication dumps it.
class CIPrstPool : public CDHCPContextRecord<qel::CPersistentSecuredObject<CIPrstPool>> {
    using Base = CDHCPContextRecord<qel::CPersistentSecuredObject<CIPrstPool>>;

public:
    using RangePtr = qel::CPrstUserClassPtr<qel::CPrstIPAddressRange>;
    using AddressPtr = qel::CPrstUserClassPtr<qel::CPrstIPAddress>;
    using RangeList = std::deque<RangePtr>;
    using AddressList = std::deque<AddressPtr>;

    using Base::Base;
    CIPrstPool(const CIPrstPool& other) = default;
    CIPrstPool& operator=(const CIPrstPool&) = delete;
    ~CIPrstPool() override;

    /// 0 for address pools, 1 for network pools.
    virtual int32_t kind() const = 0;
    virtual void setOptions(const COptionPtr& options) = 0;
    virtual COptionPtr options() = 0;
    virtual COptionPtr options() const = 0;
    virtual uint32_t weight() const = 0;
    virtual void setWeight(uint32_t weight) = 0;
    /// "first-last" or a single address.
    virtual void setAddressRange(const std::string& text) = 0;
    virtual qel::CPrstIPAddressRange& addressRange() = 0;
    virtual const qel::CPrstIPAddressRange& addressRange() const = 0;
    /// Replaces the exclusion ranges from a comma list of range texts.
    virtual void setExclusionRanges(const std::string& text) = 0;
    virtual void exclusionRanges(RangeList& out) = 0;
    virtual std::string exclusionRangesText() = 0;
    /// Replaces the relay addresses from a comma list of addresses.
    virtual void setRelays(const std::string& text) = 0;
    virtual void relays(AddressList& out) = 0;
    virtual std::string relaysText() = 0;
    virtual qel::CIPAddress relay(uint32_t index) = 0;
    virtual void setRelay(uint32_t index, const qel::CIPAddress& address) = 0;
    virtual bool hasRelay(const qel::CIPAddress& address) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
    /// Stores the text and parses it when not empty.
    virtual void setDeny(const std::string& text) = 0;
    virtual const qel::CExpression& deny() const = 0;
    virtual void setAllow(const std::string& text) = 0;
    virtual const qel::CExpression& allow() const = 0;
    virtual void setDescription(const std::string& text) = 0;
    virtual std::string description() const = 0;
    virtual void setPolicies(const std::string& text) = 0;
    virtual std::string policies() const = 0;
    virtual void setPrefix(const qel::CIPAddress& prefix) = 0;
    virtual qel::CIPAddress prefix() const = 0;
    virtual void setPrefixLen(uint32_t length) = 0;
    virtual uint32_t prefixLen() const = 0;
    virtual void setPreferredLifetime(uint32_t seconds) = 0;
    virtual uint32_t preferredLifetime() const = 0;
    virtual void setValidLifetime(uint32_t seconds) = 0;
    virtual uint32_t validLifetime() const = 0;
    virtual void setSessionId(int32_t id) = 0;
    virtual int32_t sessionId() const = 0;
    virtual void setName(const std::string& name) = 0;
    virtual std::string name() const = 0;
    virtual void subPrefixLen(uint32_t length) = 0;
    virtual uint32_t subPrefixLen() const = 0;

    virtual ObjectListPtr selectByRelay(const qel::CAccessToken& token,
                                        const qel::CIPAddress& relay, int32_t mode,
                                        int32_t batch) = 0;
    virtual ObjectListPtr selectByPrefix(const qel::CAccessToken& token,
                                         const qel::CIPAddress& prefix, int32_t mode,
                                         int32_t batch) = 0;
    virtual ObjectListPtr selectByName(const std::string& name, int32_t mode, int32_t batch) = 0;
    virtual ObjectListPtr selectAll(const qel::CAccessToken& token, int32_t mode,
                                    int32_t batch) = 0;
    virtual ObjectListPtr selectByOid(const qel::CAccessToken& token, int32_t oid, int32_t mode,
                                      int32_t batch) = 0;
    virtual ObjectListPtr selectByNameInDomains(const qel::CAccessToken& token,
                                                const std::string& name, int32_t mode,
                                                int32_t batch) = 0;
};

// The pointer to the record, its base and the record's factory, compiled once, in
// CIPrstPoolPtr.cpp and CIPrstPoolFactory.cpp.
extern template class qel::CGeneralPtr<CIPrstPool, qel::CSTInvasiveOwnerPolicy,
                                       qel::CSecuredNoMethodLockPolicy, qel::CNoObjectLockPolicy,
                                       qel::CConstructorDeepCopyPolicy, qel::CSecuredLockProxy>;
extern template class qel::CPrstUserClassPtr<CIPrstPool>;
extern template class qel::CPrstUserClassFactory<CIPrstPool>;
extern template class CIPersistentObject<CIPrstPool>;
extern template class CFirstClassObject<CIPrstPool>;
extern template class CPersistentSecuredObject<CIPrstPool>;

} // namespace qel
