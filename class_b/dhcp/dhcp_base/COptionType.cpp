// class_b/dhcp/dhcp_base/COptionType.cpp
#include "class_b/dhcp/dhcp_base/COptionType.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/qel_text.h"

namespace qel {

namespace {

// Indexed by type number, so the order must follow COptionType::Code: entry 7 is "ipaddress", as
// IPADDRESS is 7. A new name at the end also needs the upper bound in typeName raised.
const char* const kNames[] = {"8bit",        "16bit",         "24bit",      "32bit",
                              "64bit",       "128bit",        "string",     "ipaddress",
                              "boolean",     "time",          "byte_sequence", "subencoded",
                              "topencoded",  "dnsname",       "expression", "control",
                              "fixed_offset", "snmp_oid",     "ip_endpoint"};

// Several names may lead to one type, so reading and writing a name need not give the same text
// back: "mac" sets 10, which is written as "byte_sequence".
struct Alias {
    const char* name;
    int32_t type;
};
// The order in which names are tried.
const Alias kAccepted[] = {
    {"8bit", 0},          {"16bit", 1},          {"24bit", 2},       {"32bit", 3},
    {"64bit", 4},         {"128bit", 5},         {"string", 6},      {"dnsname", 13},
    {"time", 9},          {"boolean", 8},        {"bool", 8},        {"ipaddress", 7},
    {"ipaddr", 7},        {"ip_endpoint", 18},   {"subencoded", 11}, {"subenc", 11},
    {"topencoded", 12},   {"topenc", 12},        {"byte_sequence", 10}, {"byte_seq", 10},
    {"bytes", 10},        {"mac", 10},           {"hardware_address", 10}, {"hexstore", 10},
    {"control", 15},      {"fixed_offset", 16},  {"snmp_oid", 17},   {"expression", 14},
};

} // namespace

COptionType::~COptionType() = default;

void COptionType::string(const std::string& text) {
    for (const auto& alias : kAccepted)
        if (qel_text::equalsNoCase(text, alias.name)) {
            _type = alias.type;
            return;
        }
    // Set before the throw, so a caller that catches the exception finds UNKNOWN and not the type
    // held earlier.
    _type = UNKNOWN;
    QEL_THROW(qel::CException, "COptionType::string",
              qel::CMessage("Cannot serialize option type."),
              qel::CMessage("Unknown option type '%1'.") << text);
}

std::string COptionType::string() const { return typeName(_type); }

std::string COptionType::typeName(int32_t type) {
    // The constructor and type() let any number in, so this check keeps the index inside the
    // table. UNKNOWN (19) lies just past its end. The "unknown" returned here is not an accepted
    // name, and passing it back to string() throws.
    if (type < 0 || type > 18)
        return "unknown";
    return kNames[type];
}

} // namespace qel
