// host/console/CReplicatedAdd.cpp
#include "host/console/CReplicatedAdd.h"

#include "class_a/oodb_persistence/CIDBFacade.h"
#include "class_a/oodb_persistence/CPrstOID.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

#include <string>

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

} // namespace qel::host
