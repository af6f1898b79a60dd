// class_b/dhcp/dhcp_database/CIPrstPending.h
#pragma once
#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CFirstClassObject.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CTimeT.h"
#include "class_b/dhcp/dhcp_database/CDHCPContextRecord.h"
#include "class_b/dhcp/dhcp_database/CIdentifierExchange.h"

#include <cstdint>
#include <string>

namespace qel {

class CBindingIdentifier;
class CPrstDHCPContext;

/// An offer made and not yet taken up, as the rest of the system uses it.
class CIPrstPending : public CDHCPContextRecord<qel::CFirstClassObject<CIPrstPending>>,
                      public CIdentifierExchange {
    using Base = CDHCPContextRecord<qel::CFirstClassObject<CIPrstPending>>;

public:
    using Base::Base;
    CIPrstPending(const CIPrstPending& other) = default;
    CIPrstPending& operator=(const CIPrstPending&) = delete;
    ~CIPrstPending() override;

    virtual const CBindingIdentifier& setIdentifier(const CBindingIdentifier& id) = 0;
    virtual const CBindingIdentifier& identifier() = 0;
    virtual void setIpAddress(const qel::CIPAddress& address) = 0;
    virtual qel::CIPAddress ipAddress() const = 0;
    virtual void setRelay(const qel::CIPAddress& address) = 0;
    virtual qel::CIPAddress relay() const = 0;
    virtual void setOfferTime(const qel::CTimeT& time) = 0;
    virtual qel::CTimeT& changeOfferTime() = 0;
    virtual qel::CTimeT offerTime() const = 0;
    virtual void setPoolOid(int32_t oid) = 0;
    virtual int32_t poolOid() const = 0;
    virtual CBindingIdentifier* newIdentifier() const = 0;
    virtual ObjectListPtr fastSelectAll(int32_t batch) = 0;
};

// The record's factory, compiled once, in CIPrstPendingFactory.cpp.
extern template class qel::CPrstUserClassFactory<CIPrstPending>;
extern template class CIPersistentObject<CIPrstPending>;
extern template class CFirstClassObject<CIPrstPending>;

} // namespace qel
