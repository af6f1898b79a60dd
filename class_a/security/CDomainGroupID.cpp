// class_a/security/CDomainGroupID.cpp
#include "class_a/security/CDomainGroupID.h"

#include "class_a/security/checkedId.h"
#include "class_a/standard/CNumberConversion.h"

#include <cstdint>
#include <utility>

namespace qel {

namespace {

// Id arithmetic wraps around in 32 bits instead of overflowing.
int32_t wrapped(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

} // namespace

CDomainGroupID& CDomainGroupID::operator=(const CDomainGroupID& other) {
    CDomainGroupID copy(other);
    swap(copy);
    return *this;
}

CDomainGroupID& CDomainGroupID::operator=(int32_t id) {
    _id = id;
    return *this;
}

CDomainGroupID& CDomainGroupID::operator+=(const CDomainGroupID& other) {
    _id = wrapped(int64_t{_id} + other._id);
    return *this;
}

CDomainGroupID& CDomainGroupID::operator-=(const CDomainGroupID& other) {
    _id = wrapped(int64_t{_id} - other._id);
    return *this;
}

CDomainGroupID CDomainGroupID::operator+(const CDomainGroupID& other) const {
    return CDomainGroupID(wrapped(int64_t{_id} + other._id));
}

CDomainGroupID CDomainGroupID::operator-(const CDomainGroupID& other) const {
    return CDomainGroupID(wrapped(int64_t{_id} - other._id));
}

CDomainGroupID& CDomainGroupID::operator++() {
    _id = wrapped(int64_t{_id} + 1);
    return *this;
}

CDomainGroupID CDomainGroupID::operator++(int) {
    CDomainGroupID old(*this);
    _id = wrapped(int64_t{_id} + 1);
    return old;
}

CDomainGroupID& CDomainGroupID::operator--() {
    _id = wrapped(int64_t{_id} - 1);
    return *this;
}

CDomainGroupID CDomainGroupID::operator--(int) {
    CDomainGroupID old(*this);
    _id = wrapped(int64_t{_id} - 1);
    return old;
}

void CDomainGroupID::swap(CDomainGroupID& other) {
    std::swap(_id, other._id);
}

void CDomainGroupID::fromString(const std::string& text) {
    _id = checkedId(text, "CDomainGroupID::fromString");
}

std::string CDomainGroupID::toString() const {
    return CNumberConversion::longToString(_id);
}

const std::string& CDomainGroupID::allName() {
    static const std::string name = "All";
    return name;
}

const std::string& CDomainGroupID::operatorsName() {
    static const std::string name = "Operators";
    return name;
}

const std::string& CDomainGroupID::deviceSpecificName() {
    static const std::string name = "Device Specific";
    return name;
}

} // namespace qel
