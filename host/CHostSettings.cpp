// host/CHostSettings.cpp
#include "host/CHostSettings.h"

#include "class_a/extended/CConfig.h"
#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CControllerReport.h"
#include "class_a/extended/CDatabaseSettings.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/prst_generic/CPrstLastChanges.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CQuotedText.h"
#include "class_a/standard/qel_text.h"

#include <sys/stat.h>

#include <cstdint>
#include <optional>

namespace qel::host {

// Passes the bounds on to the configuration's own reader and changes only the module named in a
// failure. Both limits are part of the call, so a caller that narrows the result, as port does,
// relies on them.
uint32_t CHostSettings::number(CMasterController& controller, const std::string& key,
                               uint32_t defaultValue, uint32_t least, uint32_t most) {
    try {
        return controller.config()->number(key, defaultValue, least, most);
    } catch (CException& e) {
        // The host's own settings: its log names the host as the module that refused them.
        e.setModule(QEL_MODULE);
        // A bare throw passes on the caught object itself, so the module set through the reference
        // goes with it and a derived exception keeps its type.
        throw;
    }
}

uint16_t CHostSettings::port(CMasterController& controller, const std::string& key,
                             uint16_t defaultValue) {
    // The upper bound 65535 is what keeps the cast from cutting off bits; 0 is let through as a
    // port.
    return static_cast<uint16_t>(number(controller, key, defaultValue, 0, 65535));
}

namespace {

// Selects the check that refusal makes of a value. A new kind needs its own case there: the switch
// has no default, and a kind without a case would accept every value.
enum class Kind {
    number,
    boolean,
    address,
    endpoints,
    hexOctets,
    storedPassword,
    logLevels,
    encryption,
    fileName,
    sources,
    options,
    pageSize,
    locales,
    folder,
};

// One row of the table: a key and the form its value must have. The rows are filled by position,
// so the order of the fields matters.
struct Setting {
    const char* key; // "ipvN.dhcpvN." stands for both families' prefixes
    Kind kind;
    // For a number the inclusive lower bound; the check of hexOctets does not read it.
    uint32_t least = 0;
    // For a number the inclusive upper bound. For hexOctets the exact count of octets, where 0
    // accepts any count from one up.
    uint32_t most = 0;
    // Lets problems pass over a key that is present with an empty value. Without it the empty text
    // goes through the check of its kind like any other value.
    bool emptyIsDefault = false;
};

constexpr uint32_t kMostSeconds = 3600;
constexpr uint32_t kMostInt32 = INT32_MAX;
// An exact count, not a limit: the text must then be 32 * 3 - 1 = 95 characters long.
constexpr uint32_t kHbaOctets = 32;

// Every setting with a form to check, as docs/configuration.md lists them; the others are
// names, files and folders, or are not read.
const Setting kSettings[] = {
    {"system.index", Kind::number, 0, kMostInt32},
    {"system.db.soft_vs_hard_commit_ratio", Kind::number, 1, kMostInt32},
    {"system.db.schema.version", Kind::number, 1, kMostInt32},
    {"system.db.password", Kind::storedPassword, 0, 0, true},
    {CConfigNames::keySystemDbPageSize(), Kind::pageSize, 0, 0, true},
    {CConfigNames::keySystemDbCacheBuffers(), Kind::number, CDatabaseSettings::kLeastCacheBuffers,
     CDatabaseSettings::kMostCacheBuffers, true},
    {"system.log.levels", Kind::logLevels},
    {"system.msg.locale", Kind::locales, 0, 0, true},
    {"system.priv.chroot_path", Kind::folder, 0, 0, true},
    // Seconds between two samples of the counters.
    {"stats.sample_rate", Kind::number, 1, 86400},
    {"system.core_dumps", Kind::boolean},
    {"system.shared_key", Kind::hexOctets, 0, 0, true},
    {"rconsole.port", Kind::number, 0, 65535},
    {"rconsole.listen_on", Kind::endpoints},
    {"rconsole.encryption", Kind::encryption},
    {"rconsole.password", Kind::storedPassword, 0, 0, true},
    {"rconsole.private_key_file", Kind::fileName},
    {"rconsole.max_sessions", Kind::number, 1, 1024},
    {"rconsole.login_time_out", Kind::number, 1, kMostSeconds},
    {"rconsole.idle_time_out", Kind::number, 1, 86400},
    {"rconsole.transaction.timeout", Kind::number, 1, 86400},
    {"rconsole.replication.max_records", Kind::number, 1, UINT32_MAX},
    {"rconsole.replication.max_bytes", Kind::number, 1, UINT32_MAX},
    {"sync.interval", Kind::number, 1, kMostSeconds},
    {"sync.resync.max_records", Kind::number, 1, UINT32_MAX},
    {"sync.resync.max_bytes", Kind::number, 1, UINT32_MAX},
    {"sync.tombstone.days", Kind::number, 1, CPrstLastChanges::mostDays},
    {"ipvN.dhcpvN.listen.address", Kind::address},
    {"ipvN.dhcpvN.listen.port", Kind::number, 0, 65535},
    {"ipvN.dhcpvN.heartbeat.interval", Kind::number, 1, kMostSeconds},
    {"ipvN.dhcpvN.heartbeat.max_timeout", Kind::number, 0, kMostSeconds},
    {"ipvN.dhcpvN.lbalancer.local.hba", Kind::hexOctets, kHbaOctets, kHbaOctets},
    {"ipvN.dhcpvN.lbalancer.pair.hba", Kind::hexOctets, kHbaOctets, kHbaOctets},
    // Compared with a packet's 16-bit seconds field; 0 for never.
    {"ipvN.dhcpvN.lbalancer.local.ds", Kind::number, 0, UINT16_MAX},
    {"ipvN.dhcpvN.lq.sources.allowed", Kind::sources, 0, 0, true},
    {"ipvN.dhcpvN.lq.options.allowed", Kind::options, 0, 0, true},
    {"ipvN.dhcpvN.sync.db.shared_connections", Kind::boolean},
    {"ipv6.dhcpv6.server.duid", Kind::hexOctets, 0, 0, true},
};

// Digits only, so the sign and the leading blanks that std::stoull would take are refused. The
// limit of ten characters comes before the conversion: 9999999999 still fits 64 bits, so
// std::stoull cannot throw here. Leading zeros count towards the ten.
bool isDecimal(const std::string& text, uint32_t most) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return std::stoull(text) <= most;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Octets "xx-xx-…", each two hex digits; their count, or nothing when the text is none.
std::optional<uint32_t> hexOctets(const std::string& text) {
    // n octets take 3n - 1 characters: two digits each and a dash between neighbours. The empty
    // text has remainder 0 and is refused here, so a returned count is at least 1.
    if (text.size() % 3 != 2)
        return std::nullopt;
    // Positions 2, 5, 8 and so on must hold the dash, all others a digit. "0a-1b" has 5
    // characters, its dash at position 2, and gives (5 + 1) / 3 = 2 octets.
    for (size_t i = 0; i < text.size(); ++i) {
        const bool separator = i % 3 == 2;
        if (separator ? text[i] != '-' : !isHexDigit(text[i]))
            return std::nullopt;
    }
    return static_cast<uint32_t>((text.size() + 1) / 3);
}

// The text is tested before an address is built from it, so the constructor gets only text that
// isValidText accepts.
bool isAddressOf(const std::string& text, int32_t family) {
    return CIPAddress::isValidText(text) && CIPAddress(text).family() == family;
}

bool isAddress(const std::string& text) {
    return CIPAddress::isValidText(text);
}

// "address", "address:port", "[IPv6 address]:port" or a bare IPv6 address; names are no
// endpoints, so that nothing is looked up.
bool isEndpoint(const std::string& text) {
    // Brackets are for IPv6 only. In "[::1]:67" the closing one is at 4, the address is "::1" and
    // the rest ":67"; the rest may be missing, but a colon without a port is refused, as isDecimal
    // takes no empty text.
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos || !isAddressOf(text.substr(1, close - 1), 6))
            return false;
        const std::string rest = text.substr(close + 1);
        return rest.empty() || (rest[0] == ':' && isDecimal(rest.substr(1), 65535));
    }
    // The whole text is tried before any colon is taken for a port separator; otherwise a bare
    // IPv6 address such as "fe80::1" would be cut at its last colon.
    if (isAddress(text))
        return true;
    const size_t colon = text.rfind(':');
    return colon != std::string::npos && isAddressOf(text.substr(0, colon), 4) &&
           isDecimal(text.substr(colon + 1), 65535);
}

