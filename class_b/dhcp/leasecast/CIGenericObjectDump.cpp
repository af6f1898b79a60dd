// class_b/dhcp/leasecast/CIGenericObjectDump.cpp
#include "class_b/dhcp/leasecast/CIGenericObjectDump.h"

#include "class_a/extended/CQuerySpec.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CStringMap.h"

#include <algorithm>
#include <string_view>
#include <vector>

using qel::CException;
using qel::CMessage;

namespace {

void appendLine(std::string& out, const std::string& recordClass, std::string_view key,
                std::string_view value) {
    if (key.find_first_of("\r\n=") != std::string_view::npos ||
        value.find_first_of("\r\n") != std::string_view::npos)
        QEL_THROW_STATIC(CException, "CIGenericObjectDump::record",
                         CMessage("Cannot dump an object of class '%1'.") << recordClass,
                         CMessage("A key or value holds a line break."));
    out += key;
    out += '=';
    out += value;
    out += '\n';
}

} // namespace

CIGenericObjectDump::CIGenericObjectDump(qel::CPrstDBSession* session, std::string recordClass,
                                         int32_t serverIndex)
    : _session(session), _recordClass(std::move(recordClass)), _serverIndex(serverIndex) {}

CIGenericObjectDump::~CIGenericObjectDump() = default;

std::string CIGenericObjectDump::record(const std::string& recordClass,
                                        const qel::CQuerySpec& query, const std::string& text,
                                        int32_t serverIndex, const std::string& time) {
    std::string out;
    out.reserve(text.size() + recordClass.size() + 160);
    out += "sync_";
    out += recordClass;
    out += "\nquery=";
    out += std::to_string(static_cast<unsigned>(query.kind()));
    out += "\n_overwrite=true\n_event_operation=modify\n";
    appendLine(out, recordClass, "_event_time", time);
    out += "_event_server=";
    out += std::to_string(serverIndex);
    out += '\n';
    const uint64_t keys = std::min(query.names().count(), query.values().count());
    for (uint64_t i = 0; i < keys; ++i)
        appendLine(out, recordClass, "q." + query.names().arg(i), query.values().arg(i));
    // A stored value holding a line break would read as further pairs: one line per pair, and
    // none that could pass for a record's own keys. The pairs are those a string map reads
    // from the text, in its key order (equal keys in text order).
    bool refused = false;
    std::vector<std::string_view> seen;
    std::vector<std::pair<std::string_view, std::string_view>> pairs;
    const std::string_view all(text);
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        const std::string_view line = all.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        std::string_view key;
        std::string_view value;
        bool equals = false;
        if (line.find('\r') != std::string_view::npos ||
            !qel::CStringMap::readPair(line, 0, key, value, equals) || !equals) {
            refused = true;
            break;
        }
        // Checked as it is written: blanks around a key do not hide a record's own keys.
        if (key.empty() || key[0] == '_' || key == "query" || key.rfind("query.", 0) == 0 ||
            key.rfind("q.", 0) == 0) {
            refused = true;
            break;
        }
        seen.push_back(line.substr(0, line.find('=')));
        pairs.emplace_back(key, value);
    }
    std::sort(seen.begin(), seen.end());
    if (refused || std::adjacent_find(seen.begin(), seen.end()) != seen.end())
        QEL_THROW_STATIC(CException, "CIGenericObjectDump::record",
                         CMessage("Cannot dump an object of class '%1'.") << recordClass,
                         CMessage("A key or value holds a line break."));
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // A role's domain id is this server's own, as in change records.
    const bool role = recordClass == "user_role";
    for (const auto& [key, value] : pairs)
        if (key != "oid" && !(role && key == "domain_oid"))
            appendLine(out, recordClass, key, value);
    // The record's end and the empty record the reader skips; the log adds the last line feed.
    out += '\n';
    return out;
}
