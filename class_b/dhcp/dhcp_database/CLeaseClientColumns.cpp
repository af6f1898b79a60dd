// class_b/dhcp/dhcp_database/CLeaseClientColumns.cpp
#include "class_b/dhcp/dhcp_database/CLeaseClientColumns.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstUserBase.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CStringMap.h"
#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"
#include "class_b/dhcp/dhcp_database/CDHCPRecordText.h"

namespace qel {

CLeaseClientColumns::CLeaseClientColumns(qel::CPrstUserBase* owner, const std::string& table,
                                         bool dhcpv6)
    : _dhcpv6(dhcpv6), _owner(owner),
      _clientId("CLIENT_ID", CDBFieldType::dbTypeHexStore(), table, CHexStore(16, "-"), owner) {
    if (!dhcpv6)
        return;
    _iaid = std::make_unique<qel::CPrstAttr<uint32_t>>("IAID", CDBFieldType::dbTypeUInt32(), table,
                                                       0u, owner);
    _iaType = std::make_unique<qel::CPrstAttr<uint32_t>>("IATYPE", CDBFieldType::dbTypeUInt32(),
                                                         table, 255u, owner);
}

CLeaseClientColumns::CLeaseClientColumns(const CLeaseClientColumns& other,
                                         qel::CPrstUserBase* owner)
    : _dhcpv6(other._dhcpv6), _owner(owner), _clientId(other._clientId, owner) {
    if (other._iaid)
        _iaid = std::make_unique<qel::CPrstAttr<uint32_t>>(*other._iaid, owner);
    if (other._iaType)
        _iaType = std::make_unique<qel::CPrstAttr<uint32_t>>(*other._iaType, owner);
}

CIAType CLeaseClientColumns::iaType() const {
    CIAType type(static_cast<int32_t>(_iaType ? _iaType->value() : 255u));
    type._checkValidity();
    return type;
}

CBinding4Identifier* CLeaseClientColumns::newIdentifier4() const {
    return new CBinding4Identifier(_clientId.value());
}

CBinding6Identifier* CLeaseClientColumns::newIdentifier6() const {
    return new CBinding6Identifier(_clientId.value(), iaType(), iaid());
}

void CLeaseClientColumns::fill(CBinding4Identifier& id) const {
    id.setClientId(_clientId.value());
}

void CLeaseClientColumns::fill(CBinding6Identifier& id) const {
    id.setIaid(iaid());
    id.setDuid(_clientId.value());
    id.setIaType(iaType());
}

void CLeaseClientColumns::assign(const CBinding4Identifier& id) {
    _clientId.value(id.clientId());
}

void CLeaseClientColumns::assign(const CBinding6Identifier& id) {
    _clientId.value(id.duid());
    setIaid(id.iaid());
    setIaType(id.iaType());
}

void CLeaseClientColumns::setArgs(const CBinding4Identifier& id, qel::CStringMap& args) {
    args.set("CLIENT_ID", id.clientId().string());
}

void CLeaseClientColumns::setArgs(const CBinding6Identifier& id, qel::CStringMap& args) {
    args.set("CLIENT_ID", id.duid().string());
    args.setULong("IAID", id.iaid());
    args.setLong("IATYPE", id.iaType().value());
}

void CLeaseClientColumns::copyFrom(const CLeaseClientColumns& other) {
    _clientId = other._clientId;
    if (!_dhcpv6)
        return;
    setIaType(other.iaType());
    setIaid(other.iaid());
}

namespace {

[[noreturn]] void missing(qel::CPrstUserBase* owner, const char* method,
                          const std::string& reason) {
    qel::throwException<qel::CException>(QEL_SITE, owner->className(), method,
                                         qel::CMessage("Failed to set a binding record from text."),
                                         qel::CMessage(reason), qel::CException::Error, owner);
}

} // namespace

CIAType CLeaseClientColumns::iaTypeOf(const std::string& text) {
    CIAType type;
    if (text == CIAType(255).string())
        return type;
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
        uint32_t value = 0;
        if (!CDHCPRecordText::parseULong(text, value) || value > 255)
            QEL_THROW_STATIC(qel::CException, "CLeaseClientColumns::iaTypeOf",
                             qel::CMessage("Cannot set IA type."),
                             qel::CMessage("Invalid type value '%1'.") << text);
        type = static_cast<int32_t>(value);
        type._checkValidity();
        return type;
    }
    type.string(text);
    return type;
}

void CLeaseClientColumns::read(const qel::CStringMap& map, const char* method,
                               const char* missingReason) {
    const char* key = map.exists("client_id") ? "client_id" : "duid";
    if (!_dhcpv6)
        key = "client_id";
    if (!map.exists(key))
        missing(_owner, method, missingReason);
    _clientId.value(CHexStore(map.get(key), "-"));
    if (!_dhcpv6)
        return;
    if (!map.exists("iatype"))
        missing(_owner, method, "Missing 'iatype' key.");
    setIaType(iaTypeOf(map.get("iatype")));
    if (!map.exists("iaid"))
        missing(_owner, method, "Missing 'iaid' key.");
    setIaid(map.getULong("iaid"));
}

void CLeaseClientColumns::write(qel::CStringMap& map) const {
    map.set("client_id", _clientId.value().string());
    if (!_dhcpv6)
        return;
    map.set("iatype", CIAType(static_cast<int32_t>(_iaType->value())).string());
    map.setULong("iaid", iaid());
}

} // namespace qel
