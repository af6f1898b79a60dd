// class_b/dhcp/dhcp_database/CPrstFBinding.h
#pragma once
#include "class_a/oodb_persistence/CPrstAttr.inl"
#include "class_a/oodb_persistence/CPrstBootProto.h"
#include "class_b/dhcp/dhcp_database/CIPrstFBinding.h"
#include "class_b/dhcp/dhcp_database/CLeaseRecordCore.h"
#include "class_b/dhcp/dhcp_database/CPrstAttrPtr.h"

#include <memory>
#include <utility>

namespace qel {

/// The stored failover state of a lease: state, pending request, acknowledgement status, the
/// potential expiration times exchanged with the partner, the lease expirations, pool, options
/// and client identity. It finds its underlying lease binding by address among the bindings of
/// its kind, caches it until the address changes, and exchanges the shared columns with it.
/// Its text form is key=value lines, the option lines, then the underlying binding's keys with
/// the prefix "ul_". Not secured. One thread.
class CPrstFBinding : public CLeaseRecordCore<CIPrstFBinding, CPrstFBinding> {
    using Core = CLeaseRecordCore<CIPrstFBinding, CPrstFBinding>;

public:
    CPrstFBinding(CPrstDHCPContext* context, const std::string& className, const std::string& table,
                  bool persistent);
    CPrstFBinding(CPrstDHCPContext* context, const qel::CPrstID& id, const std::string& table,
                  bool persistent);
    /// A new record for a session and an address.
    CPrstFBinding(CPrstDHCPContext* context, const CFSessionID& session,
                  const qel::CIPAddress& address, const std::string& className,
                  const std::string& table, bool persistent);
    CPrstFBinding(const CPrstFBinding&) = delete;
    ~CPrstFBinding() override;

    void string(const std::string& text) override;
    std::string string() const override;
    std::string sqlColumn(const std::string& key) const override;
    /// Kind 131, identified by "IPADDR".
    qel::CGeneralPtr<qel::CQuerySpec> querySpec() const override;

    bool setIPAddress(const qel::CIPAddress& address) override;
    qel::CIPAddress ipAddress() const override { return _ipAddress.value(); }
    void setOptions(const COptionPtr& options) override { _options = options; }
    COptionPtr options() override { return _options.modify(); }
    COptionPtr options() const override { return _options.value(); }
    void setAckPotentialExpTime(const qel::CTimeT& t) override { _ackTime.value(t); }
    qel::CTimeT ackPotentialExpTime() const override { return _ackTime.value(); }
    void setLeaseExpireTime(const qel::CTimeT& t) override { _leaseExpire.value(t); }
    qel::CTimeT leaseExpireTime() const override { return _leaseExpire.value(); }
    void setUpdateStatus(int32_t acked) override;
    int32_t updateStatus() const override;
    void setFixed(bool fixed) override { _fixed.value(fixed); }
    bool fixed() const override { return _fixed.value(); }
    void setOrphaned(bool orphaned) override { _orphaned.value(orphaned); }
    bool orphaned() const override { return _orphaned.value(); }
    void setTidType(const CDHCPTIDType& type) override;
    CDHCPTIDType tidType() const override;
    void setTid(const std::string& tid) override { _tid.value(tid); }
    std::string tid() const override { return _tid.value(); }
    void setBootProto(const std::string& protocol) override;
    std::string bootProto() const override { return _bootProto.value().text(); }
    void setSessionID(const CFSessionID& session) override { _sessionId.value(session.number()); }
    CFSessionID sessionID() const override { return CFSessionID(_sessionId.value()); }
    void setClientLastTransTime(const qel::CTimeT& t) override { _clientTime.value(t); }
    qel::CTimeT clientLastTransTime() const override { return _clientTime.value(); }
    qel::CTimeT rcvPotentialExpTime() const override { return _rcvTime.value(); }
    void setRcvPotentialExpTime(const qel::CTimeT& t) override { _rcvTime.value(t); }
    void setSndPotentialExpTime(const qel::CTimeT& t) override { _sndTime.value(t); }
    qel::CTimeT sndPotentialExpTime() const override { return _sndTime.value(); }
    void setDesiredLeaseExpTime(const qel::CTimeT& t) override { _desiredTime.value(t); }
    qel::CTimeT desiredLeaseExpTime() const override { return _desiredTime.value(); }
    void setStateStartTime(const qel::CTimeT& t) override { _stateStart.value(t); }
    qel::CTimeT stateStartTime() const override { return _stateStart.value(); }
    void setRelay(const qel::CIPAddress& address) override { _relay.value(address); }
    qel::CIPAddress relay() const override { return _relay.value(); }
    void setRequest(int32_t callback) override;
    int32_t request() const override;
    void setUnderlyingOID(int32_t oid) override { _underlyingOID.value(oid); }
    int32_t underlyingOID() const override { return _underlyingOID.value(); }
    const CBindingIdentifier& identifier() override;
    void setIdentifier(const CBindingIdentifier& id) override;
    bool refreshFromUnderlying() override;
    void pushToUnderlying() override;
    int32_t state() const override;
    void setState(int32_t state) override;
    bool hasUnderlying() override;
    void setPoolOID(int32_t oid) override { _poolOID.value(oid); }
    int32_t poolOID() const override { return _poolOID.value(); }
    void setAccountOID(int32_t oid) override { _accountOID.value(oid); }
    int32_t accountOID() const override { return _accountOID.value(); }
    BindingPtr underlying() const override { return _underlying; }
    void setUnderlying(const BindingPtr& binding) override { _underlying = binding; }
    void clearUnderlying() override { _underlying = BindingPtr(); }

