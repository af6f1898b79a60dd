// class_b/dhcp/dhcp_database/CPrstPending.h
#pragma once
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_b/dhcp/dhcp_database/CIPrstPending.h"
#include "class_b/dhcp/dhcp_database/CLeaseRecordCore.h"

#include <memory>
#include <utility>

namespace qel {

/// The stored pending offer: offered address or prefix, relay, pool and offer time; the
/// client's identity lives in the per-family columns. Its text form is key=value lines
/// ("ipaddr", "relay", "source_pool", "offer_time", the client keys), which a replicated
/// offer is set from. Not secured. One thread.
class CPrstPending : public CLeaseRecordCore<CIPrstPending, CPrstPending> {
    using Core = CLeaseRecordCore<CIPrstPending, CPrstPending>;

public:
    CPrstPending(CPrstDHCPContext* context, const std::string& className, const std::string& table,
                 bool persistent);
    CPrstPending(CPrstDHCPContext* context, const qel::CPrstID& id, const std::string& table,
                 bool persistent);
    /// Copies every column for the new record (each registers with it) and takes an
    /// identifier that the source builds.
    CPrstPending(const CPrstPending& other);
    ~CPrstPending() override;

    void string(const std::string& text) override;
    std::string string() const override;
    std::string sqlColumn(const std::string& key) const override;

    const CBindingIdentifier& setIdentifier(const CBindingIdentifier& id) override;
    const CBindingIdentifier& identifier() override;
    void setIpAddress(const qel::CIPAddress& address) override { _ipAddress.value(address); }
    qel::CIPAddress ipAddress() const override { return _ipAddress.value(); }
    void setRelay(const qel::CIPAddress& address) override { _relay.value(address); }
    qel::CIPAddress relay() const override { return _relay.value(); }
    void setOfferTime(const qel::CTimeT& time) override { _offerTime.value(time); }
    qel::CTimeT& changeOfferTime() override { return _offerTime.modify(); }
    qel::CTimeT offerTime() const override { return _offerTime.value(); }
    void setPoolOid(int32_t oid) override { _poolOID.value(oid); }
    int32_t poolOid() const override { return _poolOID.value(); }
    ObjectListPtr fastSelectAll(int32_t batch) override;

    /// Offers made more than the age ago.
    virtual ObjectListPtr fastSelectRec(uint32_t minimumAge, int32_t mode, int32_t batch);
    virtual ObjectListPtr fastSelectRec(int32_t poolOID, int32_t mode, int32_t batch);
    virtual ObjectListPtr fastSelectRec(const CBindingIdentifier& id, const qel::CIPAddress& relay,
                                        int32_t mode, int32_t batch);

    void setArgs(const CBinding6Identifier& id, qel::CStringMap& args) override;
    void setArgs(const CBinding4Identifier& id, qel::CStringMap& args) override;
    void copyFrom(const CPrstPending& other) override;
    virtual void _set(const qel::CStringMap& map);

    CPrstPending& operator=(const CPrstPending& other);

    static const std::string& pcsnBidRelay(const CPrstDHCPContext* context);
    /// Seconds since the offer.
    int32_t age() const;

protected:
private:
    /// The columns in the table, over the core made for the context from KEY (a class name or
    /// an identity); what the public constructors share.
    template <class KEY>
    CPrstPending(std::in_place_t, CPrstDHCPContext* context, const KEY& key,
                 const std::string& table, bool persistent);

    void _refuseComplex() const;

    qel::CPrstAttr<qel::CIPAddress> _ipAddress;
    qel::CPrstAttr<qel::CIPAddress> _relay;
    qel::CPrstAttr<int32_t> _poolOID;
    qel::CPrstAttr<qel::CTimeT> _offerTime;
};

} // namespace qel
