// host/console/CReplicatedRows.h
#pragma once
#include "class_a/oodb/CDBTagSpec.h"
#include "class_a/security/CDomainID.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel {
class CPrstUserBase;
class CDomainMemberships;
} // namespace qel

namespace qel::host {

/// The rows a new object of a secured class writes on its commit, as a new object of the class
/// gives them: its table and the columns its attributes write there (beside OID, MOD_TIME and
/// the secured object's reference), and the domains its memberships name. The fast adds write
/// those rows in one statement made from it (EXECUTE BLOCK), whose arguments are the row's key
/// and object id (PK, OID), MOD_TIME, the keys of the secured object (SECURED_PK), its
/// memberships (MSHIPS_PK) and each domain's entry and link (DOMAIN_<id>_PK,
/// DOMAIN_<id>_LINK_PK), every column by its name, then the change to keep (KEEP, RCLASS,
/// FAMILY, QTEXT, SERVER).
class CReplicatedRows {
public:
    /// A column the class's attribute writes: its name, its attribute's type tag and its
    /// Firebird type.
    struct Column {
        std::string name;
        std::string tag;
        std::string sqlType;
    };

    CReplicatedRows() = default;
    /// Of the object, new and not committed, whose rows are in `table`; its memberships are
    /// those its commit stores.
    CReplicatedRows(const CPrstUserBase& object, const std::string& table,
                    const CDomainMemberships& memberships);

    const std::string& table() const { return _table; }
    const std::vector<Column>& columns() const { return _columns; }
    std::vector<Column>& columns() { return _columns; }
    const std::vector<CDomainID>& domains() const { return _domains; }
    std::vector<CDomainID>& domains() { return _domains; }
    /// The domains' argument names without "_PK" ("DOMAIN_0", ...), in key order.
    std::vector<std::string> domainArguments() const;
    /// Whether the column is one of the row's.
    bool has(const std::string& column) const;

    /// The statement of the name and cursor number that writes the rows.
    CDBTagSpec statement(const std::string& name, int32_t cursor) const;
    /// The statement's argument names, comma-separated.
    std::string argumentNames() const;

private:
    /// The argument type tag the column's value is given with.
    static const std::string& argumentTag(const std::string& columnTag);

    std::string _table;
    std::vector<Column> _columns;
    std::vector<CDomainID> _domains;
};

} // namespace qel::host
