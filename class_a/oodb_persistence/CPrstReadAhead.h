// class_a/oodb_persistence/CPrstReadAhead.h
#pragma once
#include "class_a/oodb/CDBClonePtr.h"
#include "class_a/oodb/CDBRecordBatch.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace qel {

class CStringMap;

/// Rows of one table read before the loads that want them (the records a page of objects
/// refers to): a record by its key, the result of a statement with its arguments and a text
/// made from such rows, each taken once by the load it stands for. What is not taken is
/// dropped with `clear`. One thread.
class CPrstReadAhead {
public:
    /// The record under its own key; a second record of the key replaces the first.
    void addRecord(const CDBClonePtr& record);
    /// One result of the statement with the arguments; several are taken in turn.
    void addResult(const std::string& tag, const CStringMap& arguments, const CDBRecordBatch& rows);
    /// The record of the key into `record`, once; false when none was read ahead.
    bool takeRecord(int32_t key, CDBClonePtr& record);
    /// The next result of the statement with the arguments into `batch`, once; false when none
    /// was read ahead or it holds more rows than `count` (from 1 up) asks for.
    bool takeResult(const std::string& tag, const CStringMap& arguments, int32_t count,
                    CDBRecordBatch& batch);
    /// A text made from read rows, under a tag and a key; a second one replaces the first.
    void addText(const std::string& tag, int32_t key, std::string text);
    /// The text of the tag and key into `text`, once; false when none was made.
    bool takeText(const std::string& tag, int32_t key, std::string& text);
    void clear();
    bool empty() const { return _records.empty() && _results.empty() && _texts.empty(); }

private:
    static std::string _resultKey(const std::string& tag, const CStringMap& arguments);

    std::unordered_map<int32_t, CDBClonePtr> _records;
    std::unordered_map<std::string, std::deque<CDBRecordBatch>> _results;
    std::map<std::pair<std::string, int32_t>, std::string> _texts;
};

} // namespace qel
