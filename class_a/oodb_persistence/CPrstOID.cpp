// class_a/oodb_persistence/CPrstOID.cpp
#include "class_a/oodb_persistence/CPrstOID.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstUserBase.h"

#include <string>

namespace qel {

int32_t CPrstOID::make(int64_t key) {
    // Keys are at most 64 bits wide; stop before the sum or product can overflow.
    constexpr int64_t keyLimit = lastValid / step - offset;
    if (key > keyLimit || key < INT32_MIN / step - offset)
        QEL_THROW_STATIC(CPrstException<11>, "CPrstOID::make",
                  CMessage("Cannot make an object id from key %1.") << std::to_string(key),
                  CMessage("The object id is outside the 32-bit range."));
    return static_cast<int32_t>((key + offset) * step);
}

int64_t CPrstOID::sequenceOf(int64_t oid) { return (oid >> 4) - offset; }

int32_t CPrstOID::checked(int64_t oid) {
    const char* reason = nullptr;
    if (oid > lastValid)
        reason = "The object id is outside the 32-bit range.";
    else if (oid < firstValid)
        reason = "The object id is below the first valid id 1616.";
    else if (oid % step != 0)
        reason = "The object id is not a multiple of 16.";
    if (reason != nullptr)
        QEL_THROW_STATIC(CPrstException<11>, "CPrstOID::checked",
                  CMessage("Cannot accept object id %1.") << std::to_string(oid),
                  CMessage(reason));
    return static_cast<int32_t>(oid);
}

int32_t CPrstOID::advanceSequence(CPrstUserBase& object, int64_t oid) {
    const int32_t valid = checked(oid);
    const int64_t key = sequenceOf(valid);
    if (object._nextSequenceNumber() <= key)
        object._setSequenceNumber(key);
    return valid;
}

} // namespace qel
