// host/db/CFbTablePrototype.cpp
#include "host/db/CFbTablePrototype.h"

#include "class_a/oodb/CDBForeignKeyClass.h"
#include "host/db/CFbTable.h"

namespace qel::host {

CFbTablePrototype::CFbTablePrototype(const CFbTable& table, bool transient)
    : CDBResultPrototype(table.name(), nullptr, nullptr), _table(table), _transient(transient) {
    setColumnTypes(table.types());
    for (const CFbTable::ForeignKey& key : table.foreignKeys())
        foreignKeyClasses().insert(
            key.column, new CDBForeignKeyClass(key.column, key.targetColumn, key.targetTable));
}

} // namespace qel::host
