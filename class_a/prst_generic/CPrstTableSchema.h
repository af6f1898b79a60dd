// class_a/prst_generic/CPrstTableSchema.h
#pragma once
#include "class_a/oodb/CDBTypeStringMap.h"
#include "class_a/prst_generic/CPrstColumnSchema.h"

#include <string>
#include <vector>

namespace qel {

/// One record table: its name (a base name, for the DHCP tables the family digit and, for
/// link tables, a suffix after it), the folder its proxy arguments carry, its columns after
/// the key column PK and its indexes. The proxy type maps and the Firebird DDL are both made
/// from it.
class CPrstTableSchema {
public:
    enum class Folder { database, storage };
    struct Index {
        std::string suffix;  ///< the index is named "<table>_<suffix>"
        std::string columns; ///< comma list
        bool unique = false; ///< no two rows share the columns' values
    };

    CPrstTableSchema(std::string base, bool perFamily, std::string suffix, Folder folder,
                     std::vector<CPrstColumnSchema> columns, std::vector<Index> indexes);

    /// The full name for a family text ("4", "6"); tables of both families ignore it.
    std::string name(const std::string& family = std::string()) const;
    const std::string& base() const { return _base; }
    const std::string& suffix() const { return _suffix; }
    bool perFamily() const { return _perFamily; }
    Folder folder() const { return _folder; }
    const std::vector<CPrstColumnSchema>& columns() const { return _columns; }
    const std::vector<Index>& indexes() const { return _indexes; }
    /// How many proxy argument sets describe the table (one unless a column names a second).
    int sets() const;

    /// The columns of one argument set with their tags.
    CDBTypeStringMap typeMap(int set = 0) const;
    /// CREATE TABLE, CREATE SEQUENCE and CREATE INDEX statements, each ended by ";\n".
    std::string ddl(const std::string& family) const;
    /// "<table>_<suffix>" of the family's table.
    std::string indexName(const Index& index, const std::string& family = std::string()) const;
    /// The CREATE [UNIQUE] INDEX statement of the family's table, without ";".
    std::string indexDdl(const Index& index, const std::string& family = std::string()) const;

private:
    std::string _base;
    bool _perFamily;
    std::string _suffix;
    Folder _folder;
    std::vector<CPrstColumnSchema> _columns;
    std::vector<Index> _indexes;
};

} // namespace qel
