// class_b/dhcp/dhcp_database/CDHCPRecordText.h
#pragma once
#include "class_a/security/CDomainID.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/CTimeT.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

#include <string>

/// The text-form keys that every secured DHCP configuration record shares: "oid",
/// "mod_time" (a UTC date text; junk is refused), the domain keys and the line-break check
/// of the written values. Domain lists need the domain records: until then the domain keys
/// are refused and left out of the text, and a record set from text is a member of the
/// user-role domain 1.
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
    /// Refuses the domain keys; adds the user-role domain 1 to a record that is no
    /// prototype's instance.
    template <class R>
    static void readDomains(R& record, const qel::CStringMap& map, const char* method,
                            const std::string& message) {
        for (const char* key : {"domains", "domains+", "domains-"})
            if (map.exists(key))
                fail(method, message,
                     std::string("Key '") + key +
                         "' needs the domain records, which are not kept yet.");
        if (!record.isPrototypeInstance())
            record.securedObject().securedMemberships().addMembershipIfAbsent(
                qel::CDomainID(1, qel::CDomainID::UserRole), qel::CDomainID::UserRole);
    }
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
    /// "oid" and "mod_time" into the map.
    template <class R> static void writeCommon(const R& record, qel::CStringMap& map) {
        map.setLong("oid", record.oid());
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
    /// "true"/"True"/"TRUE" or "false"/"False"/"FALSE"; anything else is refused.
    static bool parseBool(const std::string& text, bool& out);
    /// Throws the record's set-from-text error.
    [[noreturn]] static void fail(const char* method, const std::string& message,
                                  const std::string& reason);
};
