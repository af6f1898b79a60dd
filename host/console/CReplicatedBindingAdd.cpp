// host/console/CReplicatedBindingAdd.cpp
#include "host/console/CReplicatedBindingAdd.h"

#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/CPrstSecuredObjectImpl.h"
#include "class_a/security/CDomainID.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CIPAddress.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_database/CLeaseClientColumns.h"
#include "class_b/dhcp/dhcp_database/CLeaseRecordText.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstAttrPtr.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstPoolNames.h"
#include "host/console/CReplicatedAdd.h"
#include "host/console/CReplicationDomainCache.h"

#include <sys/socket.h>

namespace qel::host {

namespace {

// A longer client id, transaction id or policy list is left to the usual path.
constexpr size_t kLongestClientId = 255;
constexpr size_t kLongestTid = 255;
constexpr size_t kLongestPolicies = 1024;
// The IA types a stored binding's identifier reads back (IA_NA, IA_TA, IA_PD).
constexpr int32_t kLastIaType = 2;

bool digit(char c) {
    return c >= '0' && c <= '9';
}
bool hex(char c) {
    return digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// 1 to `most` digits without a leading zero (but "0"); its value in `value`.
bool plainNumber(const std::string& text, size_t most, uint32_t& value) {
    if (text.empty() || text.size() > most || (text.size() > 1 && text[0] == '0'))
        return false;
    value = 0;
    for (const char c : text) {
        if (!digit(c))
            return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return true;
}

// A lease duration in a form the binding reads as the value the statement writes: a plain
// number of seconds, "infinite", or hours, minutes and seconds as a binding's text writes
// them ("1:0:0"); its seconds in `seconds`.
bool plainDuration(const std::string& text, uint32_t& seconds) {
    if (plainNumber(text, 9, seconds))
        return true;
    if (text == "infinite") {
        seconds = 0xFFFFFFFFu;
        return true;
    }
    const size_t first = text.find(':');
    const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos || text.find(':', second + 1) != std::string::npos)
        return false;
    uint32_t hours = 0;
    uint32_t minutes = 0;
    uint32_t rest = 0;
    if (!plainNumber(text.substr(0, first), 7, hours) ||
        !plainNumber(text.substr(first + 1, second - first - 1), 2, minutes) ||
        !plainNumber(text.substr(second + 1), 2, rest) || minutes > 59 || rest > 59)
        return false;
    const uint64_t total = uint64_t{hours} * 3600 + minutes * 60 + rest;
    if (total > 0xFFFFFFFFu)
        return false;
    seconds = static_cast<uint32_t>(total);
    return true;
}

// An address of the family whose text is its own canonical form; its fixed-width column text.
bool plainAddress(const std::string& text, int family, std::string& column) {
    column.clear();
    if (!CIPAddress::isValidText(text))
        return false;
    const CIPAddress address(text);
    if (address.addr_family() != (family == 6 ? AF_INET6 : AF_INET) || address.string() != text)
        return false;
    column = address.fat_string();
    return true;
}

// Hex pairs joined by '-', which the column holds in capitals.
bool plainClientId(const std::string& text) {
    if (text.size() < 2 || text.size() > kLongestClientId || text.size() % 3 != 2)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i % 3 == 2 ? text[i] != '-' : !hex(text[i]))
            return false;
    return true;
}

// An IAID as a plain number of at most 32 bits; its value in `iaid`.
bool plainIaid(const std::string& text, uint32_t& iaid) {
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0'))
        return false;
    uint64_t value = 0;
    for (const char c : text) {
        if (!digit(c))
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > 0xFFFFFFFFu)
        return false;
    iaid = static_cast<uint32_t>(value);
    return true;
}

// A date in the form a binding's text writes it, which reads back as the same text.
bool plainDate(const std::string& text, CTimeT& time) {
    return time.parseDateUTC(text) && time.dateUTC() == text;
}

bool optionLine(const std::string& key) {
    return key.compare(0, 7, "option ") == 0 || key.compare(0, 8, "-option ") == 0;
}

// Whether the field is one the statement writes as the usual path stores it: the fields of a
// binding's text, of the option form the context reads (lines or JSON), whose pool, account
// and options takes resolves as the binding resolves them.
bool takenField(const std::string& key, const std::string& value, int family, bool json) {
    // The four fields of every binding (a DHCPv6 one's IA too), checked on their own.
    if (key == "client_id" || key == "ipaddr" || key == "lease_duration" || key == "relay")
        return true;
    if (key == "iatype" || key == "iaid")
        return family == 6;
    CTimeT time;
    if (key == "lease_commit")
        return plainDate(value, time);
    // The last change is the applier's, the expiry the commit's plus the duration; the text
    // has to read as a date, or the usual path refuses it.
    if (key == "mod_time")
        return plainDate(value, time);
    if (key == "lease_expire")
        return true;
    // Read as the usual path reads it (CStringMap::getBoolOr).
    if (key == "fixed")
        return true;
    if (key == "domains")
        return value == CReplicatedBindingAdd::defaultDomains();
    // Written as given where the columns hold them; the type read as the usual path reads
    // it, once the rest holds.
    if (key == "policies")
        return value.size() <= kLongestPolicies;
    if (key == "tid")
        return value.size() <= kLongestTid;
    if (key == "tid_type")
        return true;
    // Looked up as the binding looks them up, once the rest holds.
    if (key == "source_pool" || key == "source_account")
        return true;
    if (optionLine(key))
        return !json;
    if (key == "options")
        return json;
    return key == "protocol" && value == (family == 6 ? "dhcpv6" : "dhcpv4");
}

} // namespace

std::optional<CIReplicatedWrite::Taken> CReplicatedBindingAdd::takes(
    const Request& request) const {
    if (request.applied->className != CPrstAddressBinding::prstClassName() ||
        request.family != _family || *request.found || request.rows)
        return std::nullopt;
    Taken taken(false);
    if (!_columns(request, taken))
        return std::nullopt;
    // A database whose catalogue came before the statement is written the usual way.
    const CDBTagSpec* statement =
        CReplicatedAdd::statement(request.db, table(), statementName(), [&] { return rows(request); });
    if (statement == nullptr || !CReplicatedAdd::domainsOf(*statement, taken))
        return std::nullopt;
    const CStringMap& fields = *request.fields;
    if (fields.exists("domains") && !request.domains->holds(*this, request.context))
        return std::nullopt;
    try {
        // Each read as the binding reads it from its text; a failure is the usual path's.
        taken.setULong("TID_TYPE", fields.strictULongOr("tid_type", 0));
        if (_family == 6) {
            const int32_t type = CLeaseClientColumns::iaTypeOf(fields.get("iatype")).value();
            if (type < 0 || type > kLastIaType)
                return std::nullopt;
            taken.setULong("IATYPE", static_cast<uint32_t>(type));
        }
        // The names resolve as the transaction last read them.
        const std::string source = fields.getOr("source_pool", "0");
        if (source != "0")
            taken.setLong("POOL_OID", request.domains->oidOf("pool", _family, source, [&] {
                return CPrstPoolNames::addressPoolOID(request.context, source);
            }));
        const std::string account = fields.getOr("source_account", "0");
        taken.setLong("ACCOUNT_OID", request.domains->oidOf("account", _family, account, [&] {
            return CLeaseRecordText::accountOID(request.dhcp, account);
        }));
        COptionPtr store = request.dhcp->newOptionStore("binding-options");
        CLeaseRecordText::readOptions(request.dhcp, fields, store);
        std::string options;
        (*request.db)[table()]->toFunctor().convertTo("OPTIONS", store, options);
        taken.set("OPTIONS", options);
    } catch (const CException&) {
        return std::nullopt;
    }
    return taken;
}

bool CReplicatedBindingAdd::_columns(const Request& request, Taken& taken) const {
    const CStringMap& fields = *request.fields;
    const CStringMap& query = *request.query;
    const bool json = CLeaseRecordText::jsonOptions(request.dhcp);
    if (!CReplicatedAdd::eachKeyOnce(fields))
        return false;
    for (const auto& [key, value] : fields)
        if (!takenField(key, value, _family, json))
            return false;
    if (!fields.exists("client_id") || !fields.exists("ipaddr") ||
        !fields.exists("lease_duration") || !fields.exists("relay"))
        return false;
    std::string address;
    std::string relay;
    uint32_t seconds = 0;
    if (!plainAddress(fields.get("ipaddr"), _family, address) ||
        !plainAddress(fields.get("relay"), _family, relay) ||
        !plainClientId(fields.get("client_id")) ||
        !plainDuration(fields.get("lease_duration"), seconds))
        return false;
    uint32_t iaid = 0;
    if (_family == 6 && (!fields.exists("iatype") || !fields.exists("iaid") ||
                         !plainIaid(fields.get("iaid"), iaid)))
        return false;
    // Fields of another object than the query's are the usual path's refusal.
    if (!query.exists("IPADDR") || query.get("IPADDR") != fields.get("ipaddr"))
        return false;
    taken.set("BOOT_PROTO", _family == 6 ? "dhcpv6" : "dhcpv4");
    taken.set("RELAY", relay);
    taken.set("IPADDR", address);
    taken.setULong("LEASE_DURATION", seconds);
    CTimeT commit(0);
    if (fields.exists("lease_commit"))
        plainDate(fields.get("lease_commit"), commit);
    taken.setInt64("LEASE_COMMIT", commit.value());
    taken.setInt64("LEASE_EXPIRE", commit.value() + static_cast<int64_t>(seconds));
    taken.setLong("FIXED", fields.getBoolOr("fixed", true) ? 1 : 0);
    std::string client = fields.get("client_id");
    for (char& c : client)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    taken.set("CLIENT_ID", client);
    taken.set("TID", fields.getOr("tid", std::string()));
    taken.set("POLICIES", fields.getOr("policies", std::string()));
    // Read once the statement and the domains hold.
    taken.setULong("TID_TYPE", 0);
    taken.setLong("POOL_OID", 0);
    taken.setLong("ACCOUNT_OID", 0);
    taken.set("OPTIONS", std::string());
    if (_family == 6) {
        taken.setULong("IATYPE", 0);
        taken.setULong("IAID", iaid);
    }
    return true;
}

std::optional<int32_t> CReplicatedBindingAdd::write(
    const Request& request, const Taken& taken, const CTimeT& made,
    const std::optional<CPrstLastChanges::Change>& kept) {
    return CReplicatedAdd::write(request.db, table(), statementName(), taken, made, kept,
                                 "CReplicatedBindingAdd::write", _arguments);
}

CReplicatedRows CReplicatedBindingAdd::rows(const Request& request) const {
    const CAppliedClass::ObjectPtr made =
        request.applied->create(request.db, *request.applied, request.context);
    made->setText(CReplicatedAdd::newObjectText(*request.fields));
    const auto& binding = dynamic_cast<const CPrstAddressBinding&>(made->record());
    return CReplicatedRows(binding, table(), binding.securedObject().securedMemberships());
}

const std::string& CReplicatedBindingAdd::defaultDomains() {
    // The names in the order a binding's text writes them.
    static const std::string text = CDomainID::administratorsName() + "," +
                                    CPrstDomain::allDevicesName() + "," +
                                    CDomainID::observersName();
    return text;
}

bool CReplicatedBindingAdd::domainsHold(CPrstContext* context) const {
    return CReplicatedAdd::domainsHold(
        context, {{&CPrstDomain::allDevicesName(),
                   CDomainID(CDomainID::allDevices().id(), CDomainID::Device)}});
}

std::string CReplicatedBindingAdd::publishedQuery(const Request& request) const {
    const CStringMap& fields = *request.fields;
    std::string query = "IPADDR";
    query += '\0';
    query += fields.get("ipaddr");
    query += '\0';
    return query;
}

} // namespace qel::host
