// host/console/CReplicatedAdd.cpp
#include "host/console/CReplicatedAdd.h"

#include "class_a/oodb_persistence/CIDBFacade.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstOID.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/CPrstProbe.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

#include <string>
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

uint32_t CReplicatedAdd::setKeys(CIDBFacade* facade, const char* table,
                                 std::initializer_list<const char*> domains, const char* method,
                                 CStringMap& arguments) {
    const uint32_t row = key(facade, table, method);
    arguments.setLong("PK", static_cast<int32_t>(row));
    arguments.setLong("OID", CPrstOID::make(row));
    arguments.setLong("SECURED_PK",
                      static_cast<int32_t>(key(facade, "qel_secured_object", method)));
    arguments.setLong("MSHIPS_PK", static_cast<int32_t>(key(facade, "qel_domain_mships", method)));
    for (const char* domain : domains)
        arguments.setLong(std::string(domain) + "_PK",
                          static_cast<int32_t>(key(facade, "qel_domain_id", method)));
    for (const char* domain : domains)
        arguments.setLong(std::string(domain) + "_LINK_PK",
                          static_cast<int32_t>(key(facade, "qel_domain_mships_links", method)));
    return row;
}

void CReplicatedAdd::setKept(const std::optional<CPrstLastChanges::Change>& kept,
                             CStringMap& arguments) {
    arguments.setLong("KEEP", kept ? 1 : 0);
    arguments.set("RCLASS", kept ? kept->recordClass : std::string());
    arguments.setLong("FAMILY", kept ? kept->family : 0);
    arguments.set("QTEXT", kept ? kept->query : std::string());
    arguments.setLong("SERVER", kept ? kept->server : 0);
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

bool CReplicatedAdd::statementTakes(CPrstDBSession* session, const char* table,
                                    const char* statement, const char* argumentNames) {
    if (!session->hasProxy(table))
        return false;
    const auto& tags = (*session)[table]->openTags();
    const auto found = tags.find(statement);
    return found != tags.end() && found->second.spec().argNames() == argumentNames;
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
