// host/console/CReplicatedAdd.cpp
#include "host/console/CReplicatedAdd.h"

#include "class_a/oodb_persistence/CDBStatementFileReader.h"
#include "class_a/oodb_persistence/CIDBFacade.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstOID.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/CPrstProbe.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace qel::host {

uint32_t CReplicatedAdd::key(CIDBFacade* facade, const char* table, const char* method) {
    const uint32_t key = facade->takeKey(table);
    if (key == 0)
        QEL_THROW_STATIC(CException, method,
                         CMessage("Cannot store a record in table '%1'.") << table,
                         CMessage("The table's generator has no 32-bit key left."));
    return key;
}

void CReplicatedAdd::setKeys(const Keys& keys, const std::vector<std::string>& domains,
                             CStringMap& arguments) {
    arguments.setLong("PK", static_cast<int32_t>(keys.row));
    arguments.setLong("OID", CPrstOID::make(keys.row));
    arguments.setLong("SECURED_PK", static_cast<int32_t>(keys.secured));
    arguments.setLong("MSHIPS_PK", static_cast<int32_t>(keys.memberships));
    for (size_t i = 0; i < domains.size(); ++i) {
        arguments.setLong(domains[i] + "_PK", static_cast<int32_t>(keys.domains[i]));
        arguments.setLong(domains[i] + "_LINK_PK", static_cast<int32_t>(keys.links[i]));
    }
}

void CReplicatedAdd::setKept(const std::optional<CPrstLastChanges::Change>& kept,
                             CStringMap& arguments) {
    arguments.setLong("KEEP", kept ? 1 : 0);
    arguments.set("RCLASS", kept ? kept->recordClass : std::string());
    arguments.setLong("FAMILY", kept ? kept->family : 0);
    arguments.set("QTEXT", kept ? kept->query : std::string());
    arguments.setLong("SERVER", kept ? kept->server : 0);
}

std::string CReplicatedAdd::newObjectText(const CStringMap& fields) {
    CStringMap first(false);
    first.update(fields);
    for (const char* key : {"oid", "mod_time", "domains", "domains+", "domains-"})
        first.erase(key);
    return first.string();
}

bool CReplicatedAdd::eachKeyOnce(const CStringMap& fields) {
    // Equal keys lie next to each other.
    const std::string* previous = nullptr;
    for (const auto& [key, value] : fields) {
        if (previous != nullptr && *previous == key)
            return false;
        previous = &key;
    }
    return true;
}

const CDBTagSpec* CReplicatedAdd::statement(CPrstDBSession* session, const char* table,
                                           const char* name,
                                           const std::function<CReplicatedRows()>& rows) {
    if (!session->hasProxy(table))
        return nullptr;
    CPrstDBProxy* proxy = (*session)[table];
    auto found = proxy->openTags().find(name);
    if (found == proxy->openTags().end()) {
        const CDBStatementFileReader& catalogue = session->controller()->statementReader();
        if (!catalogue.has(name))
            return nullptr;
        const CDBStatementSpec& record = catalogue.find(name);
        if (record.genericArgs() != CDBStatementSpec::classRows() ||
            !proxy->inTableGroup(record.group()))
            return nullptr;
        // Rows the object cannot be made or set for, or of a column the schema gives no type,
        // are the usual path's to write (or refuse).
        CReplicatedRows made;
        try {
            made = rows();
        } catch (const CException&) {
            return nullptr;
        }
        if (std::any_of(made.columns().begin(), made.columns().end(),
                        [](const CReplicatedRows::Column& column) { return column.sqlType.empty(); }))
            return nullptr;
        proxy->addStatement(made.statement(name, static_cast<int32_t>(record.cursorNumber())));
        found = proxy->openTags().find(name);
    }
    return &found->second.spec();
}