// Every part between slashes must be a decimal number: "43/1" is checked as "43" and "1". A single
// number is a path of one part.
bool isTagPath(const std::string& text) {
    std::vector<std::string> tags;
    qel_text::split(text, tags, '/');
    for (const std::string& tag : tags)
        if (!isDecimal(tag, UINT32_MAX))
            return false;
    return !tags.empty();
}

// A list of at least one item, each of which passes the check.
template <typename Check>
bool everyItem(const std::string& text, Check check) {
    const std::vector<std::string> list = qel_text::listItems(text);
    for (const std::string& item : list)
        if (!check(item))
            return false;
    // Without this a text that yields no items would pass, since the loop would have found nothing
    // to refuse.
    return !list.empty();
}

// Each item of the comma list, blanks trimmed, none empty (no comma too many).
template <typename Check>
bool everyItemStrict(const std::string& text, Check check) {
    // Split by hand so that empty pieces survive to be refused: "a,,b" gives "a", "" and "b", and
    // "a," gives "a" and "". An empty text gives one empty piece and fails as well.
    std::vector<std::string> items;
    for (size_t at = 0;;) {
        const size_t comma = text.find(',', at);
        items.push_back(text.substr(at, comma == std::string::npos ? comma : comma - at));
        if (comma == std::string::npos)
            break;
        // After a trailing comma this equals the text's length, which substr still accepts and
        // answers with an empty piece.
        at = comma + 1;
    }
    // Trimming comes before the test for emptiness, so an item of blanks only counts as empty, and
    // the check sees the item without its outer blanks.
    for (std::string& item : items) {
        qel_text::trimLeftAny(item, " \t");
        qel_text::trimRightAny(item, " \t");
        if (item.empty() || !check(item))
            return false;
    }
    return !items.empty();
}

