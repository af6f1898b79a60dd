// class_a/security/CAccessID.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// An account number; -1 (no account) by default.
class CAccessID {
public:
    CAccessID() = default;
    explicit CAccessID(int32_t id) : _id(id) {}
    CAccessID(const CAccessID& other) = default;
    /// Copy and swap.
    CAccessID& operator=(const CAccessID& other);
    CAccessID& operator=(int32_t id);
    virtual ~CAccessID() = default;

    virtual int32_t id() const { return _id; }

    bool operator==(const CAccessID& other) const { return _id == other._id; }
    bool operator!=(const CAccessID& other) const { return _id != other._id; }
    bool operator<(const CAccessID& other) const { return _id < other._id; }
    bool operator>(const CAccessID& other) const { return _id > other._id; }
    bool operator<=(const CAccessID& other) const { return _id <= other._id; }
    bool operator>=(const CAccessID& other) const { return _id >= other._id; }

    CAccessID& operator+=(const CAccessID& other);
    CAccessID& operator-=(const CAccessID& other);
    CAccessID operator+(const CAccessID& other) const;
    CAccessID operator-(const CAccessID& other) const;
    CAccessID& operator++();
    CAccessID operator++(int);
    CAccessID& operator--();
    CAccessID operator--(int);

    void swap(CAccessID& other);

    /// The id from a complete 32-bit decimal text; anything else (also the empty text) throws
    /// the number conversion's exception.
    void fromString(const std::string& text);
    /// The id in decimal.
    std::string toString() const;

    /// The built-in administrator account; its login name is administratorName().
    static CAccessID administrator() { return CAccessID(0); }
    static CAccessID none() { return CAccessID(-1); }
    static const std::string& administratorName();

private:
    int32_t _id = -1;
};

} // namespace qel
