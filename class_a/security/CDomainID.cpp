// class_a/security/CDomainID.cpp
#include "class_a/security/CDomainID.h"

#include "class_a/security/checkedId.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <utility>

namespace qel {

namespace {

// Id arithmetic wraps around in 32 bits instead of overflowing.
int32_t wrapped(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

} // namespace

CDomainID& CDomainID::operator=(const CDomainID& other) {
    CDomainID copy(other);
    swap(copy);
    return *this;
}

CDomainID& CDomainID::operator=(int32_t id) {
    _id = id;
    return *this;
}

void CDomainID::readRecord(const std::string& text) {
    const CStringMap record(text, "\n");
    setId(checkedId(record.get("id"), "CDomainID::readRecord"));
    setType(fromDomainTypeString(record.get("type")));
}

std::string CDomainID::writeRecord() const {
    CStringMap record;
    record.setLong("id", id());
    record.set("type", toDomainTypeString(type()));
    return record.string();
}

void CDomainID::fromString(const std::string& text) {
    setId(checkedId(text, "CDomainID::fromString"));
}

std::string CDomainID::toString() const {
    return CNumberConversion::longToString(id());
}

CDomainID& CDomainID::operator+=(const CDomainID& other) {
    _id = wrapped(int64_t{_id} + other._id);
    _type = other._type;
    return *this;
}

CDomainID& CDomainID::operator-=(const CDomainID& other) {
    _id = wrapped(int64_t{_id} - other._id);
    _type = other._type;
    return *this;
}

CDomainID CDomainID::operator+(const CDomainID& other) const {
    CDomainID sum(*this);
    sum += other;
    return sum;
}

CDomainID CDomainID::operator-(const CDomainID& other) const {
    CDomainID difference(*this);
    difference -= other;
    return difference;
}

CDomainID& CDomainID::operator++() {
    _id = wrapped(int64_t{_id} + 1);
    return *this;
}

CDomainID CDomainID::operator++(int) {
    CDomainID old(*this);
    _id = wrapped(int64_t{_id} + 1);
    return old;
}

CDomainID& CDomainID::operator--() {
    _id = wrapped(int64_t{_id} - 1);
    return *this;
}

CDomainID CDomainID::operator--(int) {
    CDomainID old(*this);
    _id = wrapped(int64_t{_id} - 1);
    return old;
}

void CDomainID::swap(CDomainID& other) {
    std::swap(_id, other._id);
    std::swap(_type, other._type);
}

int32_t CDomainID::fromDomainTypeString(const std::string& text) {
    if (text.empty() || text == "device")
        return Device;
    if (text == "user_role")
        return UserRole;
    QEL_THROW_STATIC(CException, "CDomainID::fromDomainTypeString",
                     CMessage("Illegal domain type '%1'.") << text,
                     CMessage("Domain type not defined."));
}

std::string CDomainID::toDomainTypeString(int32_t type) {
    if (type == Device)
        return "device";
    if (type == UserRole)
        return "user_role";
    // The published error catalogue gives this method text.
    QEL_THROW_STATIC(CException, "CDomainID::fromDomainTypeString",
                     CMessage("Illegal domain type %1.") << type, CMessage("Internal Error."));
}

const std::string& CDomainID::administratorsName() {
    static const std::string name = "Administrators";
    return name;
}

const std::string& CDomainID::observersName() {
    static const std::string name = "Observers";
    return name;
}

} // namespace qel
