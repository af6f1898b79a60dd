// class_b/dhcp/dhcp_base/CFBindingStateType.cpp
#include "class_b/dhcp/dhcp_base/CFBindingStateType.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/qel_text.h"

#include <iterator>

namespace qel {

namespace {
const char* const kNames[] = {
    "ACTIVE",
    "RELEASED",
    "EXPIRED",
    "ABANDONED",
    "FREE",
    "BACKUP",
    "RESET",
    "EXTERNALLY_DELETED",
    "EXTERNALLY_MODIFIED",
    "ANY_STATE",
    "FINAL",
    "UNDEFINED",
};
} // namespace

CFBindingStateType::~CFBindingStateType() = default;

std::string CFBindingStateType::toString(int32_t value) const {
    const auto count = static_cast<int32_t>(std::size(kNames));
    return kNames[value >= 0 && value < count ? value : count - 1];
}

int32_t CFBindingStateType::fromString(const std::string& text) const {
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (qel_text::equalsNoCase(text, kNames[i]))
            return static_cast<int32_t>(i);
    QEL_THROW(qel::CException, "CFBindingStateType::fromString",
              qel::CMessage("Unable to find translation for binding state '%1'.") << text,
              qel::CMessage("State is not defined."));
}

} // namespace qel
