// host/db/CFbRowLayout.cpp
#include "host/db/CFbRowLayout.h"

#include "class_a/oodb/CDBForeignKeyClassMap.h"
#include "host/db/CFbMessage.h"
#include "host/db/CFbTable.h"
#include "host/db/CFbTablePrototype.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qel::host {

CFbRowLayout::CFbRowLayout(const CFbMessage& output, const CFbTable& table)
    : _names(less_string(true)) {
    _tableRecords = output.count() > 0;
    for (unsigned i = 0; i < output.count(); ++i)
        _tableRecords = _tableRecords && table.hasColumn(output.column(i).name);
    for (unsigned i = 0; i < output.count(); ++i) {
        const CFbMessage::Column& column = output.column(i);
        const std::string* marker =
            _tableRecords ? &table.types().get(column.name) : &CFbTable::tagOf(column);
        _entries.push_back({i, column.name, marker});
    }
    std::stable_sort(_entries.begin(), _entries.end(),
                     [](const Entry& a, const Entry& b) { return a.name < b.name; });
    // Of entries with the same name the last gives the value.
    for (const Entry& entry : _entries) {
        const Slot slot{output.column(entry.index), entry.marker};
        if (!_slots.empty() && _slots.back().column.name == entry.name) {
            _slots.back() = slot;
            continue;
        }
        _names.emplace_hint(_names.end(), entry.name, std::string());
        _slots.push_back(slot);
    }
    if (_tableRecords)
        for (const auto& [column, keyClass] : table.prototype(false).foreignKeyClasses())
            _foreignKeys.insert(column, CDBForeignKeyValue(keyClass));
}

void CFbRowLayout::setInOrder(CStringMap& record, CStringMap::iterator& position,
                              const std::string& name, std::string value) {
    while (position != record.end() && position->first < name)
        ++position;
    if (position != record.end() && position->first == name)
        position->second = std::move(value);
    else
        position = record.emplace_hint(position, name, std::move(value));
}

void CFbRowLayout::_value(const Entry& entry, std::string& value, CFbMessage& output,
                          CFbAttachment& attachment, CFbTransaction& transaction) const {
    if (output.isNull(entry.index))
        value = *entry.marker;
    else
        output.text(entry.index, value, attachment, transaction);
}

void CFbRowLayout::fill(CStringMap& record, CFbMessage& output, CFbAttachment& attachment,
                        CFbTransaction& transaction) const {
    CStringMap::iterator position = record.begin();
    std::string value;
    for (const Entry& entry : _entries) {
        _value(entry, value, output, attachment, transaction);
        setInOrder(record, position, entry.name, std::move(value));
    }
}

namespace {

template <class T> T loadAs(const char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Equal column names, compared in words without a call: a row's names are short and equal
// as a rule. The last word may overlap the one before.
inline bool sameName(const std::string& a, const std::string& b) {
    const size_t n = a.size();
    if (n != b.size())
        return false;
    const char* x = a.data();
    const char* y = b.data();
    if (n >= sizeof(uint64_t)) {
        for (size_t i = 0; i + sizeof(uint64_t) < n; i += sizeof(uint64_t))
            if (loadAs<uint64_t>(x + i) != loadAs<uint64_t>(y + i))
                return false;
        return loadAs<uint64_t>(x + n - 8) == loadAs<uint64_t>(y + n - 8);
    }
    if (n >= sizeof(uint32_t))
        return loadAs<uint32_t>(x) == loadAs<uint32_t>(y) &&
               loadAs<uint32_t>(x + n - 4) == loadAs<uint32_t>(y + n - 4);
    for (size_t i = 0; i < n; ++i)
        if (x[i] != y[i])
            return false;
    return true;
}

template <class A, class B> bool sameKeys(const A& a, const B& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](const auto& x, const auto& y) { return sameName(x.first, y.first); });
}

// The pairs from `from` on replaced by one of the name, for a record whose names part from the
// layout's there; out of line, since a record given back keeps its names.
[[gnu::cold, gnu::noinline]] CStringMap::Base::iterator
renamed(CStringMap::Base& pairs, CStringMap::Base::iterator from, const std::string& name) {
    pairs.erase(from, pairs.end());
    return pairs.emplace_hint(pairs.end(), name, std::string());
}

// A record that compares names without case takes the layout's names, and its order.
[[gnu::cold, gnu::noinline]] void takeNames(CStringMap::Base& pairs, const CStringMap::Base& names) {
    pairs = names;
}

// The copies setForeignKeys makes of a record's keys that are not the layout's, out of line.
[[gnu::cold, gnu::noinline]] void copyKeys(CDBForeignKeyMap& keys, const CDBForeignKeyMap& from) {
    keys = from;
}

[[gnu::cold, gnu::noinline]] void copyKey(CDBForeignKeyValue& key, const CDBForeignKeyValue& from) {
    key = from;
}

} // namespace

[[gnu::hot]] void CFbRowLayout::setForeignKeys(CDBForeignKeyMap& keys) const {
    if (!sameKeys(keys, _foreignKeys)) [[unlikely]] {
        copyKeys(keys, _foreignKeys);
        return;
    }
    auto to = keys.begin();
    for (const auto& [column, value] : _foreignKeys) {
        CDBForeignKeyValue& target = (to++)->second;
        // A record given back holds no referenced record: only the flag is left to reset.
        if (target.keyClass() == value.keyClass() && !target.hasRecord()) [[likely]]
            target.setStale(value.isStale());
        else
            copyKey(target, value);
    }
}

[[gnu::hot]] void CFbRowLayout::fillNew(CStringMap& record, CFbMessage& output, CFbAttachment& attachment,
                           CFbTransaction& transaction) const {
    CStringMap::Base& pairs = record;
    if (!record.key_comp().caseSensitive()) [[unlikely]]
        takeNames(pairs, _names);
    // The names are compared as the values are set: from the first that differs, the record
    // takes the layout's names.
    const unsigned char* buffer = output.buffer();
    auto position = pairs.begin();
    for (const Slot& slot : _slots) {
        if (position == pairs.end() || !sameName(position->first, slot.column.name)) [[unlikely]]
            position = renamed(pairs, position, slot.column.name);
        // One copy of the value's bytes, wherever they lie: the loop stays short.
        char digits[CFbMessage::kDigits];
        const char* bytes = slot.marker->data();
        size_t length = slot.marker->size();
        if (!CFbMessage::isNull(slot.column, buffer) &&
            !CFbMessage::usualText(slot.column, buffer, digits, bytes, length)) [[unlikely]]
            CFbMessage::otherText(slot.column, buffer, position->second, attachment, transaction);
        else
            CFbMessage::replaceText(position->second, bytes, length);
        ++position;
    }
    if (position != pairs.end()) [[unlikely]]
        pairs.erase(position, pairs.end());
}

} // namespace qel::host