namespace {

// The next name of a comma list from `at`, which moves past it.
std::string_view nextName(std::string_view list, size_t& at) {
    if (at > list.size())
        return {};
    const size_t end = std::min(list.find(',', at), list.size());
    const std::string_view name = list.substr(at, end - at);
    at = end + 1;
    return name;
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

std::optional<std::vector<std::string>> CReplicatedAdd::domainsOf(const CDBTagSpec& statement,
                                                                   const CStringMap& taken) {
    const std::string_view names = statement.argNames();
    size_t at = 0;
    for (const char* key : {"PK", "OID", "MOD_TIME", "SECURED_PK", "MSHIPS_PK"})
        if (at > names.size() || nextName(names, at) != key)
            return std::nullopt;
    std::vector<std::string> domains;
    size_t next = at;
    for (std::string_view name = nextName(names, next);
         at <= names.size() && name.compare(0, 7, "DOMAIN_") == 0 && endsWith(name, "_PK") &&
         !endsWith(name, "_LINK_PK");
         name = nextName(names, next)) {
        domains.emplace_back(name.substr(0, name.size() - 3));
        at = next;
    }
    for (const std::string& domain : domains)
        if (at > names.size() || nextName(names, at) != domain + "_LINK_PK")
            return std::nullopt;
    for (const auto& [column, value] : taken)
        if (at > names.size() || nextName(names, at) != column)
            return std::nullopt;
    for (const char* key : {"KEEP", "RCLASS", "FAMILY", "QTEXT", "SERVER"})
        if (at > names.size() || nextName(names, at) != key)
            return std::nullopt;
    if (at <= names.size())
        return std::nullopt;
    return domains;
}

int32_t CReplicatedAdd::write(CPrstDBSession* session, const char* table, const char* name,
                              const CStringMap& taken, const CTimeT& made,
                              const std::optional<CPrstLastChanges::Change>& kept,
                              const char* method, Arguments& held) {
    CPrstDBProxy* proxy = (*session)[table];
    // The statement's domains, read again only where its arguments are others than the last
    // write's (`takes` found them the keys, the columns and the change to keep).
    const CDBTagSpec& statement = proxy->openTags().at(name).spec();
    if (!held.names || *held.names != statement.argNames()) {
        held.domains = *domainsOf(statement, taken);
        held.names = statement.argNames();
    }
    const std::vector<std::string>* const domains = &held.domains;
    // Taken as a record's commit takes them: the row's, the secured object's, the
    // memberships', then each domain's entry and link.
    CIDBFacade* facade = session->facade().get();
    Keys& keys = held.keys;
    keys.row = key(facade, table, method);
    keys.secured = key(facade, "qel_secured_object", method);
    keys.memberships = key(facade, "qel_domain_mships", method);
    keys.domains.clear();
    keys.links.clear();
    for (size_t i = 0; i < domains->size(); ++i)
        keys.domains.push_back(key(facade, "qel_domain_id", method));
    for (size_t i = 0; i < domains->size(); ++i)
        keys.links.push_back(key(facade, "qel_domain_mships_links", method));
    CStringMap& arguments = held.pairs;
    const auto fill = [&] {
        for (const auto& [column, value] : taken)
            arguments[column] = value;
        setKeys(keys, *domains, arguments);
        arguments.setInt64("MOD_TIME", made.value());
        setKept(kept, arguments);
    };
    // The last add's pairs keep their storage: an add of the same columns sets them in place.
    // Where the last add had other columns, the pairs are made anew.
    const size_t pairs = taken.size() + 10 + 2 * domains->size();
    if (held.shared)
        arguments.clear();
    fill();
    if (arguments.size() != pairs) {
        arguments.clear();
        fill();
        // Keys named twice: every add starts from none, as the first one did.
        held.shared = arguments.size() != pairs;
    }
    proxy->execute(name, arguments, kPrstDBMode);
    return CPrstOID::make(keys.row);
}

bool CReplicatedAdd::domainsHold(
    CPrstContext* context,
    std::initializer_list<std::pair<const std::string*, CDomainID>> further) {
    std::vector<std::pair<const std::string*, CDomainID>> named = {
        {&CDomainID::administratorsName(),
         CDomainID(CDomainID::administrators().id(), CDomainID::UserRole)},
        {&CDomainID::observersName(), CDomainID(CDomainID::observers().id(), CDomainID::UserRole)}};
    named.insert(named.end(), further.begin(), further.end());
    // A name is looked up as a domain's name first, as the usual path does.
    CPrstDomain probe(context, CPrstProbe<CPrstDomain>::fresh(CPrstDomain::domainsTable()), true);
    for (const auto& [name, domain] : named) {
        const CPrstDomain::ObjectListPtr found = probe.selectByName(*name, kPrstDBMode, 2);
        bool one = found != nullptr && found->size() == 1 && found->front()->oid() == domain.id();
        // Administrators and Observers are user roles whatever their rows say; any other
        // domain is a device domain unless its row makes it a user role.
        if (one && domain != CDomainID::administrators() && domain != CDomainID::observers())
            one = (found->front()->domainType() == CDomainID::UserRole ? CDomainID::UserRole
                                                                        : CDomainID::Device) ==
                  domain.type();
        if (found != nullptr)
            for (CPrstDomain* each : *found)
                delete each;
        if (!one)
            return false;
    }
    return true;
}

} // namespace qel::host