constexpr size_t kMostLocaleBytes = 64;
// Together with the bytes per name this limits the whole text to 16 * (64 + 1) = 1040 bytes, the
// extra byte leaving room for a comma; refusal tests that length before the list is split.
constexpr size_t kMostLocales = 16;

// "en_US", "de_DE.UTF-8@euro": a locale name, never a path.
bool isLocaleName(const std::string& text) {
    return !text.empty() && text.size() <= kMostLocaleBytes &&
           text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                  "0123456789_.@-") == std::string::npos;
}

// The names are compared exactly, case included: "error" passes and "Error" does not. One unknown
// name refuses the whole list.
bool isLevelList(const std::string& text) {
    return everyItem(text, [](const std::string& item) {
        for (const char* name : {"error", "warning", "info", "audit", "debug", "verbose", "all", "*"})
            if (item == name)
                return true;
        return false;
    });
}

// What the value must be, or nothing when it is good.
std::optional<CMessage> refusal(const Setting& setting, int32_t family, const std::string& value) {
    // The value goes into messages that are reported or thrown, so one whose key counts as secret
    // is replaced by the mask. The key tested is the table's, with "ipvN.dhcpvN." not yet replaced
    // by a family.
    const std::string shown = CQuotedText::isSecretKey(setting.key)
                                  ? "'" + CQuotedText::mask() + "'"
                                  : CQuotedText::quoted(value);
    switch (setting.kind) {
    case Kind::number:
        // isDecimal must come first: it has already ruled out any text on which std::stoull would
        // throw. For "rconsole.max_sessions", "1025" fails there and "0" fails at the lower bound.
        if (isDecimal(value, setting.most) && std::stoull(value) >= setting.least)
            return std::nullopt;
        return CMessage("Value %1 is not a number from %2 to %3.")
               << shown << setting.least << setting.most;
    case Kind::pageSize:
        if (CDatabaseSettings::isPageSize(value))
            return std::nullopt;
        return CMessage("Value %1 is not 8192 or 16384.") << shown;
    case Kind::boolean:
        // Only the two words count, in any case; "1" or "yes" is refused.
        if (qel_text::equalNoCase(value, "true") || qel_text::equalNoCase(value, "false"))
            return std::nullopt;
        return CMessage("Value %1 is neither 'true' nor 'false'.") << shown;
    case Kind::address:
        // The family comes from the key being checked, so an IPv6 address under an IPv4 key is
        // refused although it is a valid address.
        if (isAddressOf(value, family))
            return std::nullopt;
        return CMessage("Value %1 is not an IPv%2 address.") << shown << family;
    case Kind::endpoints:
        if (everyItem(value, isEndpoint))
            return std::nullopt;
        return CMessage("Value %1 is not a comma list of addresses and endpoints (address:port, "
                        "[IPv6 address]:port); names are not looked up.")
               << shown;
    case Kind::hexOctets: {
        const std::optional<uint32_t> count = hexOctets(value);
        // A row without a count accepts any number of well-formed octets, as "system.shared_key"
        // does.
        if (setting.most == 0 && count)
            return std::nullopt;
        if (setting.most == 0)
            return CMessage("Value %1 is not hex octets 'xx-xx-...'.") << shown;
        // An empty optional equals no number, so malformed text and a wrong count both end in the
        // message below.
        if (count == setting.most)
            return std::nullopt;
        return CMessage("Value %1 is not %2 hex octets 'xx-xx-...'.") << shown << setting.most;
    }
    case Kind::storedPassword:
        // Blowfish works on blocks of 8 bytes, so encrypted text is a multiple of 8 octets; the
        // shortest that passes has 23 characters. Nothing is decrypted here: a value made under
        // another key has the right form too.
        if (const std::optional<uint32_t> count = hexOctets(value); count && *count % 8 == 0)
            return std::nullopt;
        return CMessage("Value %1 is not the stored form that 'qelhost --password' prints.")
               << shown;
    case Kind::logLevels:
        if (isLevelList(value))
            return std::nullopt;
        return CMessage("Value %1 is not a comma list of error, warning, info, audit, debug, "
                        "verbose and all.")
               << shown;
    case Kind::encryption:
        if (qel_text::equalNoCase(value, "blowfish") || qel_text::equalNoCase(value, "clear"))
            return std::nullopt;
        return CMessage("Value %1 is neither 'clear' nor 'blowfish' (the default).") << shown;
    case Kind::fileName:
        // A slash would make it a path; the folder is a setting of its own,
        // "rconsole.private_key_path" being read apart from it where the key is loaded.
        if (!value.empty() && value.find('/') == std::string::npos)
            return std::nullopt;
        return CMessage("Value %1 is not a file name.") << shown;
    case Kind::locales:
        // The length is tested first, so an overlong text is refused without being split into
        // items.
        if (value.size() <= kMostLocales * (kMostLocaleBytes + 1) &&
            everyItemStrict(value, isLocaleName))
            return std::nullopt;
        return CMessage("Value %1 is not a comma list of at most %2 locale names (language_"
                        "territory, as en_US) of at most %3 bytes each.")
               << shown << static_cast<uint32_t>(kMostLocales)
               << static_cast<uint32_t>(kMostLocaleBytes);
    case Kind::folder: {
        struct stat status {};
        // The tests for an absolute path come first, so a relative one is never looked up against
        // the working folder. stat follows links, so a link to a folder passes. The answer depends
        // on the file system at the moment of the check.
        if (!value.empty() && value[0] == '/' && ::stat(value.c_str(), &status) == 0 &&
            S_ISDIR(status.st_mode))
            return std::nullopt;
        return CMessage("Value %1 is not the absolute path of a folder that exists.") << shown;
    }
    case Kind::sources:
        if (everyItemStrict(value, isAddress))
            return std::nullopt;
        return CMessage("Value %1 is not a comma list of addresses.") << shown;
    case Kind::options:
        if (everyItem(value, isTagPath))
            return std::nullopt;
        return CMessage("Value %1 is not a comma list of option numbers and tag paths (43/1).")
               << shown;
    }
    // Reached by no kind that has a case above, since each of them returns.
    return std::nullopt;
}

