// class_b/dhcp/dhcp_base/CFAckedType.cpp
#include "class_b/dhcp/dhcp_base/CFAckedType.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/qel_text.h"

#include <iterator>

namespace qel {

namespace {
const char* const kNames[] = {
    "ACKED", "UNACKED", "UNACKED_AND_COMPACTED", "NAKED", "ALL", "UNDEFINED",
};
} // namespace

CFAckedType::~CFAckedType() = default;

std::string CFAckedType::toString(int32_t value) const {
    const auto count = static_cast<int32_t>(std::size(kNames));
    return kNames[value >= 0 && value < count ? value : count - 1];
}

int32_t CFAckedType::fromString(const std::string& text) const {
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (qel_text::equalsNoCase(text, kNames[i]))
            return static_cast<int32_t>(i);
    QEL_THROW(qel::CException, "CFAckedType::fromString",
              qel::CMessage("Unable to find translation for callback type '%1'") << text,
              qel::CMessage("Type is not defined."));
}

} // namespace qel
