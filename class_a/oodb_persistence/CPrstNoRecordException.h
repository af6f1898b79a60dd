// class_a/oodb_persistence/CPrstNoRecordException.h
#pragma once
#include "class_a/oodb/CDBException.h"

#include <cstdint>
#include <string>

namespace qel {

/// What a load throws when the table holds no record of the key: a record operation failure
/// (kind 14) that names the table and the key it did not find.
class CPrstNoRecordException : public CDBException<14> {
public:
    CPrstNoRecordException() = default;
    CPrstNoRecordException(const std::string& table, int32_t key) : _table(table), _key(key) {}
    CPrstNoRecordException(const CPrstNoRecordException& other) = default;
    CPrstNoRecordException& operator=(const CPrstNoRecordException& other) = default;
    ~CPrstNoRecordException() override;

    /// A heap copy that keeps its type, table and key.
    CException* clone() const override;

    const std::string& table() const { return _table; }
    int32_t key() const { return _key; }

private:
    std::string _table;
    int32_t _key = 0;
};

} // namespace qel