// Throws and catches at once, so that the exception is made by the same macro as others but comes
// back as a value: problems can collect it and logLevels can throw it.
CException refused(const std::string& key, const CMessage& reason) {
    try {
        // A file-local helper: the text names the operation it serves.
        QEL_THROW_STATIC(CException, "CHostSettings::check", CMessage("Cannot read setting '%1'.") << key,
                  reason);
    } catch (CException& e) {
        return e;
    }
}

} // namespace

// Runs the same check as problems does, so a caller that needs the mask before or without the full
// check still gets the refusal naming the key. severityMask then sees only a list that isLevelList
// has accepted.
uint32_t CHostSettings::logLevels(CMasterController& controller, uint32_t defaultMask) {
    const std::string key = "system.log.levels";
    if (!controller.config()->exists(key))
        return defaultMask;
    const std::string value = controller.config()->get(key);
    // The temporary row borrows the key's characters, which outlive it. The family is 0 because
    // this kind does not look at it.
    if (const std::optional<CMessage> reason = refusal(Setting{key.c_str(), Kind::logLevels}, 0, value))
        throw refused(key, *reason);
    return CException::severityMask(value);
}

namespace {

// Calls visit(setting, key, family) for each key of the table, both families' of a per-family
// one.
template <typename Visit>
void eachKey(Visit visit) {
    // Serves both as the prefix to look for and, by its length, as the place where the rest of the
    // key begins.
    const std::string perFamily = "ipvN.dhcpvN.";
    for (const Setting& setting : kSettings) {
        const std::string key = setting.key;
        if (key.rfind(perFamily, 0) != 0) {
            // A key outside the per-family rows is visited once, with 6 when it begins with
            // "ipv6." and 4 otherwise. Among the checks only Kind::address compares the family.
            visit(setting, key, key.rfind("ipv6.", 0) == 0 ? 6 : 4);
            continue;
        }
        // "ipvN.dhcpvN.listen.port" is visited as "ipv4.dhcpv4.listen.port" and then as
        // "ipv6.dhcpv6.listen.port". Rows keep the table's order, which is also the order of what
        // problems returns.
        for (const int32_t family : {4, 6}) {
            const std::string n = std::to_string(family);
            visit(setting, "ipv" + n + ".dhcpv" + n + "." + key.substr(perFamily.size()), family);
        }
    }
}

} // namespace

