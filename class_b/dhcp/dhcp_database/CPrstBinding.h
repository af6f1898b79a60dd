// class_b/dhcp/dhcp_database/CPrstBinding.h
#pragma once
#include "class_a/oodb_persistence/CPrstAttr.inl"
#include "class_a/oodb_persistence/CPrstAttrDerived.h"
#include "class_a/oodb_persistence/CPrstBootProto.h"
#include "class_b/dhcp/dhcp_database/CIPrstBinding.h"
#include "class_b/dhcp/dhcp_database/CLeaseRecordCore.h"
#include "class_b/dhcp/dhcp_database/CPrstAttrPtr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace qel {

/// The stored lease binding: leased address, relay, lease times, boot protocol, options,
/// trusted id, pool, device account and policies; the client's identity lives in the
/// per-family columns and is mirrored by the identifier the record owns. Its text form is
/// key=value lines ("ipaddr", "relay", "lease_commit", "lease_duration", ...) followed by the
/// option lines. One thread.
class CPrstBinding : public CLeaseRecordCore<CIPrstBinding, CPrstBinding> {
    using Core = CLeaseRecordCore<CIPrstBinding, CPrstBinding>;

public:
    CPrstBinding(CPrstDHCPContext* context, const std::string& className, const std::string& table,
                 bool persistent);
    CPrstBinding(CPrstDHCPContext* context, const qel::CPrstID& id, const std::string& table,
                 bool persistent);
    /// Copies every column for the new record (each registers with it) and takes an
    /// identifier that the source builds.
    CPrstBinding(const CPrstBinding& other);
    ~CPrstBinding() override;

    /// The text form; see the class comment.
    void string(const std::string& text) override;
    std::string string() const override;
    std::string sqlColumn(const std::string& key) const override;
    void _postConstruction(int32_t flag) override;
    /// Kind 131, identified by "IPADDR".
    qel::CGeneralPtr<qel::CQuerySpec> querySpec() const override;

    void setOptions(const COptionPtr& options) override;
    COptionPtr options() override;
    COptionPtr options() const override;
    void setIdentifier(const CBindingIdentifier& id) override;
    const CBindingIdentifier& identifier() override;
    void setIPAddress(const qel::CIPAddress& address) override { _ipAddress.value(address); }
    qel::CIPAddress ipAddress() const override { return _ipAddress.value(); }
    void setRelay(const qel::CIPAddress& address) override { _relay.value(address); }
    qel::CIPAddress relay() const override { return _relay.value(); }
    void setLeaseCommit(const qel::CTimeT& time) override;
    qel::CTimeT leaseCommit() const override { return _leaseCommit.value(); }
    qel::CTimeT leaseExpire() const override { return _leaseExpire.value(); }
    void setLeaseDuration(uint32_t seconds) override;
    uint32_t leaseDuration() const override { return _leaseDuration.value(); }
    void setBootProto(const std::string& protocol) override;
    std::string bootProto() const override { return _bootProto.value().text(); }
    bool fixed() const override { return _fixed.value(); }
    void setFixed(bool fixed) override { _fixed.value(fixed); }
    void setTidType(const CDHCPTIDType& type) override;
    CDHCPTIDType tidType() const override;
    void setPolicies(const std::string& policies) override { _policies.value(policies); }
    std::string policies() const override { return _policies.value(); }
    void setTid(const std::string& tid) override { _tid.value(tid); }
    std::string tid() const override { return _tid.value(); }
    void setPoolOID(int32_t oid) override { _poolOID.value(oid < 0 ? 0 : oid); }
    int32_t poolOID() const override { return _poolOID.value(); }
    void setAccountOID(int32_t oid) override { _accountOID.value(oid < 0 ? 0 : oid); }
    int32_t accountOID() const override { return _accountOID.value(); }
    uint32_t remainingLeaseTime() const override;
    qel::CTimeT reclaimTime(int32_t days, const qel::CTimeT& lag, uint32_t percent,
                            bool shortage) const override;

