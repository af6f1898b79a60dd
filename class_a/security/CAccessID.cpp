// class_a/security/CAccessID.cpp
#include "class_a/security/CAccessID.h"

#include "class_a/security/checkedId.h"
#include "class_a/standard/CNumberConversion.h"

#include <cstdint>
#include <utility>

namespace qel {

namespace {

// Id arithmetic wraps around in 32 bits instead of overflowing.
int32_t wrapped(int64_t value) {
    // The conversion to unsigned keeps the low 32 bits, so 2147483647 + 1 arrives as 2147483648
    // and comes back as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

} // namespace

CAccessID& CAccessID::operator=(const CAccessID& other) {
    // Only the temporary copy is built before the swap, so assigning an object to itself leaves
    // its id unchanged.
    CAccessID copy(other);
    swap(copy);
    return *this;
}

CAccessID& CAccessID::operator=(int32_t id) {
    _id = id;
    return *this;
}

CAccessID& CAccessID::operator+=(const CAccessID& other) {
    // The left operand is widened before the addition; a plain 32-bit sum would overflow before
    // wrapped could reduce it.
    _id = wrapped(int64_t{_id} + other._id);
    return *this;
}

CAccessID& CAccessID::operator-=(const CAccessID& other) {
    _id = wrapped(int64_t{_id} - other._id);
    return *this;
}

CAccessID CAccessID::operator+(const CAccessID& other) const {
    return CAccessID(wrapped(int64_t{_id} + other._id));
}

CAccessID CAccessID::operator-(const CAccessID& other) const {
    return CAccessID(wrapped(int64_t{_id} - other._id));
}

CAccessID& CAccessID::operator++() {
    _id = wrapped(int64_t{_id} + 1);
    return *this;
}

CAccessID CAccessID::operator++(int) {
    CAccessID old(*this);
    _id = wrapped(int64_t{_id} + 1);
    return old;
}

CAccessID& CAccessID::operator--() {
    // Stepping below the smallest id wraps to the largest: -2147483648 - 1 gives 2147483647.
    _id = wrapped(int64_t{_id} - 1);
    return *this;
}

CAccessID CAccessID::operator--(int) {
    CAccessID old(*this);
    _id = wrapped(int64_t{_id} - 1);
    return old;
}

void CAccessID::swap(CAccessID& other) {
    std::swap(_id, other._id);
}

void CAccessID::fromString(const std::string& text) {
    // The assignment comes after the check, so the old id survives if checkedId throws.
    _id = checkedId(text, "CAccessID::fromString");
}

std::string CAccessID::toString() const {
    return CNumberConversion::longToString(_id);
}

const std::string& CAccessID::administratorName() {
    // Built once on the first call, so the returned reference stays valid between calls.
    static const std::string name = "Admin";
    return name;
}

} // namespace qel
