// host/db/CFbTablePrototype.h
#pragma once
#include "class_a/oodb/CDBResultPrototype.h"

#include <cstddef>

namespace qel::host {

class CFbTable;

/// The prototype of the records the facade makes for one table: its name, column types and
/// foreign-key classes. It holds no column values, so that a record made from it starts empty
/// and takes its columns from a row or from the table's new row. Records of the transient
/// prototype are never written. Prototypes live as long as the process, so that records may
/// outlive the facade that made them; their record caches stay empty. Records whose last
/// holder lets go wait, a bounded number per thread, to be made again from the next rows: the
/// one given back last in a slot that a load of its prototype takes first, the others in
/// per-prototype lists.
class CFbTablePrototype : public CDBResultPrototype {
public:
    CFbTablePrototype(const CFbTable& table, bool transient);

    const CFbTable& table() const { return _table; }
    bool isTransient() const { return _transient; }

    /// Keeps plain records of the stored table for spare() on the releasing thread: the last in
    /// the thread's slot, up to kSpares more in each prototype's list.
    bool takeBack(CDBResultClone* record) override;
    /// A record given back on this thread, renewed as a refreshable record of this prototype
    /// whose pairs and foreign keys are still to be replaced; null when none waits.
    CDBResultClone* spare();

    static constexpr size_t kSpares = 64;

private:
    const CFbTable& _table;
    bool _transient;
    /// Never reused, so that the spares of a prototype that went are never handed out.
    size_t _number;
};

} // namespace qel::host
