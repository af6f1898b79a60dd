// class_b/dhcp/dhcp_base/CFFailoverRole.cpp
#include "class_b/dhcp/dhcp_base/CFFailoverRole.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/qel_text.h"

namespace qel {

int32_t CFFailoverRole::fromInt(const std::string& text) const {
    if (qel_text::equalsNoCase(text, "PRIMARY"))
        return 0;
    if (qel_text::equalsNoCase(text, "SECONDARY"))
        return 1;
    if (text == "UNDEFINED_ROLE")
        return 2;
    QEL_THROW(qel::CException, "CFFailoverRole::fromInt",
              qel::CMessage("Cannot locate role '%1'.") << text, qel::CMessage("No such role."));
}

std::string CFFailoverRole::toString(int32_t role) const {
    if (role == 0)
        return "PRIMARY";
    if (role == 1)
        return "SECONDARY";
    return "UNDEFINED_ROLE";
}

} // namespace qel
