// class_a/oodb_persistence/CPrstReadAhead.cpp
#include "class_a/oodb_persistence/CPrstReadAhead.h"

#include "class_a/oodb/CDBResultClone.h"

namespace qel {

void CPrstReadAhead::addRecord(const CDBClonePtr& record) {
    if (record.isValid())
        _records[static_cast<int32_t>(record->primaryKey())] = record;
}

bool CPrstReadAhead::takeRecord(int32_t key, CDBClonePtr& record) {
    const auto it = _records.find(key);
    if (it == _records.end())
        return false;
    record = it->second;
    _records.erase(it);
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
    _texts.clear();
}

} // namespace qel
