// class_b/dhcp/dhcp_database/CIPrstBinding.h
#pragma once
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/prst_generic/CPersistentSecuredObject.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CTimeT.h"
#include "class_b/dhcp/dhcp_base/CDHCPTIDType.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"
#include "class_b/dhcp/dhcp_database/CDHCPContextRecord.h"
#include "class_b/dhcp/dhcp_database/CIdentifierExchange.h"

#include <cstdint>
#include <string>

namespace qel {

class CAccessToken;
class CDBRecordBatch;
class CIPAddressRange;

class CBindingIdentifier;
class CPrstDHCPContext;

/// A lease binding as the rest of the system uses it: records travel as persistent pointers
/// and result lists of this interface.
class CIPrstBinding : public CDHCPContextRecord<qel::CPersistentSecuredObject<CIPrstBinding>>,
                      public CIdentifierExchange {
    using Base = CDHCPContextRecord<qel::CPersistentSecuredObject<CIPrstBinding>>;

public:
    using Base::Base;
    CIPrstBinding(const CIPrstBinding& other) = default;
    CIPrstBinding& operator=(const CIPrstBinding&) = delete;
    ~CIPrstBinding() override;

    virtual void setOptions(const COptionPtr& options) = 0;
    /// The store for changing: marks the column changed.
    virtual COptionPtr options() = 0;
    virtual COptionPtr options() const = 0;
    virtual void setIdentifier(const CBindingIdentifier& id) = 0;
    /// Refilled from the record; the record keeps it.
    virtual const CBindingIdentifier& identifier() = 0;
    virtual void setIPAddress(const qel::CIPAddress& address) = 0;
    virtual qel::CIPAddress ipAddress() const = 0;
    virtual void setRelay(const qel::CIPAddress& address) = 0;
    virtual qel::CIPAddress relay() const = 0;
    virtual void setLeaseCommit(const qel::CTimeT& time) = 0;
    virtual qel::CTimeT leaseCommit() const = 0;
    virtual qel::CTimeT leaseExpire() const = 0;
    virtual void setLeaseDuration(uint32_t seconds) = 0;
    virtual uint32_t leaseDuration() const = 0;
    virtual void setBootProto(const std::string& protocol) = 0;
    virtual std::string bootProto() const = 0;
    virtual bool fixed() const = 0;
    virtual void setFixed(bool fixed) = 0;
    virtual void setTidType(const CDHCPTIDType& type) = 0;
    virtual CDHCPTIDType tidType() const = 0;
    virtual void setPolicies(const std::string& policies) = 0;
    virtual std::string policies() const = 0;
    virtual void setTid(const std::string& tid) = 0;
    virtual std::string tid() const = 0;
    virtual void setPoolOID(int32_t oid) = 0;
    virtual int32_t poolOID() const = 0;
    virtual bool isNetworkBinding() const = 0;
    virtual void setAccountOID(int32_t oid) = 0;
    virtual int32_t accountOID() const = 0;
    /// Commit plus duration minus now, in seconds; an infinite lease stays infinite.
    virtual uint32_t remainingLeaseTime() const = 0;
    /// The earliest time the expired binding may be reclaimed.
    virtual qel::CTimeT reclaimTime(int32_t days, const qel::CTimeT& lag, uint32_t percent,
                                    bool shortage) const = 0;
    /// A new identifier of the record's family from its columns; the caller owns it.
    virtual CBindingIdentifier* newIdentifier() const = 0;

    virtual ObjectListPtr fastSelectRec(const CBindingIdentifier& id,
                                        const qel::CAccessToken& token, int32_t mode,
                                        int32_t batch) = 0;
    /// The table's records that fastSelectRec of the identifier and token, and of the
    /// address, make objects of, in the same order.
    virtual void fastSelectRecRows(const CBindingIdentifier& id, const qel::CAccessToken& token,
                                   int32_t mode, int32_t batch, qel::CDBRecordBatch& rows) = 0;
    virtual void fastSelectRecRows(const qel::CIPAddress& address, int32_t mode, int32_t batch,
                                   qel::CDBRecordBatch& rows) = 0;
    virtual ObjectListPtr fastSelectRec(const std::string& tid, const CDHCPTIDType& type,
                                        int32_t mode, int32_t batch) = 0;
    virtual ObjectListPtr fastSelectRec(const qel::CIPAddress& address, int32_t mode,
                                        int32_t batch) = 0;
    virtual ObjectListPtr fastSelectRec(const qel::CIPAddress& address,
                                        const qel::CAccessToken& token, int32_t mode,
                                        int32_t batch) = 0;
    virtual ObjectListPtr fastSelectRec(const CBindingIdentifier& id, const qel::CIPAddress& relay,
                                        const qel::CAccessToken& token, int32_t mode,
                                        int32_t batch) = 0;
    virtual ObjectListPtr selectByPoolPaged(int32_t poolOID, int32_t oid, int32_t batch) = 0;
    virtual ObjectListPtr selectByPool(int32_t poolOID, int32_t batch) = 0;
    virtual ObjectListPtr selectAll(int32_t batch) = 0;
    virtual ObjectListPtr selectByRange(const qel::CIPAddressRange& range, int32_t batch) = 0;
    virtual ObjectListPtr fastSelectIDByAddr(const CBindingIdentifier& id,
                                             const qel::CIPAddress& address,
                                             const qel::CAccessToken& token, int32_t mode,
                                             int32_t batch) = 0;
    virtual ObjectListPtr selectExpired(const qel::CTimeT& first, const qel::CTimeT& second,
                                        int32_t batch) = 0;
    virtual ObjectListPtr selectExpiredInPool(const qel::CTimeT& first, const qel::CTimeT& second,
                                              int32_t poolOID, int32_t batch) = 0;
    virtual uint32_t bindingsCount() = 0;
    virtual uint32_t tidCount(const CDHCPTIDType& type, const std::string& tid) = 0;
};

// The pointer to the record, its base and the record's factory, compiled once, in
// CIPrstBindingPtr.cpp and CIPrstBindingFactory.cpp.
extern template class qel::CGeneralPtr<CIPrstBinding, qel::CSTInvasiveOwnerPolicy,
                                       qel::CSecuredNoMethodLockPolicy, qel::CNoObjectLockPolicy,
                                       qel::CConstructorDeepCopyPolicy, qel::CSecuredLockProxy>;
extern template class qel::CPrstUserClassPtr<CIPrstBinding>;
extern template class qel::CPrstUserClassFactory<CIPrstBinding>;
extern template class CIPersistentObject<CIPrstBinding>;
extern template class CFirstClassObject<CIPrstBinding>;
extern template class CPersistentSecuredObject<CIPrstBinding>;

} // namespace qel
