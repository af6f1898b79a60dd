// host/console/CReplicatedKeyValueAdd.cpp
#include "host/console/CReplicatedKeyValueAdd.h"

#include "class_a/oodb_persistence/CIDBFacade.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstOID.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/security/CDomainID.h"
#include "host/console/CReplicatedAdd.h"
#include "host/console/CReplicationDomainCache.h"

#include <initializer_list>

namespace qel::host {

namespace {

// The widest text the key columns hold; a longer one is left to the usual path's refusal.
constexpr size_t kLongestText = 255;

std::string subclassOf(const CStringMap& fields) {
    return fields.getOr("subclass", std::string());
}

} // namespace

bool CReplicatedKeyValueAdd::takes(const Request& request) {
    if (request.applied->className != CPrstKeyValue::prstClassName() || *request.found ||
        request.rows)
        return false;
    const CStringMap& fields = *request.fields;
    const CStringMap& query = *request.query;
    if (!CReplicatedAdd::eachKeyOnce(fields))
        return false;
    // The applier stores its own time as the last change, whatever the record says.
    for (const auto& [key, value] : fields)
        if (key != "class" && key != "subclass" && key != "key" && key != "value" &&
            key != "enabled" && key != "mod_time" &&
            (key != "domains" || value != defaultDomains()))
            return false;
    if (!fields.exists("class") || !fields.exists("key") || !fields.exists("value"))
        return false;
    const std::string subclass = subclassOf(fields);
    for (const std::string* text : {&fields.get("class"), &subclass, &fields.get("key")})
        if (text->size() > kLongestText)
            return false;
    // Fields of another object than the query's are the usual path's refusal.
    if (query.getOr("KCLASS", "") != fields.get("class") ||
        query.getOr("SUBCLASS", "") != subclass || query.getOr("KKEY", "") != fields.get("key") ||
        !query.exists("KCLASS") || !query.exists("SUBCLASS") || !query.exists("KKEY"))
        return false;
    // A database whose catalogue came before the statement is written the usual way.
    if (!CReplicatedAdd::statementTakes(request.db, CPrstKeyValue::keyValuesTable().c_str(),
                                        statementName(), statementArguments()))
        return false;
    return !fields.exists("domains") || request.domains->holds(*this, request.context);
}

std::optional<int32_t> CReplicatedKeyValueAdd::write(
    const Request& request, const CTimeT& made,
    const std::optional<CPrstLastChanges::Change>& kept) {
    CPrstDBSession* session = request.db;
    const CStringMap& fields = *request.fields;
    CStringMap arguments(false);
    const int32_t oid = CPrstOID::make(
        CReplicatedAdd::setKeys(session->facade().get(), "qel_keyvalues", {"ADMIN", "OBSERVER"},
                                "CReplicatedKeyValueAdd::write", arguments));
    arguments.setInt64("MOD_TIME", made.value());
    arguments.set("KCLASS", fields.get("class"));
    arguments.set("SUBCLASS", subclassOf(fields));
    arguments.set("KKEY", fields.get("key"));
    arguments.set("KVALUE", fields.get("value"));
    const std::string enabled = fields.getOr("enabled", "true");
    arguments.setLong("ENABLED", enabled == "true" || enabled == "True" || enabled == "TRUE");
    CReplicatedAdd::setKept(kept, arguments);
    (*session)[CPrstKeyValue::keyValuesTable()]->execute(statementName(), arguments, kPrstDBMode);
    return oid;
}

const std::string& CReplicatedKeyValueAdd::defaultDomains() {
    static const std::string text =
        CDomainID::administratorsName() + "," + CDomainID::observersName();
    return text;
}

bool CReplicatedKeyValueAdd::domainsHold(CPrstContext* context) const {
    return CReplicatedAdd::domainsHold(context);
}

std::string CReplicatedKeyValueAdd::publishedQuery(const Request& request) const {
    const CStringMap& fields = *request.fields;
    std::string query;
    for (const auto& [name, value] :
         {std::pair<const char*, std::string>{"KCLASS", fields.get("class")},
          {"SUBCLASS", subclassOf(fields)},
          {"KKEY", fields.get("key")}}) {
        query += name;
        query += '\0';
        query += value;
        query += '\0';
    }
    return query;
}

} // namespace qel::host
