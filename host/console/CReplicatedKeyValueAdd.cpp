// host/console/CReplicatedKeyValueAdd.cpp
#include "host/console/CReplicatedKeyValueAdd.h"

#include "class_a/oodb_persistence/CIDBFacade.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstOID.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/CPrstProbe.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

#include <initializer_list>

namespace qel::host {

namespace {

// The widest text the key columns hold; a longer one is left to the usual path's refusal.
constexpr size_t kLongestText = 255;

std::string subclassOf(const CStringMap& fields) {
    return fields.getOr("subclass", std::string());
}

// The key of a new row of the table, as its record's commit takes it.
uint32_t keyOf(CIDBFacade* facade, const char* table) {
    const uint32_t key = facade->takeKey(table);
    if (key == 0)
        QEL_THROW_STATIC(CException, "CReplicatedKeyValueAdd::write",
                         CMessage("Cannot store a record in table '%1'.") << table,
                         CMessage("The table's generator has no 32-bit key left."));
    return key;
}

} // namespace

bool CReplicatedKeyValueAdd::takes(CPrstDBSession* session, const CStringMap& query,
                                   const CStringMap& fields, bool defaultDomains) {
    // The applier stores its own time as the last change, whatever the record says.
    for (const auto& [key, value] : fields)
        if (key != "class" && key != "subclass" && key != "key" && key != "value" &&
            key != "enabled" && key != "mod_time" &&
            (key != "domains" || !defaultDomains || value != CReplicatedKeyValueAdd::defaultDomains()))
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
    if (!session->hasProxy(CPrstKeyValue::keyValuesTable()))
        return false;
    return (*session)[CPrstKeyValue::keyValuesTable()]->hasStatement(statementName());
}

int32_t CReplicatedKeyValueAdd::write(CPrstDBSession* session, const CStringMap& fields,
                                      const CTimeT& made,
                                      const std::optional<CPrstLastChanges::Change>& kept) {
    CIDBFacade* facade = session->facade().get();
    const uint32_t key = keyOf(facade, "qel_keyvalues");
    const int32_t oid = CPrstOID::make(key);
    CStringMap arguments(false);
    arguments.setLong("PK", static_cast<int32_t>(key));
    arguments.setLong("OID", oid);
    arguments.setInt64("MOD_TIME", made.value());
    arguments.setLong("SECURED_PK", static_cast<int32_t>(keyOf(facade, "qel_secured_object")));
    arguments.setLong("MSHIPS_PK", static_cast<int32_t>(keyOf(facade, "qel_domain_mships")));
    arguments.setLong("ADMIN_PK", static_cast<int32_t>(keyOf(facade, "qel_domain_id")));
    arguments.setLong("OBSERVER_PK", static_cast<int32_t>(keyOf(facade, "qel_domain_id")));
    arguments.setLong("ADMIN_LINK_PK",
                      static_cast<int32_t>(keyOf(facade, "qel_domain_mships_links")));
    arguments.setLong("OBSERVER_LINK_PK",
                      static_cast<int32_t>(keyOf(facade, "qel_domain_mships_links")));
    arguments.set("KCLASS", fields.get("class"));
    arguments.set("SUBCLASS", subclassOf(fields));
    arguments.set("KKEY", fields.get("key"));
    arguments.set("KVALUE", fields.get("value"));
    const std::string enabled = fields.getOr("enabled", "true");
    arguments.setLong("ENABLED", enabled == "true" || enabled == "True" || enabled == "TRUE");
    arguments.setLong("KEEP", kept ? 1 : 0);
    arguments.set("RCLASS", kept ? kept->recordClass : std::string());
    arguments.setLong("FAMILY", kept ? kept->family : 0);
    arguments.set("QTEXT", kept ? kept->query : std::string());
    arguments.setLong("SERVER", kept ? kept->server : 0);
    (*session)[CPrstKeyValue::keyValuesTable()]->execute(statementName(), arguments, kPrstDBMode);
    return oid;
}

const std::string& CReplicatedKeyValueAdd::defaultDomains() {
    static const std::string text =
        CDomainID::administratorsName() + "," + CDomainID::observersName();
    return text;
}

bool CReplicatedKeyValueAdd::defaultDomainsHold(CPrstContext* context) {
    // A name is looked up as a domain's name first, as the usual path does.
    CPrstDomain probe(context, CPrstProbe<CPrstDomain>::fresh(CPrstDomain::domainsTable()), true);
    const std::pair<const std::string*, int32_t> named[] = {
        {&CDomainID::administratorsName(), CDomainID::administrators().id()},
        {&CDomainID::observersName(), CDomainID::observers().id()}};
    for (const auto& [name, id] : named) {
        const CPrstDomain::ObjectListPtr found = probe.selectByName(*name, kPrstDBMode, 2);
        const bool one = found != nullptr && found->size() == 1 && found->front()->oid() == id;
        if (found != nullptr)
            for (CPrstDomain* domain : *found)
                delete domain;
        if (!one)
            return false;
    }
    return true;
}

std::string CReplicatedKeyValueAdd::publishedQuery(const CStringMap& fields) {
    std::string query;
    for (const auto& [name, value] : {std::pair<const char*, std::string>{"KCLASS", fields.get("class")},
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
