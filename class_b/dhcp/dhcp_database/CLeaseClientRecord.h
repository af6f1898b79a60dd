// class_b/dhcp/dhcp_database/CLeaseClientRecord.h
#pragma once
#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"
#include "class_b/dhcp/dhcp_database/CLeaseClientColumns.h"

#include <type_traits>
#include <utility>

class CPrstDHCPContext;

/// A lease record kind BASE completed with its family's client columns: the identifier of the
/// family, its statement arguments, its exchange with the record and its text keys. BASE
/// names its table (tableOf), the record its copy source (CopySource) and whether it has a
/// prefix length of its own (hasPrefix), whose keys come first.
template <class BASE, bool DHCPV6>
class CLeaseClientRecord : public BASE {
public:
    using Identifier = std::conditional_t<DHCPV6, CBinding6Identifier, CBinding4Identifier>;
    /// The texts a missing client key fails with.
    struct Texts {
        const char* method;
        const char* missingReason;
    };

    template <class... ARGS>
    CLeaseClientRecord(const Texts& texts, CPrstDHCPContext* context, ARGS&&... args)
        : BASE(context, std::forward<ARGS>(args)...), _texts(texts),
          _client(this, BASE::tableOf(context), DHCPV6) {
        this->_takeIdentifier(newIdentifier());
    }
    /// The kind's copy, then the client columns for the new record and its own identifier.
    CLeaseClientRecord(const CLeaseClientRecord& other)
        : BASE(other), _texts(other._texts), _client(other._client, this) {
        this->_takeIdentifier(newIdentifier());
    }
    ~CLeaseClientRecord() override = default;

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
        if (const auto* same = dynamic_cast<const CLeaseClientRecord*>(&other))
            _client.copyFrom(same->_client);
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

protected:
    /// The kinds that read keys before their own call this from their reading hook.
    void _readClient(const qel::CStringMap& map) {
        _client.read(map, _texts.method, _texts.missingReason);
    }

    Texts _texts;
    CLeaseClientColumns _client;
};
