// class_b/dhcp/dhcp_base/CFCallbackType.cpp
#include "class_b/dhcp/dhcp_base/CFCallbackType.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/qel_text.h"

#include <iterator>

namespace qel {

namespace {
const char* const kNames[] = {
    "RECLAIM_BINDINGS",
    "CREATE_BINDING",
    "CREATE_OR_RENEW_BINDING",
    "CREATE_UNDERLYING",
    "UPDATE_BINDING",
    "RECOVER_BINDING",
    "RECOVER_ORPHANED_BINDING",
    "YIELD_ADDRESS",
    "UPDATE_FBINDING_ONLY",
    "DELETE_FBINDING_ONLY",
    "ACCEPT_ONLY",
    "COMPUTE_LEASE",
    "SET_BINDING_UNACKED",
    "SET_BINDING_ACKED",
    "SET_RECLAIMER_PENDING",
    "CLEAR_RECLAIMER_PENDING",
    "CONFIRM_RECLAIMER_PENDING",
    "DELETE_RECLAIMER_PENDING",
    "SET_AS_RECLAIMED",
    "SET_PEER_OID",
    "NO_ACK_BINDING_REQUEST",
    "SEND_ACK_TO_RECLAIMER",
    "COMPUTE_ORPHANED",
    "UPDATE_CURRENT_ORPHANED",
    "DELETE_BINDINGS",
    "ANY_FUNC",
    "UNDEFINED",
};
} // namespace

CFCallbackType::~CFCallbackType() = default;

std::string CFCallbackType::toString(int32_t value) const {
    const auto count = static_cast<int32_t>(std::size(kNames));
    return kNames[value >= 0 && value < count ? value : count - 1];
}

int32_t CFCallbackType::fromString(const std::string& text) const {
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (qel_text::equalsNoCase(text, kNames[i]))
            return static_cast<int32_t>(i);
    QEL_THROW(qel::CException, "CFCallbackType::fromString",
              qel::CMessage("Unable to find translation for callback type '%1'") << text,
              qel::CMessage("Type is not defined."));
}

} // namespace qel
