// class_b/dhcp/dhcp_database/CPrstPool.h
#pragma once
#include "class_a/oodb_persistence/CPrstAttr.inl"
#include "class_a/oodb_persistence/CPrstLink2ManyAttr.h"
#include "class_a/oodb_persistence/CPrstLinkByIndexAttr.h"
#include "class_a/oodb_persistence/CPrstRefAttr.h"
#include "class_b/dhcp/dhcp_database/CIPrstPool.h"
#include "class_b/dhcp/dhcp_database/CPrstAttrPtr.h"

#include <optional>
#include <string>
#include <utility>

namespace qel {

class CIPrstObjectAbstractFactory;

/// The stored pool: its address range record, exclusion ranges and relay addresses (linked
/// rows, stored and removed with the pool), options, admission expressions, lifetimes,
/// prefix and failover session. Its text form is key=value lines ("name", "rangestart",
/// "rangestop", "relay", "xrange", "valid_lt", ...) followed by the option lines. Exclusions
/// and relays set before the pool was first stored are linked when it is. One thread.
class CPrstPool : public CIPrstPool {
public:
    using Exclusions = qel::CPrstLink2ManyAttr<CIPrstPool, qel::CPrstIPAddressRange>;
    using Relays = qel::CPrstLinkByIndexAttr<CIPrstPool, qel::CPrstIPAddress>;
    using Range = qel::CPrstRefAttr<CIPrstPool, qel::CPrstIPAddressRange>;

    ~CPrstPool() override;

    void string(const std::string& text) override;
    std::string string() const override;
    std::string sqlColumn(const std::string& key) const override;
    void _postConstruction(int32_t flag) override;
    void commit(int32_t argument, int32_t mode) override;
    /// Marks the pool removed with its relay and range records.
    void remove() override;
    /// Kind 130, identified by "NAME".
    qel::CGeneralPtr<qel::CQuerySpec> querySpec() const override;

    void setOptions(const COptionPtr& options) override { _options = options; }
    COptionPtr options() override { return _options.modify(); }
    COptionPtr options() const override { return _options.value(); }
    uint32_t weight() const override { return _weight.value(); }
    void setWeight(uint32_t weight) override { _weight.value(weight); }
    void setAddressRange(const std::string& text) override;
    qel::CPrstIPAddressRange& addressRange() override;
    const qel::CPrstIPAddressRange& addressRange() const override;
    void setExclusionRanges(const std::string& text) override;
    void exclusionRanges(RangeList& out) override;
    std::string exclusionRangesText() override;
    void setRelays(const std::string& text) override;
    void relays(AddressList& out) override;
    std::string relaysText() override;
    qel::CIPAddress relay(uint32_t index) override;
    void setRelay(uint32_t index, const qel::CIPAddress& address) override;
    bool hasRelay(const qel::CIPAddress& address) override;
    void setEnabled(bool enabled) override { _enabled.value(enabled); }
    bool enabled() const override { return _enabled.value(); }
    void setDeny(const std::string& text) override;
    const qel::CExpression& deny() const override { return _deny.value(); }
    void setAllow(const std::string& text) override;
    const qel::CExpression& allow() const override { return _allow.value(); }
    void setDescription(const std::string& text) override { _description.value(text); }
    std::string description() const override { return _description.value(); }
    void setPolicies(const std::string& text) override { _policies.value(text); }
    std::string policies() const override { return _policies.value(); }
    void setPrefix(const qel::CIPAddress& prefix) override { _prefix.value(prefix); }
    qel::CIPAddress prefix() const override { return _prefix.value(); }
    void setPrefixLen(uint32_t length) override { _prefixLen.value(length); }
    uint32_t prefixLen() const override { return _prefixLen.value(); }
    void setPreferredLifetime(uint32_t seconds) override;
    uint32_t preferredLifetime() const override;
    void setValidLifetime(uint32_t seconds) override { _validLt.value(seconds); }
    uint32_t validLifetime() const override { return _validLt.value(); }
    void setSessionId(int32_t id) override { _sessionId.value(id); }
    int32_t sessionId() const override { return _sessionId.value(); }
    void setName(const std::string& name) override { _name.value(name); }
    std::string name() const override { return _name.value(); }

