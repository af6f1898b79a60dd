// class_b/dhcp/dhcp_database/CIPrstFBinding.h
#pragma once
#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CFirstClassObject.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CTimeT.h"
#include "class_b/dhcp/dhcp_base/CDHCPTIDType.h"
#include "class_b/dhcp/dhcp_base/CFAckedType.h"
#include "class_b/dhcp/dhcp_base/CFBindingStateType.h"
#include "class_b/dhcp/dhcp_base/CFSessionID.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"
#include "class_b/dhcp/dhcp_database/CDHCPContextRecord.h"
#include "class_b/dhcp/dhcp_database/CIPrstBinding.h"
#include "class_b/dhcp/dhcp_database/CIdentifierExchange.h"

#include <cstdint>
#include <string>

namespace qel {

class CIPAddressRange;

class CBindingIdentifier;
class CPrstDHCPContext;

/// The failover state of one lease for one failover session, as the failover logic uses it;
/// tied to the lease binding at the same address (its underlying binding).
class CIPrstFBinding : public CDHCPContextRecord<qel::CFirstClassObject<CIPrstFBinding>>,
                       public CIdentifierExchange {
    using Base = CDHCPContextRecord<qel::CFirstClassObject<CIPrstFBinding>>;

public:
    using BindingPtr = qel::CPrstUserClassPtr<CIPrstBinding>;

    using Base::Base;
    CIPrstFBinding(const CIPrstFBinding&) = delete;
    CIPrstFBinding& operator=(const CIPrstFBinding&) = delete;
    ~CIPrstFBinding() override;

    /// Sets the address and adopts the binding there; whether one was found.
    virtual bool setIPAddress(const qel::CIPAddress& address) = 0;
    virtual qel::CIPAddress ipAddress() const = 0;
    virtual void setOptions(const COptionPtr& options) = 0;
    virtual COptionPtr options() = 0;
    virtual COptionPtr options() const = 0;
    virtual void setAckPotentialExpTime(const qel::CTimeT& time) = 0;
    virtual qel::CTimeT ackPotentialExpTime() const = 0;
    virtual void setLeaseExpireTime(const qel::CTimeT& time) = 0;
    virtual qel::CTimeT leaseExpireTime() const = 0;
    virtual void setUpdateStatus(int32_t acked) = 0;
    virtual int32_t updateStatus() const = 0;
    virtual void setFixed(bool fixed) = 0;
    virtual bool fixed() const = 0;
    virtual void setOrphaned(bool orphaned) = 0;
    virtual bool orphaned() const = 0;
    virtual void setTidType(const CDHCPTIDType& type) = 0;
    virtual CDHCPTIDType tidType() const = 0;
    virtual void setTid(const std::string& tid) = 0;
    virtual std::string tid() const = 0;
    virtual void setBootProto(const std::string& protocol) = 0;
    virtual std::string bootProto() const = 0;
    virtual void setSessionID(const CFSessionID& session) = 0;
    virtual CFSessionID sessionID() const = 0;
    virtual void setClientLastTransTime(const qel::CTimeT& time) = 0;
    virtual qel::CTimeT clientLastTransTime() const = 0;
    virtual qel::CTimeT rcvPotentialExpTime() const = 0;
    virtual void setRcvPotentialExpTime(const qel::CTimeT& time) = 0;
    virtual void setSndPotentialExpTime(const qel::CTimeT& time) = 0;
    virtual qel::CTimeT sndPotentialExpTime() const = 0;
    virtual void setDesiredLeaseExpTime(const qel::CTimeT& time) = 0;
    virtual qel::CTimeT desiredLeaseExpTime() const = 0;
    virtual void setStateStartTime(const qel::CTimeT& time) = 0;
    virtual qel::CTimeT stateStartTime() const = 0;
    virtual void setRelay(const qel::CIPAddress& address) = 0;
    virtual qel::CIPAddress relay() const = 0;
    virtual void setRequest(int32_t callback) = 0;
    virtual int32_t request() const = 0;
    virtual void setUnderlyingOID(int32_t oid) = 0;
    virtual int32_t underlyingOID() const = 0;
    virtual const CBindingIdentifier& identifier() = 0;
    virtual void setIdentifier(const CBindingIdentifier& id) = 0;
    virtual bool refreshFromUnderlying() = 0;
    virtual void pushToUnderlying() = 0;
    virtual int32_t state() const = 0;
    /// Stamps the state's start time when the state changes.
    virtual void setState(int32_t state) = 0;
    virtual bool hasUnderlying() = 0;
    virtual void setPoolOID(int32_t oid) = 0;
    virtual int32_t poolOID() const = 0;
    virtual bool isNetworkBinding() const = 0;
    virtual void setAccountOID(int32_t oid) = 0;
    virtual int32_t accountOID() const = 0;
    virtual CBindingIdentifier* newIdentifier() const = 0;
    virtual BindingPtr underlying() const = 0;
    virtual void setUnderlying(const BindingPtr& binding) = 0;
    virtual void clearUnderlying() = 0;

    virtual ObjectListPtr fastSelectByUnderlying(const CFSessionID& session, int32_t oid,
                                                 int32_t batch) = 0;
    virtual ObjectListPtr fastSelectByPool(int32_t poolOID, int32_t batch) = 0;
    virtual ObjectListPtr fastSelectByRangeStateAcked(const CFSessionID& session,
                                                      const qel::CIPAddressRange& range,
                                                      const CFBindingStateType& state,
                                                      int32_t acked, int32_t batch) = 0;
    virtual ObjectListPtr fastSelectByRangeState(const CFSessionID& session,
                                                 const qel::CIPAddressRange& range,
                                                 const CFBindingStateType& state,
                                                 int32_t batch) = 0;
    virtual ObjectListPtr fastSelectByPoolState(const CFSessionID& session, int32_t poolOID,
                                                const CFAckedType& acked,
                                                const CFBindingStateType& state, int32_t batch) = 0;
    virtual ObjectListPtr fastSelectByState(const CFSessionID& session,
                                            const CFBindingStateType& state, int32_t batch) = 0;
    virtual ObjectListPtr fastSelectPage(const CFSessionID& session, const CFAckedType& acked,
                                         const qel::CIPAddress& position, int32_t batch) = 0;
    virtual ObjectListPtr fastSelectByStateAcked(const CFSessionID& session,
                                                 const CFAckedType& acked, int32_t state,
                                                 int32_t batch) = 0;
    virtual ObjectListPtr fastSelectBySession(const CFSessionID& session, const CFAckedType& acked,
                                              int32_t batch) = 0;
    virtual ObjectListPtr fastSelectRec(const qel::CIPAddress& address, int32_t batch) = 0;
    virtual ObjectListPtr fastSelectByAddr(const CFSessionID& session,
                                           const qel::CIPAddress& address, int32_t batch) = 0;
};

// The record's factory, compiled once, in CIPrstFBindingFactory.cpp.
extern template class qel::CPrstUserClassFactory<CIPrstFBinding>;
extern template class CIPersistentObject<CIPrstFBinding>;
extern template class CFirstClassObject<CIPrstFBinding>;

} // namespace qel
