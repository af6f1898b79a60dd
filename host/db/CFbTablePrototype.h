// host/db/CFbTablePrototype.h
#pragma once
#include "class_a/oodb/CDBResultPrototype.h"

namespace qel::host {

class CFbTable;

/// The prototype of the records the facade makes for one table: its name, column types and
/// foreign-key classes. It holds no column values, so that a record made from it starts empty
/// and takes its columns from a row or from the table's new row. Records of the transient
/// prototype are never written. Prototypes live as long as the process, so that records may
/// outlive the facade that made them; their record caches stay empty.
class CFbTablePrototype : public CDBResultPrototype {
public:
    CFbTablePrototype(const CFbTable& table, bool transient);

    const CFbTable& table() const { return _table; }
    bool isTransient() const { return _transient; }

private:
    const CFbTable& _table;
    bool _transient;
};

} // namespace qel::host
