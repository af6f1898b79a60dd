// class_a/oodb_persistence/CPrstReadAhead.h
#pragma once
#include "class_a/oodb/CDBClonePtr.h"
#include "class_a/oodb/CDBRecordBatch.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace qel {

/// Rows of one table read before the loads that want them (the records a page of objects
/// refers to): a record by its key and a text made from such rows, each taken once by the load it stands for. What is not taken is
/// dropped with `clear`. One thread.
class CPrstReadAhead {
public:
    /// The record under its own key; a second record of the key replaces the first.
    void addRecord(const CDBClonePtr& record);
    /// The record of the key into `record`, once; false when none was read ahead.
    bool takeRecord(int32_t key, CDBClonePtr& record);
    /// A text made from read rows, under a tag and a key; a second one replaces the first.
    void addText(const std::string& tag, int32_t key, std::string text);
    /// The text of the tag and key into `text`, once; false when none was made.
    bool takeText(const std::string& tag, int32_t key, std::string& text);
    void clear();
    bool empty() const { return _records.empty() && _texts.empty(); }

private:
    std::unordered_map<int32_t, CDBClonePtr> _records;
    std::map<std::pair<std::string, int32_t>, std::string> _texts;
};

} // namespace qel
