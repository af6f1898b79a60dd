// class_b/dhcp/dhcp_database/CDHCPRecordText.h
#pragma once
#include "class_a/security/CDomainID.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/CTimeT.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

#include <string>

namespace qel {

/// The text-form keys that every secured DHCP record shares: "oid", "mod_time" (a UTC date
/// text; junk is refused), the domain keys (domain names or ids) and the line-break check of the
/// written values.
class CDHCPContext;

class CDHCPRecordText {
public:
    /// Sets the object id from "oid" when present.
    template <class R>
    static void readOID(R& record, const qel::CStringMap& map, const char* method,
                        const std::string& message) {
        if (!map.exists("oid"))
            return;
        int32_t oid = 0;
        if (!parseLong(map.get("oid"), oid))
            fail(method, message, "Invalid value of key 'oid'.");
        record.setOID(oid);
    }
    /// The domain keys of a secured record's text, read as the generic records read them (a
    /// domain's name, or its decimal id when no domain has that name), except that every item
    /// is resolved once, before anything changes: one that names no domain throws "Domain '%1'
    /// does not exist." with the record as it was. Then "domains" replaces the memberships;
    /// without it a record that is no prototype's instance joins All devices (when
    /// `allDevices`) and Observers; "domains+" adds, "domains-" removes.
    template <class R>
    static void readDomains(R& record, const qel::CStringMap& map, bool allDevices = false) {
        const auto keys = record._resolveDomains(map);
        const bool defaults = !keys.replace && !record.isPrototypeInstance();
        if (defaults && allDevices)
            record.securedObject().securedMemberships().addMembershipIfAbsent(
                qel::CDomainID::allDevices(), qel::CDomainID::Device);
        record._setDomains(keys, defaults);
    }
    /// The domain keys out of the map (for readers that refuse keys they do not know).
    static void eraseDomainKeys(qel::CStringMap& map);
    /// Sets the modification time from "mod_time" when present.
    template <class R>
    static void readModTime(R& record, const qel::CStringMap& map, const char* method,
                            const std::string& message) {
        if (!map.exists("mod_time"))
            return;
        qel::CTimeT time(0);
        if (!time.parseDateUTC(map.get("mod_time")))
            fail(method, message, "Invalid date in key 'mod_time'.");
        record.setModTime(time);
    }
    /// "oid", "mod_time" and "domains" (the member domains' names) into the map. A row
    /// stored without a secured-object record (its reference names no key; keys start at 1)
    /// belongs to no domain and writes no "domains".
    template <class R> static void writeCommon(const R& record, qel::CStringMap& map) {
        map.setLong("oid", record.oid());
        if (record.securedRef().pointer().get() != nullptr || record.securedRef().value() > 0)
            map.set("domains", record.securedObject().string());
        map.set("mod_time", record.modTime().dateUTC());
    }

    /// Empties the store, then fills it: from the JSON text of "options" when the context's
    /// JSON policy is "options" or "all", else from the pairs whose keys begin with exactly
    /// "option " or "-option ", written back as lines in key order.
    static void readOptions(const COptionPtr& store, const qel::CStringMap& map,
                            const CDHCPContext* context);
    /// The text of the map and the store: the store's JSON under "options" in the map, or the
    /// store's own lines after the map's text. Refuses line breaks in the map's values.
    static std::string joinWithOptions(qel::CStringMap map, const COptionPtr& store,
                                       const CDHCPContext* context, const char* method,
                                       const std::string& message);

    /// The map's text; a value with a line break is refused (the key names it).
    static std::string join(const qel::CStringMap& map, const char* method,
                            const std::string& message);
    /// Strict decimal 32-bit signed text: no blanks, "+" or leading zeros.
    static bool parseLong(const std::string& text, int32_t& out);
    /// Strict decimal 32-bit unsigned text.
    static bool parseULong(const std::string& text, uint32_t& out);
    /// Throws the record's set-from-text error.
    [[noreturn]] static void fail(const char* method, const std::string& message,
                                  const std::string& reason);
};

} // namespace qel
