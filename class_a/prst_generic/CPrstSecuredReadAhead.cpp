// class_a/prst_generic/CPrstSecuredReadAhead.cpp
#include "class_a/prst_generic/CPrstSecuredReadAhead.h"

#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstNames.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDomainID.h"
#include "class_a/prst_generic/CPrstDomainMemberships.h"
#include "class_a/prst_generic/CPrstDomainNameID.h"
#include "class_a/prst_generic/CPrstSecuredObjectImpl.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/CStringMap.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace qel {

namespace {

// The mode of the objects' own reads.
constexpr int32_t kReadMode = kPrstDBMode;
// Keys at most this far apart share one range; a range spans at most kSpan keys, so that a
// few scattered keys never read a large part of a table.
constexpr int64_t kGap = 32;
constexpr int64_t kSpan = 4096;
// The memberships records of a range are told by the bits of one 64-bit number.
constexpr int64_t kMaskSpan = 63;

/// The column's whole decimal number, or nothing (an empty or null column).
template <class N> bool numberOf(const CDBClonePtr& record, const std::string& column, N& value) {
    if (!record.isValid())
        return false;
    const auto it = record->lower_bound(column);
    if (it == record->end() || record->key_comp()(column, it->first))
        return false;
    const std::string& text = it->second;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end;
}

/// Each of the keys from `first` to `last` with the bit (key - first) of `bits` set; a run
/// spans fewer than 64 keys.
template <class F>
void eachKeyOf(const std::set<int32_t>& keys, int32_t first, int32_t last, int64_t bits, F f) {
    for (auto key = keys.lower_bound(first); key != keys.end() && *key <= last; ++key)
        if ((bits >> (*key - first) & 1) != 0)
            f(*key);
}

/// The sorted keys from 0 up in runs of near keys, each spanning fewer than `span` keys: the
/// first and last key of each.
std::vector<std::pair<int32_t, int32_t>> runs(const std::set<int32_t>& keys, int64_t span = kSpan) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const int32_t key : keys) {
        if (key < 0)
            continue;
        if (!out.empty() && int64_t(key) - out.back().second <= kGap &&
            int64_t(key) - out.back().first < span)
            out.back().second = key;
        else
            out.emplace_back(key, key);
    }
    return out;
}

/// The records of the keys, read by ranges; with `keep` each goes into the proxy's read-ahead.
std::vector<CDBClonePtr> readKeys(CPrstDBProxy& proxy, const std::set<int32_t>& keys, bool keep) {
    std::vector<CDBClonePtr> found;
    for (const auto& [first, last] : runs(keys)) {
        CStringMap arguments(false);
        arguments.setLong("FIRST_PK", first);
        arguments.setLong("LAST_PK", last);
        CDBRecordBatch rows =
            proxy.selectEvery(CPrstSecuredReadAhead::rangeStatement(), arguments, kReadMode);
        for (const CDBClonePtr& row : rows)
            if (keys.count(static_cast<int32_t>(row->primaryKey())) != 0) {
                if (keep)
                    proxy.readAhead().addRecord(row);
                found.push_back(row);
            }
    }
    return found;
}

bool knownType(int32_t type) {
    return type == CDomainID::Device || type == CDomainID::UserRole;
}

/// (domain id, type) of each link of a memberships record, in key order.
using TypedDomains = std::vector<std::pair<int32_t, int32_t>>;
/// A domain's name as a list shows it, and whether it has one name record at most.
using DomainNames = std::map<int32_t, std::pair<bool, std::string>>;

/// The lists a memberships record of these domains writes: of ids, and of names where every
/// domain's names are known.
struct DomainLists {
    std::string numbers;
    bool named = true;
    std::string names;
};

DomainLists listsOf(const TypedDomains& domains, const DomainNames& nameOf) {
    std::vector<std::pair<std::string, std::string>> numbered;
    std::vector<std::pair<std::string, std::string>> named;
    DomainLists lists;
    for (const auto& [domain, type] : domains) {
        const std::string typeText = CDomainID::toDomainTypeString(type);
        numbered.emplace_back(CNumberConversion::longToString(domain), typeText);
        const auto& [known, name] = nameOf.at(domain);
        lists.named = lists.named && known;
        named.emplace_back(name, typeText);
    }
    lists.numbers = CPrstSecuredObjectImpl::domainList(CPrstDomainMemberships::text(numbered));
    if (lists.named)
        lists.names = CPrstSecuredObjectImpl::domainList(CPrstDomainMemberships::text(named));
    return lists;
}

} // namespace

CPrstSecuredReadAhead::~CPrstSecuredReadAhead() {
    _drop();
}

void CPrstSecuredReadAhead::_drop() {
    for (CPrstDBProxy* proxy : _filled)
        proxy->readAhead().clear();
    _filled.clear();
}

