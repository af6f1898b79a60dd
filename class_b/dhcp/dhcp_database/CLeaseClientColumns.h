// class_b/dhcp/dhcp_database/CLeaseClientColumns.h
#pragma once
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/standard/CHexStore.h"
#include "class_b/dhcp/dhcp_base/CIAType.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qel {

class CStringMap;
class CPrstUserBase;

class CBinding4Identifier;
class CBinding6Identifier;

/// The columns that name a lease record's client, declared in the owner's table: "CLIENT_ID"
/// alone for DHCPv4, with "IAID" and "IATYPE" for DHCPv6. The lease classes of a family share
/// one of these for their identifier exchange, statement arguments and text keys.
class CLeaseClientColumns {
public:
    CLeaseClientColumns(qel::CPrstUserBase* owner, const std::string& table, bool dhcpv6);
    /// The columns copied for a new owner, in the order they were declared.
    CLeaseClientColumns(const CLeaseClientColumns& other, qel::CPrstUserBase* owner);
    CLeaseClientColumns(const CLeaseClientColumns&) = delete;
    CLeaseClientColumns& operator=(const CLeaseClientColumns&) = delete;

    const qel::CHexStore& clientId() const { return _clientId.value(); }
    void setClientId(const qel::CHexStore& id) { _clientId.value(id); }
    /// The DHCPv6 columns; a DHCPv4 record reads 0 and 255 and keeps nothing.
    uint32_t iaid() const { return _iaid ? _iaid->value() : 0u; }
    void setIaid(uint32_t iaid) {
        if (_iaid)
            _iaid->value(iaid);
    }
    /// Validated: a stored code outside 0, 1, 2 and 255 throws.
    CIAType iaType() const;
    void setIaType(const CIAType& type) {
        if (_iaType)
            _iaType->value(static_cast<uint32_t>(type.value()));
    }

    CBinding4Identifier* newIdentifier4() const;
    CBinding6Identifier* newIdentifier6() const;
    void fill(CBinding4Identifier& id) const;
    void fill(CBinding6Identifier& id) const;
    void assign(const CBinding4Identifier& id);
    void assign(const CBinding6Identifier& id);
    static void setArgs(const CBinding4Identifier& id, qel::CStringMap& args);
    /// The IAID as the unsigned number it is.
    static void setArgs(const CBinding6Identifier& id, qel::CStringMap& args);
    void copyFrom(const CLeaseClientColumns& other);

    /// Reads "client_id" (DHCPv6 also "duid", "iatype", "iaid"); the method and the reason
    /// for a missing client id are the owner's.
    void read(const qel::CStringMap& map, const char* method, const char* missingReason);
    /// Writes "client_id" (DHCPv6 also "iatype" by name and "iaid").
    void write(qel::CStringMap& map) const;

    /// The IA type of a text: a name ("iana", "ia_na", ..., "unknown" for the unset type) or,
    /// as older texts hold it, its decimal code 0, 1, 2 or 255.
    static CIAType iaTypeOf(const std::string& text);

private:
    bool _dhcpv6;
    qel::CPrstUserBase* _owner;
    qel::CPrstAttr<qel::CHexStore> _clientId;
    std::unique_ptr<qel::CPrstAttr<uint32_t>> _iaid;
    std::unique_ptr<qel::CPrstAttr<uint32_t>> _iaType;
};

} // namespace qel