// Collects every refusal instead of stopping at the first, so that one run can show all bad
// settings. Throws none of them itself.
std::vector<CException> CHostSettings::problems(CMasterController& controller) {
    std::vector<CException> found;
    eachKey([&](const Setting& setting, const std::string& key, int32_t family) {
        // A key that is not set is no problem: only values that are present are judged.
        if (!controller.config()->exists(key))
            return;
        const std::string value = controller.config()->get(key);
        // Must come before the check, as most forms do not accept the empty text.
        if (value.empty() && setting.emptyIsDefault)
            return;
        if (const std::optional<CMessage> reason = refusal(setting, family, value))
            found.push_back(refused(key, *reason));
    });
    return found;
}

// Gives the keys as they stand in a configuration, with the family filled in: the two boolean rows
// of the table yield three keys. A new boolean row is included without a change here.
std::vector<std::string> CHostSettings::booleanKeys() {
    std::vector<std::string> keys;
    eachKey([&](const Setting& setting, const std::string& key, int32_t) {
        if (setting.kind == Kind::boolean)
            keys.push_back(key);
    });
    return keys;
}

// Reports all problems but the last and throws the last, so that each is told once and the caller
// still fails. With three bad settings two are reported and the third is thrown.
void CHostSettings::check(CMasterController& controller) {
    std::vector<CException> found = problems(controller);
    if (found.empty())
        return;
    // Comparing i + 1 leaves out the last element, which the throw below carries; reporting it
    // here too would tell it twice.
    for (size_t i = 0; i + 1 < found.size(); ++i)
        CControllerReport::report(&controller, found[i]);
    throw found.back();
}

} // namespace qel::host
