// class_b/dhcp/dhcp_database/CLeaseRecordText.h
#pragma once
#include "class_a/security/CDomainID.h"
#include "class_a/standard/CStringMap.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qel {

class CAccessToken;
class CPrstContext;

class CPrstDHCPContext;

/// What the DHCP records' text forms and selections share: option lines or JSON, device
/// account names, line-break checks, domain filters and per-family statement names.
class CLeaseRecordText {
public:
    /// Whether the context writes option stores as JSON under "options".
    static bool jsonOptions(const CPrstDHCPContext* context);
    /// Empties the store, then reads "options" (JSON) or the "option " and "-option " lines.
    static void readOptions(const CPrstDHCPContext* context, const qel::CStringMap& map,
                            COptionPtr store);
    /// Adds "options" in the JSON form and returns ""; otherwise the store's lines.
    static std::string writeOptions(const CPrstDHCPContext* context, qel::CStringMap& map,
                                    const COptionPtr& store);
    /// The OID of the family's device account of the name; "0" (none) is not looked up.
    static int32_t accountOID(CPrstDHCPContext* context, const std::string& name);
    /// The account's name, its OID when none has it, "0" for none.
    static std::string accountName(CPrstDHCPContext* context, int32_t oid);
    /// Refuses a value with a line break, which would read back as keys of its own.
    static void checkLineBreaks(const qel::CStringMap& map, const char* method,
                                const char* message);
    /// The same for pairs in the order they are written.
    static void checkLineBreaks(const std::vector<std::pair<std::string, std::string>>& pairs,
                                const char* method, const char* message);
    /// The domain arguments of the token's domains for the table; a token of more than
    /// kMaxFilterDomains domains is refused (CPrstException<2>).
    static constexpr uint32_t kMaxFilterDomains = 999;
    static void domainFilter(const qel::CAccessToken& token, const std::string& table,
                             qel::CStringMap& args);
    /// The same for a set of domain ids; `tooMany` is the reason for more than
    /// kMaxFilterDomains ("%1" the count, "%2" the limit).
    static void domainArgs(const std::set<int32_t>& domains, const std::string& table,
                           qel::CStringMap& args, const char* tooMany);
    /// The statement of the context's family, or "Unknown protocol family.".
    static const std::string& familyStatement(const CPrstDHCPContext* context, const char* method,
                                              const char* message, const std::string& four,
                                              const std::string& six);
};

} // namespace qel
