// host/console/CReplicatedBindingAdd.cpp
#include "host/console/CReplicatedBindingAdd.h"

#include "class_a/oodb_persistence/CIDBFacade.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstOID.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/standard/CIPAddress.h"
#include "host/console/CReplicatedAdd.h"

#include <sys/socket.h>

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

} // namespace

bool CReplicatedBindingAdd::takes(CPrstDBSession* session, const CStringMap& query,
                                  const CStringMap& fields) {
    for (const auto& [key, value] : fields)
        if (key != "client_id" && key != "ipaddr" && key != "lease_duration" && key != "relay")
            return false;
    if (!fields.exists("client_id") || !fields.exists("ipaddr") ||
        !fields.exists("lease_duration") || !fields.exists("relay"))
        return false;
    std::string column;
    uint32_t seconds = 0;
    if (!plainAddress(fields.get("ipaddr"), column) || !plainAddress(fields.get("relay"), column) ||
        !plainClientId(fields.get("client_id")) ||
        !plainNumber(fields.get("lease_duration"), 9, seconds))
        return false;
    // Fields of another object than the query's are the usual path's refusal.
    if (!query.exists("IPADDR") || query.get("IPADDR") != fields.get("ipaddr"))
        return false;
    // A database whose catalogue came before the statement is written the usual way.
    if (!session->hasProxy(table()))
        return false;
    return (*session)[table()]->hasStatement(statementName());
}

int32_t CReplicatedBindingAdd::write(CPrstDBSession* session, const CStringMap& fields,
                                     const CTimeT& made,
                                     const std::optional<CPrstLastChanges::Change>& kept) {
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
    plainNumber(fields.get("lease_duration"), 9, seconds);
    arguments.setULong("LEASE_DURATION", seconds);
    std::string client = fields.get("client_id");
    for (char& c : client)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    arguments.set("CLIENT_ID", client);
    CReplicatedAdd::setKept(kept, arguments);
    (*session)[table()]->execute(statementName(), arguments, kPrstDBMode);
    return oid;
}

std::string CReplicatedBindingAdd::publishedQuery(const CStringMap& fields) {
    std::string query = "IPADDR";
    query += '\0';
    query += fields.get("ipaddr");
    query += '\0';
    return query;
}

} // namespace qel::host
