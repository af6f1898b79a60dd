// class_b/dhcp/leasecast/CIGenericObjectDump.cpp
#include "class_b/dhcp/leasecast/CIGenericObjectDump.h"

#include "class_a/extended/CQuerySpec.h"
#include "class_a/oodb/CDBBaseException.h"
#include "class_a/oodb_persistence/CPrstBaseException.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstID.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/CTimeT.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"
#include "class_b/dhcp/leasecast/CSyncConstants.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

namespace qel {

namespace {

/// Runs in key order merged in turn; a text of more is sorted.
constexpr size_t kMergedRuns = 8;
/// Pairs whose room a thread keeps for the next record.
constexpr size_t kKeptPairs = 1024;

/// The one way a record's pair is written; its key and value are the caller's to check.
void writePair(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    out += '=';
    out += value;
    out += '\n';
}

[[noreturn]] void refuse(const std::string& recordClass,
                         const char* reason = "A key or value holds a line break.") {
    QEL_THROW_STATIC(CException, "CIGenericObjectDump::record",
                     CMessage("Cannot dump an object of class '%1'.") << recordClass,
                     CMessage(reason));
}

/// Whether the text holds one of the bytes: a scan for each byte, not a look-up of each
/// character in the set.
bool holdsAny(std::string_view text, std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [text](char byte) { return text.find(byte) != std::string_view::npos; });
}

/// A pair not read from a line: checked for what would read as further pairs.
void appendLine(std::string& out, const std::string& recordClass, std::string_view key,
                std::string_view value) {
    if (holdsAny(key, "\r\n=") || holdsAny(value, "\r\n"))
        refuse(recordClass);
    writePair(out, key, value);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

/// A line's pair as CStringMap::readPair reads it, and the line up to its first "=" (`at`);
/// lines without blanks at their ends or around that "=" (those a string map writes) are split
/// there without trimming.
bool readLine(std::string_view line, size_t& at, std::string_view& key, std::string_view& value) {
    at = line.find('=');
    if (at != std::string_view::npos && at > 0 && !isBlank(line.front()) &&
        !isBlank(line[at - 1]) && !isBlank(line.back()) &&
        (at + 1 == line.size() || !isBlank(line[at + 1]))) {
        key = line.substr(0, at);
        value = line.substr(at + 1);
        return true;
    }
    bool equals = false;
    return qel::CStringMap::readPair(line, 0, key, value, equals) && equals;
}

/// A pair of a text: as written up to its "=", and as read.
struct Pair {
    std::string_view written;
    std::string_view key;
    std::string_view value;
};

/// Room for the pairs of the texts of one thread, kept from record to record.
struct PairRoom {
    std::vector<Pair> pairs;
    std::vector<Pair> merged;
};

/// The object's own last change: its text's "mod_time" when that is a time, else the time
/// given.
std::string lastChange(std::string_view text, const std::string& otherwise) {
    constexpr std::string_view key = "mod_time=";
    size_t at = text.starts_with(key) ? 0 : text.find("\nmod_time=");
    if (at == std::string_view::npos)
        return otherwise;
    at += at == 0 && text.starts_with(key) ? key.size() : key.size() + 1;
    const size_t end = text.find('\n', at);
    const std::string value(text.substr(at, end == std::string_view::npos ? end : end - at));
    qel::CTimeT time(0);
    if (!time.parseDateUTC(value) || time <= 0)
        return otherwise;
    return time.dateUTC();
}

} // namespace

CIGenericObjectDump::CIGenericObjectDump(qel::CPrstDBSession* session, std::string recordClass,
                                         int32_t serverIndex)
    : _session(session), _recordClass(std::move(recordClass)), _serverIndex(serverIndex) {}

CIGenericObjectDump::~CIGenericObjectDump() = default;

std::unique_ptr<CIGenericObjectDump> CIGenericObjectDump::copyFor(qel::CPrstDBSession*) const {
    return nullptr;
}

bool CIGenericObjectDump::_fits(const std::string& record, int32_t objectId) const {
    if (CSyncConstants::framedSize(record) <= _recordCap)
        return true;
    // The peer's console could never take it: the copy goes on without it.
    CLeasecastLog::log(_controller, qel::CException::Error,
                       qel::CMessage("Object %1 of class '%2' is not copied: it is larger than "
                                     "the %3 bytes of a replicated transaction.")
                           << objectId << _recordClass << _recordCap);
    return false;
}

void CIGenericObjectDump::_leaveOut(int32_t oid) const {
    try {
        throw;
    } catch (const qel::CDBBaseException&) {
        // What the database could not do fails the copy: only the object's own text is left.
        throw;
    } catch (const qel::CPrstBaseException&) {
        throw;
    } catch (CException& e) {
        CLeasecastLog::log(_controller, CException::Error,
                           CMessage("Object %1 of class '%2' is left out of the full copy: %3")
                               << oid << _recordClass << e.text());
    }
}

bool CIGenericObjectDump::_deletedWhileRead(CException& e, const CPrstSimpleID& row) const {
    if (_session == nullptr || !CPrstDBProxy::foundNone(e))
        return false;
    // Asked of the database again: a row still there names a record that is not, which is
    // no deletion.
    CPrstDBProxy* proxy = (*_session)[row.prototype()];
    if (proxy == nullptr || proxy->isStored(row.pk(), kPrstDBMode))
        return false;
    CLeasecastLog::log(_controller, CException::Debug,
                       CMessage("Object %1 of class '%2' is not copied: it was deleted while "
                                "the copy read it.")
                           << row.pk() << _recordClass);
    return true;
}

bool CIGenericObjectDump::keyAfterRows(int32_t, int32_t, int32_t&) {
    return false;
}

bool CIGenericObjectDump::dumpRange(const CProtocolFamily&, int32_t, int32_t,
                                    std::vector<std::string>&, int32_t&) {
    return false;
}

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
    appendLine(out, recordClass, "_event_time", lastChange(text, time));
    out += "_event_server=";
    out += std::to_string(serverIndex);
    out += '\n';
    const uint64_t keys = std::min(query.names().count(), query.values().count());
    for (uint64_t i = 0; i < keys; ++i)
        appendLine(out, recordClass, "q." + query.names().arg(i), query.values().arg(i));
    // A stored value holding a line break would read as further pairs: one line per pair, and
    // none that could pass for a record's own keys. The pairs are those a string map reads
    // from the text, in its key order (equal keys in text order).
    const std::string_view all(text);
    // The peer's console takes no command that holds a NUL byte.
    if (all.find('\0') != std::string_view::npos)
        refuse(recordClass, "A key or value holds a NUL byte.");
    thread_local PairRoom room;
    // The room of an unusually long text is not kept.
    if (room.pairs.capacity() > kKeptPairs)
        room = PairRoom();
    std::vector<Pair>& pairs = room.pairs;
    pairs.clear();
    // A text in key order without a key twice, as a string map writes it, needs no sort.
    bool ordered = true;
    // A carriage return anywhere lies in one of the lines.
    bool refused = all.find('\r') != std::string_view::npos;
    for (size_t start = 0; start < all.size() && !refused;) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        const std::string_view line = all.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        size_t at = 0;
        std::string_view key;
        std::string_view value;
        if (!readLine(line, at, key, value)) {
            refused = true;
            break;
        }
        // Checked as it is written: blanks around a key do not hide a record's own keys.
        if (key.empty() || key[0] == '_' ||
            (key[0] == 'q' && (key == "query" || key.starts_with("query.") ||
                               key.starts_with("q.")))) {
            refused = true;
            break;
        }
        if (!pairs.empty() && !(pairs.back().key < key))
            ordered = false;
        pairs.push_back({line.substr(0, at), key, value});
    }
    if (!refused && !ordered) {
        const auto less = [](const Pair& a, const Pair& b) { return a.key < b.key; };
        // An object's text is a few runs in key order (its pairs, then its option lines):
        // those are merged, as stable as the sort that takes any other text.
        size_t runs = 0;
        for (size_t i = 1; i < pairs.size() && runs <= kMergedRuns; ++i)
            runs += less(pairs[i], pairs[i - 1]) ? 1 : 0;
        if (runs <= kMergedRuns) {
            // Each run merged into the pairs before it, through room kept for the thread.
            for (size_t next = 1; next < pairs.size(); ++next) {
                if (!less(pairs[next], pairs[next - 1]))
                    continue;
                size_t to = next + 1;
                while (to < pairs.size() && !less(pairs[to], pairs[to - 1]))
                    ++to;
                room.merged.clear();
                const auto run = pairs.begin() + static_cast<std::ptrdiff_t>(next);
                std::merge(pairs.begin(), run, run,
                           pairs.begin() + static_cast<std::ptrdiff_t>(to),
                           std::back_inserter(room.merged), less);
                std::copy(room.merged.begin(), room.merged.end(), pairs.begin());
                next = to - 1;
            }
        } else {
            std::stable_sort(pairs.begin(), pairs.end(), less);
        }
        // Keys equal as written are refused; keys equal only once trimmed are both written.
        // Keys that differ once trimmed differ as written.
        const bool equalKeys =
            std::adjacent_find(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
                return a.key == b.key;
            }) != pairs.end();
        if (equalKeys) {
            std::vector<std::string_view> seen;
            seen.reserve(pairs.size());
            for (const Pair& pair : pairs)
                seen.push_back(pair.written);
            std::sort(seen.begin(), seen.end());
            refused = std::adjacent_find(seen.begin(), seen.end()) != seen.end();
        }
    }
    if (refused)
        refuse(recordClass);
    // A role's domain id is this server's own, as in change records. A pair read from a line
    // holds no line break, nor a key an "=".
    const bool role = recordClass == "user_role";
    for (const Pair& pair : pairs) {
        if (pair.key == "oid" || (role && pair.key == "domain_oid"))
            continue;
        // A pair read from its line without trimming is the line itself.
        if (pair.value.data() == pair.key.data() + pair.key.size() + 1)
            out.append(pair.key.data(), pair.key.size() + 1 + pair.value.size()) += '\n';
        else
            writePair(out, pair.key, pair.value);
    }
    // The record's end and the empty record the reader skips; the log adds the last line feed.
    out += '\n';
    return out;
}

} // namespace qel
