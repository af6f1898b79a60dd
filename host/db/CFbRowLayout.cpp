// host/db/CFbRowLayout.cpp
#include "host/db/CFbRowLayout.h"

#include "class_a/oodb/CDBForeignKeyClassMap.h"
#include "host/db/CFbMessage.h"
#include "host/db/CFbTable.h"
#include "host/db/CFbTablePrototype.h"

#include <algorithm>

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
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (!_columns.empty() && _entries[_columns.back()].name == _entries[i].name) {
            _columns.back() = i;
            continue;
        }
        _names.emplace_hint(_names.end(), _entries[i].name, std::string());
        _columns.push_back(i);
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

template <class A, class B> bool sameKeys(const A& a, const B& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](const auto& x, const auto& y) { return x.first == y.first; });
}

} // namespace

void CFbRowLayout::setForeignKeys(CDBForeignKeyMap& keys) const {
    if (!sameKeys(keys, _foreignKeys)) {
        keys = _foreignKeys;
        return;
    }
    auto to = keys.begin();
    for (const auto& [column, value] : _foreignKeys)
        (to++)->second = value;
}

void CFbRowLayout::fillNew(CStringMap& record, CFbMessage& output, CFbAttachment& attachment,
                           CFbTransaction& transaction) const {
    CStringMap::Base& pairs = record;
    if (!record.key_comp().caseSensitive())
        pairs = _names;
    // The names are compared as the values are set: from the first that differs, the record
    // takes the layout's names.
    auto position = pairs.begin();
    for (const size_t entry : _columns) {
        const Entry& column = _entries[entry];
        if (position == pairs.end() || position->first != column.name) {
            pairs.erase(position, pairs.end());
            position = pairs.emplace_hint(pairs.end(), column.name, std::string());
        }
        _value(column, position->second, output, attachment, transaction);
        ++position;
    }
    pairs.erase(position, pairs.end());
}

} // namespace qel::host