    ObjectListPtr fastSelectByUnderlying(const CFSessionID& session, int32_t oid,
                                         int32_t batch) override;
    ObjectListPtr fastSelectByPool(int32_t poolOID, int32_t batch) override;
    ObjectListPtr fastSelectByRangeStateAcked(const CFSessionID& session,
                                              const qel::CIPAddressRange& range,
                                              const CFBindingStateType& state, int32_t acked,
                                              int32_t batch) override;
    ObjectListPtr fastSelectByRangeState(const CFSessionID& session,
                                         const qel::CIPAddressRange& range,
                                         const CFBindingStateType& state, int32_t batch) override;
    ObjectListPtr fastSelectByPoolState(const CFSessionID& session, int32_t poolOID,
                                        const CFAckedType& acked, const CFBindingStateType& state,
                                        int32_t batch) override;
    ObjectListPtr fastSelectByState(const CFSessionID& session, const CFBindingStateType& state,
                                    int32_t batch) override;
    ObjectListPtr fastSelectPage(const CFSessionID& session, const CFAckedType& acked,
                                 const qel::CIPAddress& position, int32_t batch) override;
    ObjectListPtr fastSelectByStateAcked(const CFSessionID& session, const CFAckedType& acked,
                                         int32_t state, int32_t batch) override;
    ObjectListPtr fastSelectBySession(const CFSessionID& session, const CFAckedType& acked,
                                      int32_t batch) override;
    ObjectListPtr fastSelectRec(const qel::CIPAddress& address, int32_t batch) override;
    ObjectListPtr fastSelectByAddr(const CFSessionID& session, const qel::CIPAddress& address,
                                   int32_t batch) override;
    virtual ObjectListPtr fastSelectByPoolOrphaned(int32_t poolOID, bool orphaned, int32_t batch);

    void setArgs(const CBinding6Identifier& id, qel::CStringMap& args) override;
    void setArgs(const CBinding4Identifier& id, qel::CStringMap& args) override;
    void copyFrom(const CPrstFBinding& other) override;
    virtual void _set(const qel::CStringMap& map);

    CPrstFBinding& operator=(const CPrstFBinding& other);

protected:
    /// The cached binding, or the first readable binding of the kind at the address.
    BindingPtr _lookupUnderlying(const qel::CIPAddress& address);
    /// The class whose bindings underlie this kind's failover bindings.
    virtual const std::string& _underlyingClass() const = 0;

    /// Takes the shared columns of the binding at the address; whether there is one. The
    /// kinds run it at the end of the session constructor, once their lookup exists.
    bool _adoptUnderlying(const qel::CIPAddress& address);

private:
    /// The columns in the table, over the core made for the context from KEY (a class name or
    /// an identity); what the public constructors share.
    template <class KEY>
    CPrstFBinding(std::in_place_t, CPrstDHCPContext* context, const KEY& key,
                  const std::string& table, bool persistent, const qel::CIPAddress& address,
                  const qel::CIPAddress& relayAddress);

    ObjectListPtr _run(const char* statement, const qel::CStringMap& args, int32_t batch);
    /// Adds UPDATE_STATUS unless the filter is "ALL"; whether it did.
    bool _ackedFilter(const CFAckedType& acked, qel::CStringMap& args) const;

    CPrstAttrPtr<COptionPtr> _options;
    qel::CPrstAttr<qel::CTimeT> _ackTime;
    qel::CPrstAttr<qel::CTimeT> _leaseExpire;
    qel::CPrstAttr<std::string> _updateStatus;
    qel::CPrstAttr<int32_t> _sessionId;
    qel::CPrstAttr<qel::CTimeT> _clientTime;
    qel::CPrstAttr<qel::CTimeT> _rcvTime;
    qel::CPrstAttr<qel::CTimeT> _sndTime;
    qel::CPrstAttr<qel::CTimeT> _desiredTime;
    qel::CPrstAttr<qel::CTimeT> _stateStart;
    qel::CPrstAttr<std::string> _state;
    qel::CPrstAttr<qel::CIPAddress> _ipAddress;
    qel::CPrstAttr<qel::CIPAddress> _relay;
    qel::CPrstAttr<int32_t> _poolOID;
    qel::CPrstAttr<int32_t> _accountOID;
    qel::CPrstAttr<bool> _orphaned;
    qel::CPrstAttr<std::string> _request;
    qel::CPrstAttr<bool> _fixed;
    qel::CPrstAttr<uint32_t> _tidType;
    qel::CPrstAttr<std::string> _tid;
    qel::CPrstAttr<qel::CPrstBootProto> _bootProto;
    qel::CPrstAttr<int32_t> _underlyingOID;
    BindingPtr _underlying;
};

} // namespace qel
