// host/db/CFbTablePrototype.cpp
#include "host/db/CFbTablePrototype.h"

#include "class_a/oodb/CDBForeignKeyClass.h"
#include "host/db/CFbTable.h"

#include <atomic>
#include <memory>
#include <typeinfo>
#include <vector>

namespace qel::host {

namespace {

std::atomic<size_t> prototypesMade{0};

// The records given back on one thread, by prototype number.
struct Spares {
    ~Spares();
    std::vector<std::vector<std::unique_ptr<CDBResultClone>>> byPrototype;
};

thread_local Spares spares;
// Records released while the thread ends, after its spares went, are deleted.
thread_local bool sparesGone = false;

Spares::~Spares() {
    sparesGone = true;
}

// Room for a prototype's spares on this thread, made once per prototype and thread.
[[gnu::cold, gnu::noinline]] void makeRoom(size_t number) {
    spares.byPrototype.resize(number + 1);
}

} // namespace

CFbTablePrototype::CFbTablePrototype(const CFbTable& table, bool transient)
    : CDBResultPrototype(table.name(), nullptr, nullptr), _table(table), _transient(transient),
      _number(prototypesMade.fetch_add(1, std::memory_order_relaxed)) {
    setColumnTypes(table.types());
    for (const CFbTable::ForeignKey& key : table.foreignKeys())
        foreignKeyClasses().insert(
            key.column, new CDBForeignKeyClass(key.column, key.targetColumn, key.targetTable));
}

[[gnu::hot]] bool CFbTablePrototype::takeBack(CDBResultClone* record) {
    // Records are made again from rows of the stored table only; subclasses carry state of
    // their own that renew does not know.
    if (_transient || sparesGone || typeid(*record) != typeid(CDBResultClone)) [[unlikely]]
        return false;
    if (spares.byPrototype.size() <= _number) [[unlikely]]
        makeRoom(_number);
    if (spares.byPrototype[_number].size() >= kSpares) [[unlikely]]
        return false;
    // What deletion would release goes now; nested releases may give records back meanwhile.
    record->letGo();
    spares.byPrototype[_number].emplace_back(record);
    return true;
}

[[gnu::hot]] CDBResultClone* CFbTablePrototype::spare() {
    if (sparesGone || spares.byPrototype.size() <= _number ||
        spares.byPrototype[_number].empty())
        return nullptr;
    CDBResultClone* record = spares.byPrototype[_number].back().release();
    spares.byPrototype[_number].pop_back();
    record->renew(this, true);
    return record;
}

} // namespace qel::host
