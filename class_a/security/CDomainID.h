// class_a/security/CDomainID.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// A domain number with its domain type (0 device, 1 user role). Comparisons look at the id
/// only, so ordered containers keyed by domain hold one entry per id whatever its type.
class CDomainID {
public:
    enum Type : int32_t { Device = 0, UserRole = 1 };

    /// Id -1 (no domain), type device.
    CDomainID() = default;
    explicit CDomainID(int32_t id, int32_t type = Device) : _id(id), _type(type) {}
    CDomainID(const CDomainID& other) = default;
    /// Copy and swap.
    CDomainID& operator=(const CDomainID& other);
    /// Sets the id, keeps the type.
    CDomainID& operator=(int32_t id);
    virtual ~CDomainID() = default;

    /// Reads the record text ("id=..." and "type=..." lines); a missing type is device. A bad
    /// or missing id or an unknown type throws; what was set before the failure stays.
    virtual void readRecord(const std::string& text);
    /// The lines "id=<id>" and "type=<type text>".
    virtual std::string writeRecord() const;
    /// The id from a complete 32-bit decimal text; anything else (also the empty text) throws
    /// the number conversion's exception.
    virtual void fromString(const std::string& text);
    /// The id in decimal.
    virtual std::string toString() const;
    virtual void setId(int32_t id) { _id = id; }
    virtual int32_t id() const { return _id; }
    virtual int32_t type() const { return _type; }
    virtual void setType(int32_t type) { _type = type; }

    bool operator==(const CDomainID& other) const { return _id == other._id; }
    bool operator!=(const CDomainID& other) const { return _id != other._id; }
    bool operator<(const CDomainID& other) const { return _id < other._id; }
    bool operator>(const CDomainID& other) const { return _id > other._id; }
    bool operator<=(const CDomainID& other) const { return _id <= other._id; }
    bool operator>=(const CDomainID& other) const { return _id >= other._id; }

    // Arithmetic on the id; the result takes the right operand's type.
    CDomainID& operator+=(const CDomainID& other);
    CDomainID& operator-=(const CDomainID& other);
    CDomainID operator+(const CDomainID& other) const;
    CDomainID operator-(const CDomainID& other) const;
    CDomainID& operator++();
    CDomainID operator++(int);
    CDomainID& operator--();
    CDomainID operator--(int);

    void swap(CDomainID& other);

    /// "device" or the empty text 0, "user_role" 1 (case-sensitive); anything else throws.
    static int32_t fromDomainTypeString(const std::string& text);
    /// 0 "device", 1 "user_role"; anything else throws.
    static std::string toDomainTypeString(int32_t type);

    // The well-known domains, all of type device.
    static CDomainID administrators() { return CDomainID(0); }
    static CDomainID observers() { return CDomainID(1); }
    static CDomainID allDevices() { return CDomainID(2); }
    static CDomainID none() { return CDomainID(-1); }
    static const std::string& administratorsName();
    static const std::string& observersName();

private:
    int32_t _id = -1;
    int32_t _type = Device;
};

} // namespace qel
