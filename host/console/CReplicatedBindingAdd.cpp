// host/console/CReplicatedBindingAdd.cpp
#include "host/console/CReplicatedBindingAdd.h"

#include "class_a/oodb_persistence/CIDBFacade.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstOID.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/security/CDomainID.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CIPAddress.h"
#include "class_b/dhcp/dhcp_database/CPrstPoolNames.h"
#include "host/console/CReplicatedAdd.h"
#include "host/console/CReplicationDomainCache.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding.h"

#include <sys/socket.h>

#include <string_view>

namespace qel::host {

namespace {

// A longer client id is left to the usual path.
constexpr size_t kLongestClientId = 255;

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

// A dotted IPv4 address whose text is its own canonical form; its fixed-width column text.
bool plainAddress(const std::string& text, std::string& column) {
    column.clear();
    if (!CIPAddress::isValidText(text))
        return false;
    const CIPAddress address(text);
    if (address.addr_family() != AF_INET || address.string() != text)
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

// A date in the form a binding's text writes it, which reads back as the same text.
bool plainDate(const std::string& text, CTimeT& time) {
    return time.parseDateUTC(text) && time.dateUTC() == text;
}

// Whether the field is one the statement writes as the usual path stores it: the fields of a
// new binding's text that name no pool, account, policy or transaction id.
bool takenField(const std::string& key, const std::string& value) {
    // The four fields of every binding, checked on their own.
    if (key == "client_id" || key == "ipaddr" || key == "lease_duration" || key == "relay")
        return true;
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
    // A pool is looked up as the binding looks it up, once the rest holds.
    if (key == "source_pool")
        return true;
    static constexpr std::pair<std::string_view, std::string_view> kDefaults[] = {
        {"policies", ""}, {"protocol", "dhcpv4"}, {"source_account", "0"},
        {"tid", ""},      {"tid_type", "0"}};
    for (const auto& [name, text] : kDefaults)
        if (key == name)
            return value == text;
    return false;
}

} // namespace

bool CReplicatedBindingAdd::takes(const Request& request) {
    _pool = 0;
    if (request.applied->className != CPrstAddressBinding::prstClassName() ||
        request.family != 4 || *request.found || request.rows)
        return false;
    const CStringMap& fields = *request.fields;
    const CStringMap& query = *request.query;
    for (const auto& [key, value] : fields)
        if (!takenField(key, value))
            return false;
    if (!fields.exists("client_id") || !fields.exists("ipaddr") ||
        !fields.exists("lease_duration") || !fields.exists("relay"))
        return false;
    std::string column;
    uint32_t seconds = 0;
    if (!plainAddress(fields.get("ipaddr"), column) || !plainAddress(fields.get("relay"), column) ||
        !plainClientId(fields.get("client_id")) ||
        !plainDuration(fields.get("lease_duration"), seconds))
        return false;
    // Fields of another object than the query's are the usual path's refusal.
    if (!query.exists("IPADDR") || query.get("IPADDR") != fields.get("ipaddr"))
        return false;
    // A database whose catalogue came before the statement is written the usual way.
    if (!CReplicatedAdd::statementTakes(request.db, table(), statementName(),
                                        statementArguments()))
        return false;
    if (fields.exists("domains") && !request.domains->holds(*this, request.context))
        return false;
    const std::string source = fields.getOr("source_pool", "0");
    if (source == "0")
        return true;
    try {
        _pool = CPrstPoolNames::addressPoolOID(request.context, source);
    } catch (const CException&) {
        // A name of no pool here: the usual path refuses it with this failure.
        return false;
    }
    return true;
}

std::optional<int32_t> CReplicatedBindingAdd::write(
    const Request& request, const CTimeT& made,
    const std::optional<CPrstLastChanges::Change>& kept) {
    CPrstDBSession* session = request.db;
    const CStringMap& fields = *request.fields;
    CStringMap arguments(false);
    // Administrators, Observers, then all devices, as the binding's memberships list them.
    const int32_t oid = CPrstOID::make(
        CReplicatedAdd::setKeys(session->facade().get(), table(), {"ADMIN", "OBSERVER", "DEVICE"},
                                "CReplicatedBindingAdd::write", arguments));
    arguments.setInt64("MOD_TIME", made.value());
    arguments.set("TNAME", table());
    std::string column;
    plainAddress(fields.get("relay"), column);
    arguments.set("RELAY", column);
    plainAddress(fields.get("ipaddr"), column);
    arguments.set("IPADDR", column);
    uint32_t seconds = 0;
    plainDuration(fields.get("lease_duration"), seconds);
    arguments.setULong("LEASE_DURATION", seconds);
    CTimeT commit(0);
    if (fields.exists("lease_commit"))
        plainDate(fields.get("lease_commit"), commit);
    arguments.setInt64("LEASE_COMMIT", commit.value());
    arguments.setInt64("LEASE_EXPIRE", commit.value() + static_cast<int64_t>(seconds));
    arguments.setLong("FIXED", fields.getBoolOr("fixed", true) ? 1 : 0);
    arguments.setLong("POOL_OID", _pool);
    std::string client = fields.get("client_id");
    for (char& c : client)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    arguments.set("CLIENT_ID", client);
    CReplicatedAdd::setKept(kept, arguments);
    (*session)[table()]->execute(statementName(), arguments, kPrstDBMode);
    return oid;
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
