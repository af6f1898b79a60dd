// host/db/CFbTable.h
#pragma once
#include "class_a/oodb/CDBTypeStringMap.h"
#include "host/db/CFbMessage.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qel::host {

class CFbAttachment;
class CFbTablePrototype;
class CFbTransaction;

/// What the facade knows of one table of one database: its columns in table order with their
/// type tags, its foreign keys (from QEL_FOREIGN_KEYS) and the prototypes of its records.
/// Immutable once read, so that every thread may share it.
class CFbTable {
public:
    struct Column {
        std::string name;
        std::string tag;
    };
    struct ForeignKey {
        std::string column;
        std::string targetTable;
        std::string targetColumn;
        /// The column reaches a class level of the same object.
        bool classLevel = false;
    };

    /// Reads the table's layout; a table the database does not have throws.
    CFbTable(CFbAttachment& attachment, CFbTransaction& transaction, const std::string& name);
    ~CFbTable();
    CFbTable(const CFbTable&) = delete;
    CFbTable& operator=(const CFbTable&) = delete;

    const std::string& name() const { return _name; }
    const std::vector<Column>& columns() const { return _columns; }
    /// Column name to type tag.
    const CDBTypeStringMap& types() const { return _types; }
    bool hasColumn(const std::string& name) const { return _types.exists(name); }
    const std::vector<ForeignKey>& foreignKeys() const { return _foreignKeys; }
    CFbTablePrototype& prototype(bool transient) const;
    /// A new record's columns in name order: every column at its null marker, "PK" at 0.
    const std::vector<std::pair<std::string, std::string>>& newRow() const { return _newRow; }

    /// The type tag of a result column: the result types of the SQL functions by name, else
    /// the tag of the column's SQL type. A column without a value holds its tag.
    static const std::string& tagOf(const CFbMessage::Column& column);
    /// A table or column name as the schema writes them: a letter, then letters, digits, "_"
    /// and "$", at most 63 bytes.
    static bool isName(const std::string& text);

private:
    std::string _name;
    std::vector<Column> _columns;
    CDBTypeStringMap _types;
    std::vector<ForeignKey> _foreignKeys;
    std::vector<std::pair<std::string, std::string>> _newRow;
    std::unique_ptr<CFbTablePrototype> _prototype;
    std::unique_ptr<CFbTablePrototype> _transientPrototype;
};

} // namespace qel::host
