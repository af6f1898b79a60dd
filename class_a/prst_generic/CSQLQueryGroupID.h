// class_a/prst_generic/CSQLQueryGroupID.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// The object id of a stored SQL query group; -1 is no group.
class CSQLQueryGroupID {
public:
    CSQLQueryGroupID() = default;
    explicit CSQLQueryGroupID(int32_t value) : _value(value) {}
    CSQLQueryGroupID(const CSQLQueryGroupID&) = default;
    CSQLQueryGroupID& operator=(const CSQLQueryGroupID&) = default;
    CSQLQueryGroupID& operator=(int32_t value) {
        _value = value;
        return *this;
    }
    virtual ~CSQLQueryGroupID() = default;

    virtual int32_t value() const { return _value; }

    bool operator==(const CSQLQueryGroupID& o) const { return _value == o._value; }
    bool operator!=(const CSQLQueryGroupID& o) const { return _value != o._value; }
    bool operator<(const CSQLQueryGroupID& o) const { return _value < o._value; }
    bool operator>(const CSQLQueryGroupID& o) const { return _value > o._value; }
    bool operator<=(const CSQLQueryGroupID& o) const { return _value <= o._value; }
    bool operator>=(const CSQLQueryGroupID& o) const { return _value >= o._value; }

    // Arithmetic wraps as unsigned 32-bit numbers do.
    CSQLQueryGroupID& operator+=(const CSQLQueryGroupID& o);
    CSQLQueryGroupID& operator-=(const CSQLQueryGroupID& o);
    CSQLQueryGroupID operator+(const CSQLQueryGroupID& o) const;
    CSQLQueryGroupID operator-(const CSQLQueryGroupID& o) const;
    CSQLQueryGroupID& operator++();
    CSQLQueryGroupID operator++(int);
    CSQLQueryGroupID& operator--();
    CSQLQueryGroupID operator--(int);
    void swap(CSQLQueryGroupID& o);

    /// Leading blanks skipped, then the decimal digits up to the first other character; no
    /// digits give 0. Never fails.
    void fromString(const std::string& text);
    std::string toString() const;

private:
    int32_t _value = -1;
};

} // namespace qel
