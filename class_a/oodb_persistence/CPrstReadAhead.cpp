// class_a/oodb_persistence/CPrstReadAhead.cpp
#include "class_a/oodb_persistence/CPrstReadAhead.h"

#include "class_a/oodb/CDBResultClone.h"
#include "class_a/standard/CStringMap.h"

#include <map>

namespace qel {

void CPrstReadAhead::addRecord(const CDBClonePtr& record) {
    if (record.isValid())
        _records[static_cast<int32_t>(record->primaryKey())] = record;
}

void CPrstReadAhead::addResult(const std::string& tag, const CStringMap& arguments,
                               const CDBRecordBatch& rows) {
    _results[_resultKey(tag, arguments)].push_back(rows);
}

bool CPrstReadAhead::takeRecord(int32_t key, CDBClonePtr& record) {
    const auto it = _records.find(key);
    if (it == _records.end())
        return false;
    record = it->second;
    _records.erase(it);
    return true;
}

bool CPrstReadAhead::takeResult(const std::string& tag, const CStringMap& arguments,
                                int32_t count, CDBRecordBatch& batch) {
    if (_results.empty())
        return false;
    const auto it = _results.find(_resultKey(tag, arguments));
    if (it == _results.end())
        return false;
    // A result longer than the page asked for would have to go on in a later call.
    if (count <= 0 || it->second.front().size() > static_cast<uint64_t>(count))
        return false;
    batch.append(it->second.front());
    it->second.pop_front();
    if (it->second.empty())
        _results.erase(it);
    return true;
}

void CPrstReadAhead::addText(const std::string& tag, int32_t key, std::string text) {
    _texts[{tag, key}] = std::move(text);
}

bool CPrstReadAhead::takeText(const std::string& tag, int32_t key, std::string& text) {
    if (_texts.empty())
        return false;
    const auto it = _texts.find({tag, key});
    if (it == _texts.end())
        return false;
    text = std::move(it->second);
    _texts.erase(it);
    return true;
}

void CPrstReadAhead::clear() {
    _records.clear();
    _results.clear();
    _texts.clear();
}

std::string CPrstReadAhead::_resultKey(const std::string& tag, const CStringMap& arguments) {
    // The same arguments whatever the map's order or letter-case rule.
    std::map<std::string, std::string> sorted;
    for (const auto& [name, value] : arguments)
        sorted[name] = value;
    std::string key = tag;
    for (const auto& [name, value] : sorted) {
        key += '\n';
        key += name;
        key += '=';
        key += value;
    }
    return key;
}

} // namespace qel
