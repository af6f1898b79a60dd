// host/console/CReplicatedKeyValueAdd.cpp
#include "host/console/CReplicatedKeyValueAdd.h"

#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/CPrstSecuredObjectImpl.h"
#include "class_a/security/CDomainID.h"
#include "host/console/CReplicatedAdd.h"
#include "host/console/CReplicationDomainCache.h"

#include <initializer_list>

namespace qel::host {

namespace {

// The widest text the key columns hold; a longer one is left to the usual path's refusal.
constexpr size_t kLongestText = 255;

// An absent subclass and an empty one give the same text, so the column, the comparison with the
// query and the published query agree on it.
std::string subclassOf(const CStringMap& fields) {
    return fields.getOr("subclass", std::string());
}

} // namespace

// Tests run from the record's own text to what needs the session: field names and sizes, the
// query's keys, then the statement, whose first use may make an object through rows, and last the
// domains. Whatever fails returns nullopt before a row is written.
std::optional<CIReplicatedWrite::Taken> CReplicatedKeyValueAdd::takes(
    const Request& request) const {
    if (request.applied->className != CPrstKeyValue::prstClassName() || *request.found ||
        request.rows)
        return std::nullopt;
    const CStringMap& fields = *request.fields;
    // The query has to carry all three keys: through getOr a missing SUBCLASS would compare equal
    // to an empty one, so exists is tested as well.
    const CStringMap& query = *request.query;
    if (!CReplicatedAdd::eachKeyOnce(fields))
        return std::nullopt;
    // The applier stores its own time as the last change, whatever the record says.
    for (const auto& [key, value] : fields)
        if (key != "class" && key != "subclass" && key != "key" && key != "value" &&
            key != "enabled" && key != "mod_time" &&
            (key != "domains" || value != defaultDomains()))
            return std::nullopt;
    if (!fields.exists("class") || !fields.exists("key") || !fields.exists("value"))
        return std::nullopt;
    const std::string subclass = subclassOf(fields);
    // Sizes count bytes, so 255 passes and 256 does not; the value has no limit here.
    for (const std::string* text : {&fields.get("class"), &subclass, &fields.get("key")})
        if (text->size() > kLongestText)
            return std::nullopt;
    // Fields of another object than the query's are the usual path's refusal.
    if (query.getOr("KCLASS", "") != fields.get("class") ||
        query.getOr("SUBCLASS", "") != subclass || query.getOr("KKEY", "") != fields.get("key") ||
        !query.exists("KCLASS") || !query.exists("SUBCLASS") || !query.exists("KKEY"))
        return std::nullopt;
    // The names set from here on must be exactly the statement's columns, since domainsOf refuses
    // a statement that takes others.
    Taken taken(false);
    taken.set("KCLASS", fields.get("class"));
    taken.set("SUBCLASS", subclass);
    taken.set("KKEY", fields.get("key"));
    taken.set("KVALUE", fields.get("value"));
    // A missing field counts as enabled; of given texts only these three spellings store 1, so "1"
    // or "yes" stores 0.
    const std::string enabled = fields.getOr("enabled", "true");
    taken.setLong("ENABLED", enabled == "true" || enabled == "True" || enabled == "TRUE");
    // A database whose catalogue came before the statement is written the usual way.
    const CDBTagSpec* statement = CReplicatedAdd::statement(
        request.db, CPrstKeyValue::keyValuesTable().c_str(), statementName(), [&] { return rows(request); });
    if (statement == nullptr || !CReplicatedAdd::domainsOf(*statement, taken))
        return std::nullopt;
    // Only a record that names domains needs this; its text already equals defaultDomains.
    if (fields.exists("domains") && !request.domains->holds(*this, request.context))
        return std::nullopt;
    return taken;
}

// Not const, because _arguments carries the last write's arguments over to the next one.
std::optional<int32_t> CReplicatedKeyValueAdd::write(
    const Request& request, const Taken& taken, const CTimeT& made,
    const std::optional<CPrstLastChanges::Change>& kept) {
    return CReplicatedAdd::write(request.db, CPrstKeyValue::keyValuesTable().c_str(),
                                 statementName(), taken, made, kept,
                                 "CReplicatedKeyValueAdd::write", _arguments);
}

// The cast throws for a record of another type, so the class name test in takes has to come before
// this call.
CReplicatedRows CReplicatedKeyValueAdd::rows(const Request& request) {
    const CAppliedClass::ObjectPtr made =
        request.applied->create(request.db, *request.applied, request.context);
    made->setText(CReplicatedAdd::newObjectText(*request.fields));
    const auto& object = dynamic_cast<const CPrstKeyValue&>(made->record());
    return CReplicatedRows(object, CPrstKeyValue::keyValuesTable(),
                           object.securedObject().securedMemberships());
}

// Compared as a whole text in takes, so the same names in another order or with added spaces do
// not match.
const std::string& CReplicatedKeyValueAdd::defaultDomains() {
    static const std::string text =
        CDomainID::administratorsName() + "," + CDomainID::observersName();
    return text;
}

bool CReplicatedKeyValueAdd::domainsHold(CPrstContext* context) const {
    return CReplicatedAdd::domainsHold(context);
}

// Each name and value ends with a zero byte. With | for that byte, class "a" and key "k" without a
// subclass give KCLASS|a|SUBCLASS||KKEY|k|.
std::string CReplicatedKeyValueAdd::publishedQuery(const Request& request) const {
    const CStringMap& fields = *request.fields;
    std::string query;
    for (const auto& [name, value] :
         {std::pair<const char*, std::string>{"KCLASS", fields.get("class")},
          {"SUBCLASS", subclassOf(fields)},
          {"KKEY", fields.get("key")}}) {
        query += name;
        // Appended as a char: the literal "\0" would read as an empty C string and add nothing.
        query += '\0';
        query += value;
        query += '\0';
    }
    return query;
}

} // namespace qel::host
