// host/db/CFbTablePrototype.cpp
#include "host/db/CFbTablePrototype.h"

#include "class_a/oodb/CDBForeignKeyClass.h"
#include "host/db/CFbTable.h"

#include <atomic>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace qel::host {

namespace {

std::atomic<size_t> prototypesMade{0};

// The records given back on one thread, by prototype number.
struct Spares {
    Spares();
    ~Spares();
    std::vector<std::vector<std::unique_ptr<CDBResultClone>>> byPrototype;
};

// What the thread's give-back path looks at first: the record given back last, which a load of
// its prototype takes without looking into the lists. The slot is used once the thread's lists
// exist, since they delete its record when the thread ends.
struct Ready {
    CDBResultClone* record = nullptr;
    size_t number = 0;
    bool live = false;
    // Records released while the thread ends, after its spares went, are deleted.
    bool gone = false;
};

thread_local Spares spares;
thread_local Ready ready;

Spares::Spares() {
    ready.live = true;
}

Spares::~Spares() {
    ready.gone = true;
    ready.live = false;
    delete std::exchange(ready.record, nullptr);
}

// Room for a prototype's spares on this thread, made once per prototype and thread.
[[gnu::cold, gnu::noinline]] void makeRoom(size_t number) {
    spares.byPrototype.resize(number + 1);
}

// Keeps a record that has let go in its prototype's list, up to kSpares; false when the list
// is full.
[[gnu::noinline]] bool keep(size_t number, CDBResultClone* record) {
    if (spares.byPrototype.size() <= number) [[unlikely]]
        makeRoom(number);
    if (spares.byPrototype[number].size() >= CFbTablePrototype::kSpares) [[unlikely]]
        return false;
    spares.byPrototype[number].emplace_back(record);
    return true;
}

// A record that was in the slot goes to its list, or is deleted when the list is full.
[[gnu::noinline]] void moveToList(size_t number, CDBResultClone* record) {
    if (!keep(number, record))
        delete record;
}

// The last record of the prototype's list, taken out; null when none waits or the lists went.
[[gnu::noinline]] CDBResultClone* fromList(size_t number) {
    if (!ready.live || spares.byPrototype.size() <= number || spares.byPrototype[number].empty())
        return nullptr;
    CDBResultClone* record = spares.byPrototype[number].back().release();
    spares.byPrototype[number].pop_back();
    return record;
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
    if (_transient || ready.gone || typeid(*record) != typeid(CDBResultClone)) [[unlikely]]
        return false;
    // What deletion would release goes now; nested releases may give records back meanwhile.
    record->letGo();
    if (!ready.live) [[unlikely]]
        return keep(_number, record);
    // The slot holds the record given back last; the one it held waits in its list.
    CDBResultClone* const before = std::exchange(ready.record, record);
    const size_t number = std::exchange(ready.number, _number);
    if (before != nullptr) [[unlikely]]
        moveToList(number, before);
    return true;
}

[[gnu::hot]] CDBResultClone* CFbTablePrototype::spare() {
    CDBResultClone* record = ready.record;
    if (record != nullptr && ready.number == _number) [[likely]]
        ready.record = nullptr;
    else if ((record = fromList(_number)) == nullptr)
        return nullptr;
    record->renew(this, true);
    return record;
}

} // namespace qel::host
