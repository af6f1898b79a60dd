// class_a/oodb/CDBNumericContext.h
#pragma once
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <string>

namespace qel {

class CDBDataPtr;
class CDBResultClone;

/// Positions a table on a numeric key: an index (tag), a key column and a key value (-1: none,
/// position without a key). It selects the index, seeks the key or a key range and reads the
/// key of the row it lands on back. Failures throw CDBException<14> as warnings.
class CDBNumericContext {
public:
    /// Key column "PK", no key, tag "TAG_PRIM".
    CDBNumericContext();
    /// The record's key column and key, tag "TAG_PRIM".
    explicit CDBNumericContext(const CDBResultClone& record);
    CDBNumericContext(const std::string& tag, const std::string& keyColumn, int32_t keyValue);
    CDBNumericContext(const CDBNumericContext&) = default;
    CDBNumericContext& operator=(const CDBNumericContext&) = default;
    virtual ~CDBNumericContext();

    /// The table selects the range; true on status 0.
    virtual bool selectRange(CDBDataPtr& dataPointer, const CStringMap& range);
    /// Seeks the key (or positions without one and reads the key back); true when a row that
    /// is not deleted was reached.
    virtual bool seek(CDBDataPtr& dataPointer, intptr_t first, intptr_t second);
    /// The range between the keys of two records, under the two names.
    virtual bool selectRangeOf(CDBDataPtr& dataPointer, const std::string& firstName,
                               const std::string& secondName, const CDBResultClone& firstRecord,
                               const CDBResultClone& secondRecord);
    /// Seeks the record's key; true on status 0.
    virtual bool seekRecord(CDBDataPtr& dataPointer, const CDBResultClone& record);
    /// A new context with this tag and key column and the given key, owned by the caller.
    virtual CDBNumericContext* cloneWithValue(int32_t keyValue) const;

    bool seekFrom(CDBDataPtr& dataPointer, intptr_t first, intptr_t second);
    bool seekRecordFrom(CDBDataPtr& dataPointer, const CDBResultClone& record);
    /// The next row: 1 with its key read back, 0 when there is none.
    int32_t next(CDBDataPtr& dataPointer, bool reselect);

    int32_t state() const { return _keyValue; }
    void setState(int32_t keyValue) { _keyValue = keyValue; }
    const std::string& keyColumn() const { return _keyColumn; }
    std::string& keyColumn() { return _keyColumn; }
    const std::string& tag() const { return _tag; }
    std::string& tag() { return _tag; }
    int32_t position() const { return _position; }
    void setPosition(int32_t position) { _position = position; }

    [[noreturn]] void _reportError(int32_t status, int32_t key);
    [[noreturn]] void _reportError(int32_t status, const CStringMap& range);

private:
    int32_t _keyFromColumn(CDBDataPtr& dataPointer) const;
    bool _seek(CDBDataPtr& dataPointer, intptr_t first, intptr_t second, bool from);
    bool _seekRecord(CDBDataPtr& dataPointer, const CDBResultClone& record, bool from);

    std::string _keyColumn;
    int32_t _keyValue = -1;
    std::string _tag;
    int32_t _position = -1;
};

} // namespace qel
