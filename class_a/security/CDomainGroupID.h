// class_a/security/CDomainGroupID.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// A domain-group number.
class CDomainGroupID {
public:
    explicit CDomainGroupID(int32_t id) : _id(id) {}
    CDomainGroupID(const CDomainGroupID& other) = default;
    /// Copy and swap.
    CDomainGroupID& operator=(const CDomainGroupID& other);
    CDomainGroupID& operator=(int32_t id);
    virtual ~CDomainGroupID() = default;

    virtual int32_t id() const { return _id; }

    bool operator==(const CDomainGroupID& other) const { return _id == other._id; }
    bool operator!=(const CDomainGroupID& other) const { return _id != other._id; }
    bool operator<(const CDomainGroupID& other) const { return _id < other._id; }
    bool operator>(const CDomainGroupID& other) const { return _id > other._id; }
    bool operator<=(const CDomainGroupID& other) const { return _id <= other._id; }
    bool operator>=(const CDomainGroupID& other) const { return _id >= other._id; }

    CDomainGroupID& operator+=(const CDomainGroupID& other);
    CDomainGroupID& operator-=(const CDomainGroupID& other);
    CDomainGroupID operator+(const CDomainGroupID& other) const;
    CDomainGroupID operator-(const CDomainGroupID& other) const;
    CDomainGroupID& operator++();
    CDomainGroupID operator++(int);
    CDomainGroupID& operator--();
    CDomainGroupID operator--(int);

    void swap(CDomainGroupID& other);

    /// The id from a complete 32-bit decimal text; anything else (also the empty text) throws
    /// the number conversion's exception.
    void fromString(const std::string& text);
    /// The id in decimal.
    std::string toString() const;

    // The built-in groups; every domain belongs to "All" implicitly.
    static CDomainGroupID all() { return CDomainGroupID(0); }
    static CDomainGroupID operators() { return CDomainGroupID(1); }
    static CDomainGroupID deviceSpecific() { return CDomainGroupID(2); }
    static CDomainGroupID none() { return CDomainGroupID(-1); }
    static const std::string& allName();
    static const std::string& operatorsName();
    static const std::string& deviceSpecificName();

private:
    int32_t _id;
};

} // namespace qel
