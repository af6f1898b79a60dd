// class_b/dhcp/dhcp_base/CDHCP6StatusCode.cpp
#include "class_b/dhcp/dhcp_base/CDHCP6StatusCode.h"

namespace qel {

namespace {
const char* const kNames[] = {
    "success",         "unspec_fail",           "no_addrs_avail",     "no_binding",
    "not_on_link",     "use_multicast",         "no_prefix_avail",    "lq_unknown_query_type",
    "lq_malformed_query", "lq_not_configured",  "lq_not_allowed",
};
constexpr int32_t kCount = sizeof(kNames) / sizeof(kNames[0]);
} // namespace

std::string CDHCP6StatusCode::text() const {
    if (_value >= 0 && _value < kCount) return kNames[_value];
    return std::to_string(_value);
}

} // namespace qel
