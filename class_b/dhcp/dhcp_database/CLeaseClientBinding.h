// class_b/dhcp/dhcp_database/CLeaseClientBinding.h
#pragma once
#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"
#include "class_b/dhcp/dhcp_database/CLeaseClientColumns.h"

#include <type_traits>
#include <utility>

namespace qel {

class CPrstDHCPContext;

/// A lease record kind (binding, failover binding or pending offer) completed with its family's
/// client columns: the identifier of the family, its statement arguments, its exchange with the
/// record and its text keys, read at the start of _set. TRAITS names the kind (Kind), the family
/// (dhcpv6) and the texts a missing client key fails with (method, missingReason). The kind
/// names its table (tableOf), its copy source (CopySource) and whether it has a prefix length
/// of its own (hasPrefix), whose keys come first.
template <class TRAITS>
class CLeaseClientBinding : public TRAITS::Kind {
    using BASE = typename TRAITS::Kind;
    static constexpr bool DHCPV6 = TRAITS::dhcpv6;

public:
    using Identifier = std::conditional_t<DHCPV6, CBinding6Identifier, CBinding4Identifier>;

    template <class... ARGS>
    explicit CLeaseClientBinding(CPrstDHCPContext* context, ARGS&&... args)
        : BASE(context, std::forward<ARGS>(args)...),
          _client(this, BASE::tableOf(context), DHCPV6) {
        this->_takeIdentifier(newIdentifier());
    }
    /// The kind's copy, then the client columns for the new record and its own identifier.
    CLeaseClientBinding(const CLeaseClientBinding& other) requires(!TRAITS::failover)
        : BASE(other), _client(other._client, this) {
        this->_takeIdentifier(newIdentifier());
    }
    CLeaseClientBinding& operator=(const CLeaseClientBinding& other) {
        if (&other != this)
            copyFrom(other);
        return *this;
    }
    ~CLeaseClientBinding() override = default;

    CBindingIdentifier* newIdentifier() const override {
        if constexpr (DHCPV6)
            return _client.newIdentifier6();
        else
            return _client.newIdentifier4();
    }
    using BASE::assignIdentifier;
    using BASE::fillIdentifier;
    using BASE::setArgs;
    void setArgs(const Identifier& id, qel::CStringMap& args) override {
        CLeaseClientColumns::setArgs(id, args);
    }
    void fillIdentifier(Identifier& id) override { _client.fill(id); }
    void assignIdentifier(const Identifier& id) override { _client.assign(id); }
    void copyFrom(const typename BASE::CopySource& other) override {
        BASE::copyFrom(other);
        if (const auto* same = dynamic_cast<const CLeaseClientBinding*>(&other))
            _client.copyFrom(same->_client);
    }
    void _preDeserialize(const qel::CStringMap& map) override {
        if constexpr (BASE::hasPrefix)
            BASE::_preDeserialize(map);
        _client.read(map, TRAITS::method, TRAITS::missingReason);
    }
    void writeKeys(qel::CStringMap& map) const override {
        if constexpr (BASE::hasPrefix)
            BASE::writeKeys(map);
        _client.write(map);
    }

    const qel::CHexStore& clientId() const { return _client.clientId(); }
    void setClientId(const qel::CHexStore& id) { _client.setClientId(id); }
    uint32_t iaid() const { return _client.iaid(); }
    void setIaid(uint32_t iaid) { _client.setIaid(iaid); }
    CIAType iaType() const { return _client.iaType(); }
    void setIaType(const CIAType& type) { _client.setIaType(type); }

private:
    CLeaseClientColumns _client;
};

} // namespace qel
