// host/console/CReplicatedAdd.h
#pragma once
#include "class_a/prst_generic/CPrstLastChanges.h"
#include "class_a/security/CDomainID.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/CTimeT.h"
#include "host/console/CReplicatedRows.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qel {
class CIDBFacade;
class CPrstContext;
class CPrstDBSession;
} // namespace qel

namespace qel::host {

/// What the fast adds that write a replicated add from its fields (CReplicatedKeyValueAdd,
/// CReplicatedBindingAdd) share: their statement, made from the rows of the class
/// (CReplicatedRows), and its arguments beside the columns: the keys of the new rows, taken
/// from each table's block as a record's commit takes them, and the change to keep.
class CReplicatedAdd {
public:
    /// A key of the table's block; refuses a table without a 32-bit key left.
    static uint32_t key(CIDBFacade* facade, const char* table, const char* method);
    /// The keys of a new object's rows, taken from each table's block.
    struct Keys {
        uint32_t row = 0;
        uint32_t secured = 0;
        uint32_t memberships = 0;
        /// Each domain's entry and link, in the order of the statement's domains.
        std::vector<uint32_t> domains;
        std::vector<uint32_t> links;
    };
    /// What a fast add keeps of its last write: the statement's arguments, whose pairs the
    /// next write sets in place where it has the same keys.
    struct Arguments {
        CStringMap pairs{false};
        Keys keys;
        /// The argument names of the last write's statement, and the domains they name.
        std::optional<std::string> names;
        std::vector<std::string> domains;
        /// Set where the arguments name a key twice (a column of a key's name): each write then
        /// starts from no pairs.
        bool shared = false;
    };
    /// PK and OID of the object's row, SECURED_PK and MSHIPS_PK of its secured object and
    /// memberships, then each domain's entry key (<domain>_PK) and link key (<domain>_LINK_PK).
    static void setKeys(const Keys& keys, const std::vector<std::string>& domains,
                        CStringMap& arguments);
    /// KEEP and the kept change's RCLASS, FAMILY, QTEXT and SERVER (blanks without one).
    static void setKept(const std::optional<CPrstLastChanges::Change>& kept, CStringMap& arguments);
    /// The text a new object is set from to learn its rows: the record's fields (each key's
    /// first value) without its id, its last change and its domains, so that its memberships
    /// are the class's own, whatever the record names.
    static std::string newObjectText(const CStringMap& fields);
    /// Whether no field is given twice: the usual path reads such a record (a field's last
    /// value), the fast ones leave it to that path.
    static bool eachKeyOnce(const CStringMap& fields);
    /// The session's table's statement of the name: the one made from the rows a new object
    /// of the class writes (`rows`), on first use, where the catalogue's record of it says so
    /// (CDBStatementSpec::classRows); else the catalogue's own; null where it has none (a
    /// database folder keeps the catalogue it was made with, which may come before it).
    static const CDBTagSpec* statement(CPrstDBSession* session, const char* table,
                                       const char* name,
                                       const std::function<CReplicatedRows()>& rows);
    /// The domains the statement's arguments name (each before "_PK", in order) when they are
    /// the keys, exactly the columns `taken` gives and the change to keep; none otherwise: a
    /// catalogue's own statement of the name may take others, and would leave the other
    /// columns at its own constants.
    static std::optional<std::vector<std::string>> domainsOf(const CDBTagSpec& statement,
                                                             const CStringMap& taken);
    /// Writes the rows of the taken columns with the statement, with new keys, `made` as the
    /// last change and the change to keep, its arguments in `held`; the object's id.
    static int32_t write(CPrstDBSession* session, const char* table, const char* name,
                         const CStringMap& taken, const CTimeT& made,
                         const std::optional<CPrstLastChanges::Change>& kept, const char* method,
                         Arguments& held);
    /// Whether the names of Administrators and Observers, then each further name, name their
    /// domains (id and membership type) in the context's database, as the usual path resolves
    /// a record's domain names: one domain of the name, of the id, whose type is the one a
    /// membership of it takes.
    static bool domainsHold(
        CPrstContext* context,
        std::initializer_list<std::pair<const std::string*, CDomainID>> further = {});
};

} // namespace qel::host