    ObjectListPtr selectByRelay(const qel::CAccessToken& token, const qel::CIPAddress& relay,
                                int32_t mode, int32_t batch) override;
    ObjectListPtr selectByPrefix(const qel::CAccessToken& token, const qel::CIPAddress& prefix,
                                 int32_t mode, int32_t batch) override;
    ObjectListPtr selectByName(const std::string& name, int32_t mode, int32_t batch) override;
    ObjectListPtr selectAll(const qel::CAccessToken& token, int32_t mode, int32_t batch) override;
    ObjectListPtr selectByOid(const qel::CAccessToken& token, int32_t oid, int32_t mode,
                              int32_t batch) override;
    ObjectListPtr selectByNameInDomains(const qel::CAccessToken& token, const std::string& name,
                                        int32_t mode, int32_t batch) override;
    virtual ObjectListPtr selectBySessionId(const CFSessionID& session, int32_t mode,
                                            int32_t batch);
    /// Copies the pool attributes of another pool; this pool keeps its own range record.
    virtual void copyFrom(const CPrstPool& other);
    /// copyFrom, unless assigned to itself.
    CPrstPool& operator=(const CPrstPool& other);
    /// Reads the range keys and checks them before the rest of the text.
    virtual void _preDeserialize(const qel::CStringMap& map);
    virtual void _postSet(const qel::CStringMap& map) = 0;
    virtual void writeKeys(qel::CStringMap& map) const = 0;
    virtual void _setPrefixData(const qel::CStringMap& map) = 0;
    virtual void _set(const qel::CStringMap& map);

    // What the object-id translation asks of the pool classes.
    std::string recordName() const { return name(); }

    /// The link tables of a pool table.
    static std::string exclusionLinks(const std::string& poolTable);
    static std::string relayLinks(const std::string& poolTable);
    /// Registers, under "CPrstDHCPIPAddressRange", an object prototype over this (default)
    /// pool's range record, so that ranges are made by class name; a name registered before
    /// stays.
    void registerRangePrototype(qel::CIPrstObjectAbstractFactory& registry) const;

protected:
    CPrstPool(CPrstDHCPContext* context, const std::string& className, const std::string& table,
              bool persistent);
    CPrstPool(CPrstDHCPContext* context, const qel::CPrstID& id, const std::string& table,
              bool persistent);
    /// Copies every column for the new record and refers to the source's range record.
    CPrstPool(const CPrstPool& other);

    /// Throws "Cannot set pool record from text." with the reason.
    [[noreturn]] void _refuse(const char* method, const qel::CMessage& reason) const;
    /// The domain arguments of the token's domains for the pool's table.
    void _domainFilter(const qel::CAccessToken& token, qel::CStringMap& args) const;
    /// The statement that selects the kind's pools by relay.
    virtual const std::string& _relayStatement() const = 0;

private:
    /// The columns in the table, over the base made for the context from KEY (a class name or
    /// an identity), the range link made from what MAKE_RANGE returns; what the two
    /// constructors share.
    template <class KEY, class MAKE_RANGE>
    CPrstPool(std::in_place_t, CPrstDHCPContext* context, const KEY& key, const std::string& table,
              bool persistent, MAKE_RANGE makeRange);

    bool _stored() const;
    void _ownLinks();
    /// Deletes the relay and range records that left the pool.
    void _deleteGone();
    void _linkPending();
    void _applyExclusions(const std::string& text);
    void _applyRelays(const std::string& text);

    Range _range;
    CPrstAttrPtr<COptionPtr> _options;
    /// Relay and range records taken out of the pool, deleted at its next commit.
    RangeList _goneRanges;
    AddressList _goneRelays;
    Exclusions _xrange;
    Relays _relay;
    qel::CPrstAttr<std::string> _name;
    qel::CPrstAttr<uint32_t> _weight;
    qel::CPrstAttr<std::string> _description;
    qel::CPrstAttr<bool> _enabled;
    qel::CPrstAttr<qel::CExpression> _deny;
    qel::CPrstAttr<qel::CExpression> _allow;
    qel::CPrstAttr<std::string> _policies;
    qel::CPrstAttr<qel::CIPAddress> _prefix;
    qel::CPrstAttr<uint32_t> _prefixLen;
    qel::CPrstAttr<uint32_t> _prefLt;
    qel::CPrstAttr<uint32_t> _validLt;
    qel::CPrstAttr<int32_t> _sessionId;
    std::optional<std::string> _pendingExclusions;
    std::optional<std::string> _pendingRelays;
};

// The exclusion and relay links' members, compiled once, in CPrstPool.cpp.
extern template class CPrstLink2ManyAttr<CIPrstPool, CPrstIPAddressRange>;
extern template class CPrstLink2ManyAttr<CIPrstPool, CPrstIPAddress>;

} // namespace qel