void CPrstSecuredReadAhead::read(const std::vector<int32_t>& securedKeys) {
    _drop();
    const std::string* tables[] = {&CPrstSecuredObjectImpl::securedTableName(),
                                   &CPrstDomainMemberships::membershipsTable(),
                                   &CPrstDomainMemberships::linksTable(),
                                   &CPrstDomainID::domainIDTable(),
                                   &CPrstDomainNameID::domainNameIDTable()};
    CPrstDBProxy* proxies[5] = {};
    for (size_t i = 0; i < 5; ++i) {
        if (!_session->hasProxy(*tables[i]))
            return;
        proxies[i] = (*_session)[*tables[i]];
    }
    CPrstDBProxy& secured = *proxies[0];
    CPrstDBProxy& memberships = *proxies[1];
    CPrstDBProxy& ids = *proxies[3];
    CPrstDBProxy& names = *proxies[4];
    if (!secured.hasStatement(rangeStatement()) || !memberships.hasStatement(linkRangeStatement()) ||
        !ids.hasStatement(typeRangeStatement()) ||
        !names.hasStatement(CPrstDomainNameID::idStatement()))
        return;
    _filled = {&secured, &memberships};

    // The secured-object records load from the read-ahead; the memberships they refer to are
    // not made as objects: each stored one gets its domain list, made from the rows its own
    // load would read.
    std::set<int32_t> membershipKeys;
    int32_t key = -1;
    for (const CDBClonePtr& row :
         readKeys(secured, std::set<int32_t>(securedKeys.begin(), securedKeys.end()), true))
        if (numberOf(row, CPrstSecuredObjectImpl::membershipsColumnName(), key))
            membershipKeys.insert(key);

    // The domain links of a run of near memberships keys, a row per link, and a row whose
    // number has the bit (key - first key) of each stored memberships record, in one
    // statement per run.
    // Owner -> (link key -> domain-id record key); a stored owner without links gets an empty
    // list, and an owner whose record is not stored or whose links do not read as its own load
    // reads them (a key twice, a column that is no number) gets none.
    const std::string& listName = CPrstDomainMemberships::domainListName();
    std::map<int32_t, std::map<int32_t, int32_t>> entries;
    std::set<int32_t> unreadable;
    std::set<int32_t> stored;
    for (const auto& [first, last] : runs(membershipKeys, kMaskSpan)) {
        CStringMap arguments(false);
        arguments[CPrstNames::srcAttrName()] = listName;
        arguments.setLong("FIRST_PK", first);
        arguments.setLong("LAST_PK", last);
        for (const CDBClonePtr& row :
             memberships.selectEvery(linkRangeStatement(), arguments, kReadMode)) {
            int64_t mask = 0;
            if (numberOf(row, "STORED_KEYS", mask)) {
                eachKeyOf(membershipKeys, first, last, mask,
                          [&](int32_t owner) { stored.insert(owner); });
                continue;
            }
            int32_t owner = -1;
            if (!numberOf(row, "PK", owner) || membershipKeys.count(owner) == 0)
                continue;
            std::map<int32_t, int32_t>& own = entries[owner];
            int32_t record = -1;
            if (!numberOf(row, "LINK_SEQ_KEY", key) || !numberOf(row, "LINK_DEST_REF", record) ||
                !own.emplace(key, record).second)
                unreadable.insert(owner);
        }
    }
    for (const int32_t owner : membershipKeys)
        if (stored.count(owner) == 0 || unreadable.count(owner) != 0)
            entries.erase(owner);
        else
            entries.try_emplace(owner);

    // The known types of the linked domain-id records, by runs of near keys (each binding's
    // records are made with it, so those of a page lie near one another): a row per run whose
    // numbers have the bit (key - first key) of each record of the type. A record that is not
    // there or has no known type has neither.
    std::set<int32_t> idKeys;
    for (const auto& [owner, own] : entries)
        for (const auto& [domain, record] : own)
            idKeys.insert(record);
    std::map<int32_t, int32_t> typeOf;
    for (const auto& [first, last] : runs(idKeys, kMaskSpan)) {
        CStringMap arguments(false);
        arguments.setLong("DEVICE", CDomainID::Device);
        arguments.setLong("USER_ROLE", CDomainID::UserRole);
        arguments.setLong("FIRST_PK", first);
        arguments.setLong("LAST_PK", last);
        for (const CDBClonePtr& row : ids.selectEvery(typeRangeStatement(), arguments, kReadMode)) {
            int64_t devices = 0;
            int64_t roles = 0;
            numberOf(row, "DEVICE_KEYS", devices);
            numberOf(row, "USER_ROLE_KEYS", roles);
            // Devices after roles: a key in both reads as a device's.
            eachKeyOf(idKeys, first, last, roles,
                      [&](int32_t record) { typeOf[record] = CDomainID::UserRole; });
            eachKeyOf(idKeys, first, last, devices,
                      [&](int32_t record) { typeOf[record] = CDomainID::Device; });
        }
    }

    // One look-up of each domain's names for the page: a domain of one name record shows its
    // name, of none its id; of several none of its owners gets a list of names.
    DomainNames nameOf;
    for (const auto& [owner, own] : entries)
        for (const auto& [domain, record] : own) {
            if (nameOf.count(domain) != 0)
                continue;
            CStringMap arguments(false);
            arguments["DOMAIN_ID"] = std::to_string(static_cast<uint32_t>(domain));
            const CDBRecordBatch rows =
                names.selectEvery(CPrstDomainNameID::idStatement(), arguments, kReadMode);
            auto& [known, name] = nameOf[domain];
            known = rows.size() <= 1;
            name = CNumberConversion::longToString(domain);
            if (rows.size() == 1) {
                known = (*rows.begin())->exists("NAME");
                if (known)
                    name = (*rows.begin())->get("NAME");
            }
        }

    // Owners of the same domains (most of a page) share the lists made for the first of them.
    CPrstReadAhead& texts = memberships.readAhead();
    std::map<TypedDomains, DomainLists> made;
    TypedDomains typed;
    for (const auto& [owner, own] : entries) {
        typed.clear();
        bool complete = true;
        for (const auto& [domain, record] : own) {
            const auto found = typeOf.find(record);
            if (found == typeOf.end() || !knownType(found->second)) {
                complete = false;
                break;
            }
            typed.emplace_back(domain, found->second);
        }
        if (!complete)
            continue;
        auto lists = made.find(typed);
        if (lists == made.end())
            lists = made.emplace(typed, listsOf(typed, nameOf)).first;
        texts.addText(listTag(true), owner, lists->second.numbers);
        if (lists->second.named)
            texts.addText(listTag(false), owner, lists->second.names);
    }
}

} // namespace qel