    ObjectListPtr fastSelectRec(const CBindingIdentifier& id, const qel::CAccessToken& token,
                                int32_t mode, int32_t batch) override;
    void fastSelectRecRows(const CBindingIdentifier& id, const qel::CAccessToken& token,
                           int32_t mode, int32_t batch, qel::CDBRecordBatch& rows) override;
    void fastSelectRecRows(const qel::CIPAddress& address, int32_t mode, int32_t batch,
                           qel::CDBRecordBatch& rows) override;
    ObjectListPtr fastSelectRec(const std::string& tid, const CDHCPTIDType& type, int32_t mode,
                                int32_t batch) override;
    ObjectListPtr fastSelectRec(const qel::CIPAddress& address, int32_t mode,
                                int32_t batch) override;
    ObjectListPtr fastSelectRec(const qel::CIPAddress& address, const qel::CAccessToken& token,
                                int32_t mode, int32_t batch) override;
    ObjectListPtr fastSelectRec(const CBindingIdentifier& id, const qel::CIPAddress& relay,
                                const qel::CAccessToken& token, int32_t mode,
                                int32_t batch) override;
    ObjectListPtr selectByPoolPaged(int32_t poolOID, int32_t oid, int32_t batch) override;
    ObjectListPtr selectByPool(int32_t poolOID, int32_t batch) override;
    ObjectListPtr selectAll(int32_t batch) override;
    ObjectListPtr selectByRange(const qel::CIPAddressRange& range, int32_t batch) override;
    ObjectListPtr fastSelectIDByAddr(const CBindingIdentifier& id, const qel::CIPAddress& address,
                                     const qel::CAccessToken& token, int32_t mode,
                                     int32_t batch) override;
    ObjectListPtr selectExpired(const qel::CTimeT& first, const qel::CTimeT& second,
                                int32_t batch) override;
    ObjectListPtr selectExpiredInPool(const qel::CTimeT& first, const qel::CTimeT& second,
                                      int32_t poolOID, int32_t batch) override;
    uint32_t bindingsCount() override;
    uint32_t tidCount(const CDHCPTIDType& type, const std::string& tid) override;

    void setArgs(const CBinding6Identifier& id, qel::CStringMap& args) override;
    void setArgs(const CBinding4Identifier& id, qel::CStringMap& args) override;

    /// Copies the columns of another record of the same class (not the policies, the counts
    /// or the identifier); the kinds and families add theirs.
    void copyFrom(const CPrstBinding& other) override;
    /// The pool of the kind's pool class by name (a number when no pool has it) and back.
    virtual int32_t poolOIDByName(const std::string& name) = 0;
    virtual std::string poolName(int32_t oid) = 0;
    virtual void _set(const qel::CStringMap& map);

    CPrstBinding& operator=(const CPrstBinding& other);
    CPrstBinding& operator=(const qel::CStringMap& map);

    // The per-family statement names.
    static const std::string& pcsnBid(const CPrstDHCPContext* context);
    static const std::string& pcsnBidRelay(const CPrstDHCPContext* context);
    static const std::string& pcsnDomBid(const CPrstDHCPContext* context);
    static const std::string& pcsnDomBidAddr(const CPrstDHCPContext* context);
    static const std::string& pcsnDomBidRelay(const CPrstDHCPContext* context);

protected:
    /// The text of "lease_duration", or its number in the OID form.
    std::string _durationText(uint32_t seconds) const;
    uint32_t _durationOf(const qel::CStringMap& map, const char* key) const;

private:
    /// The columns in the table, over the core made for the context from KEY (a class name or
    /// an identity); what the public constructors share.
    template <class KEY>
    CPrstBinding(std::in_place_t, CPrstDHCPContext* context, const KEY& key,
                 const std::string& table, bool persistent);

    ObjectListPtr _selectByIdentity(const char* method, const std::string& statement,
                                    const char* addressKey, const qel::CIPAddress* address,
                                    const CBindingIdentifier& id, const qel::CAccessToken* token,
                                    int32_t mode, int32_t batch);
    /// The arguments of a look-up by identifier, with the address and the token's domains
    /// when given.
    void _identityArgs(const char* method, const char* addressKey, const qel::CIPAddress* address,
                       const CBindingIdentifier& id, const qel::CAccessToken* token,
                       qel::CStringMap& args);
    void _refuseComplex(const char* method) const;
    void _domainFilter(const qel::CAccessToken& token, qel::CStringMap& args) const;
    void _updateExpire();
    void _readAddress(const qel::CStringMap& map, const std::string& value,
                      qel::CPrstAttr<qel::CIPAddress>& column, const char* reason);

    CPrstAttrPtr<COptionPtr> _options;
    qel::CPrstAttr<qel::CIPAddress> _ipAddress;
    qel::CPrstAttr<qel::CIPAddress> _relay;
    qel::CPrstAttr<qel::CPrstBootProto> _bootProto;
    qel::CPrstAttr<qel::CTimeT> _leaseCommit;
    qel::CPrstAttr<qel::CTimeT> _leaseExpire;
    qel::CPrstAttr<uint32_t> _leaseDuration;
    qel::CPrstAttr<bool> _fixed;
    qel::CPrstAttr<uint32_t> _tidType;
    qel::CPrstAttr<std::string> _tid;
    qel::CPrstAttr<int32_t> _poolOID;
    qel::CPrstAttr<int32_t> _accountOID;
    qel::CPrstAttrDerived<uint32_t> _bindingsCount;
    qel::CPrstAttrDerived<uint32_t> _tidCount;
    qel::CPrstAttr<std::string> _policies;
};

} // namespace qel
