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

void appendLine(std::string& out, const std::string& recordClass, const std::string& key,
                const std::string& value) {
    if (key.find_first_of("\r\n=") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos)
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
    qel::CStringMap object(false);
    object.assign(text);
    // A stored value holding a line break would read as further pairs: one line per pair, and
    // none that could pass for a record's own keys.
    size_t lines = 0;
    std::vector<std::string_view> seen;
    const std::string_view all(text);
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        const std::string_view line = all.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        ++lines;
        const size_t eq = line.find('=');
        const std::string_view key = line.substr(0, eq);
        if (eq == std::string_view::npos || line.find('\r') != std::string_view::npos ||
            key.empty() || key[0] == '_' || key == "query" || key.rfind("query.", 0) == 0 ||
            key.rfind("q.", 0) == 0) {
            lines = std::string::npos;
            break;
        }
        seen.push_back(key);
    }
    std::sort(seen.begin(), seen.end());
    if (std::adjacent_find(seen.begin(), seen.end()) != seen.end())
        lines = std::string::npos;
    if (lines != object.size())
        QEL_THROW_STATIC(CException, "CIGenericObjectDump::record",
                         CMessage("Cannot dump an object of class '%1'.") << recordClass,
                         CMessage("A key or value holds a line break."));
    object.erase("oid");
    // A role's domain id is this server's own, as in change records.
    if (recordClass == "user_role")
        object.erase("domain_oid");
    for (const auto& [key, value] : object)
        appendLine(out, recordClass, key, value);
    // The record's end and the empty record the reader skips; the log adds the last line feed.
    out += '\n';
    return out;
}
