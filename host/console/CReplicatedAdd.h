// host/console/CReplicatedAdd.h
#pragma once
#include "class_a/prst_generic/CPrstLastChanges.h"
#include "class_a/security/CDomainID.h"
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

namespace qel {
class CIDBFacade;
class CPrstContext;
class CPrstDBSession;
} // namespace qel

namespace qel::host {

/// The arguments that the catalogue statements writing a replicated add from its fields
/// (CReplicatedKeyValueAdd, CReplicatedBindingAdd) share: the keys of the new rows, taken from
/// each table's block as a record's commit takes them, and the change to keep.
class CReplicatedAdd {
public:
    /// A key of the table's block; refuses a table without a 32-bit key left.
    static uint32_t key(CIDBFacade* facade, const char* table, const char* method);
    /// PK and OID of the object's row, SECURED_PK and MSHIPS_PK of its secured object and
    /// memberships, then each domain's entry key (<NAME>_PK) and link key (<NAME>_LINK_PK) in
    /// the order given; the row's key.
    static uint32_t setKeys(CIDBFacade* facade, const char* table,
                            std::initializer_list<const char*> domains, const char* method,
                            CStringMap& arguments);
    /// KEEP and the kept change's RCLASS, FAMILY, QTEXT and SERVER (blanks without one).
    static void setKept(const std::optional<CPrstLastChanges::Change>& kept, CStringMap& arguments);
    /// Whether no field is given twice: the usual path reads such a record (a field's last
    /// value), the fast ones leave it to that path.
    static bool eachKeyOnce(const CStringMap& fields);
    /// Whether the catalogue gives the table the statement with exactly these arguments: a
    /// database folder keeps the catalogue it was made with, whose statement of the name may
    /// take fewer (and would leave the other columns at its own constants).
    static bool statementTakes(CPrstDBSession* session, const char* table, const char* statement,
                               const char* argumentNames);
    /// Whether the names of Administrators and Observers, then each further name, name their
    /// domains (id and membership type) in the context's database, as the usual path resolves
    /// a record's domain names: one domain of the name, of the id, whose type is the one a
    /// membership of it takes.
    static bool domainsHold(
        CPrstContext* context,
        std::initializer_list<std::pair<const std::string*, CDomainID>> further = {});
};

} // namespace qel::host
