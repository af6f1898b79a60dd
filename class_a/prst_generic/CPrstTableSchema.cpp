// class_a/prst_generic/CPrstTableSchema.cpp
#include "class_a/prst_generic/CPrstTableSchema.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstNames.h"

#include <algorithm>

namespace qel {

// Derives the table name, the proxy type maps and the DDL text from one stored description,
// without keeping any result. ddl() builds on name() and indexDdl(), so the table, its sequence
// and its indexes carry matching names for a family. typeMap() reads the same columns one argument
// set at a time, for the set numbers from 0 to below sets().
CPrstTableSchema::CPrstTableSchema(std::string base, bool perFamily, std::string suffix,
                                   Folder folder, std::vector<CPrstColumnSchema> columns,
                                   std::vector<Index> indexes)
    : _base(std::move(base)), _perFamily(perFamily), _suffix(std::move(suffix)), _folder(folder),
      _columns(std::move(columns)), _indexes(std::move(indexes)) {}

// With base "A", suffix "B" and family "4" a per-family table is "A4B", any other "AB".
std::string CPrstTableSchema::name(const std::string& family) const {
    return _perFamily ? _base + family + _suffix : _base + _suffix;
}

int CPrstTableSchema::sets() const {
    // Sets are numbered from 0, so a highest column set of 1 gives 2; a table without columns
    // still has one.
    int sets = 1;
    for (const CPrstColumnSchema& column : _columns)
        sets = std::max(sets, column.set() + 1);
    return sets;
}

CDBTypeStringMap CPrstTableSchema::typeMap(int set) const {
    CDBTypeStringMap map;
    for (const CPrstColumnSchema& column : _columns) {
        if (column.set() != set)
            continue;
        // An empty tag leaves out just this entry; the link entry below does not depend on it.
        if (!column.tag().empty())
            map.set(column.name(), column.tag());
        if (column.links())
            map.set(column.name() + CPrstNames::scSuffix(), CDBFieldType::dbTypeString());
    }
    return map;
}

std::string CPrstTableSchema::ddl(const std::string& family) const {
    const std::string table = name(family);
    std::string text = "CREATE TABLE " + table + " (\n  PK INTEGER NOT NULL PRIMARY KEY";
    // Columns of every argument set go into the one table, unlike in typeMap().
    for (const CPrstColumnSchema& column : _columns) {
        text += ",\n  " + column.name() + " " + column.sqlType();
        if (!column.refersTo().empty())
            text += ",\n  " + column.name() + CPrstNames::clSuffix() + " VARCHAR(255)";
    }
    text += "\n);\nCREATE SEQUENCE " + table + ";\n";
    for (const Index& index : _indexes)
        text += indexDdl(index, family) + ";\n";
    return text;
}

std::string CPrstTableSchema::indexName(const Index& index, const std::string& family) const {
    return name(family) + "_" + index.suffix;
}

std::string CPrstTableSchema::indexDdl(const Index& index, const std::string& family) const {
    return std::string(index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
           indexName(index, family) + " ON " + name(family) + " (" + index.columns + ")";
}

} // namespace qel
