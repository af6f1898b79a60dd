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

/// The column's whole decimal number, or nothing (an empty or null column).
bool numberOf(const CDBClonePtr& record, const std::string& column, int32_t& value) {
    if (!record.isValid() || !record->exists(column))
        return false;
    const std::string& text = record->get(column);
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end;
}

/// The sorted keys from 0 up in runs of near keys: the first and last key of each.
std::vector<std::pair<int32_t, int32_t>> runs(const std::set<int32_t>& keys) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const int32_t key : keys) {
        if (key < 0)
            continue;
        if (!out.empty() && int64_t(key) - out.back().second <= kGap &&
            int64_t(key) - out.back().first < kSpan)
            out.back().second = key;
        else
            out.emplace_back(key, key);
    }
    return out;
}

/// The records of the keys, read by ranges, into the proxy's read-ahead; the records read.
std::vector<CDBClonePtr> readKeys(CPrstDBProxy& proxy, const std::set<int32_t>& keys) {
    std::vector<CDBClonePtr> found;
    for (const auto& [first, last] : runs(keys)) {
        CStringMap arguments(false);
        arguments.setLong("FIRST_PK", first);
        arguments.setLong("LAST_PK", last);
        CDBRecordBatch rows =
            proxy.selectEvery(CPrstSecuredReadAhead::rangeStatement(), arguments, kReadMode);
        for (const CDBClonePtr& row : rows)
            if (keys.count(static_cast<int32_t>(row->primaryKey())) != 0) {
                proxy.readAhead().addRecord(row);
                found.push_back(row);
            }
    }
    return found;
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
    CPrstDBProxy& links = *proxies[2];
    CPrstDBProxy& ids = *proxies[3];
    CPrstDBProxy& names = *proxies[4];
    if (!secured.hasStatement(rangeStatement()) || !memberships.hasStatement(rangeStatement()) ||
        !ids.hasStatement(rangeStatement()) || !links.hasStatement(linkRangeStatement()) ||
        !names.hasStatement(CPrstDomainNameID::idStatement()))
        return;
    _filled.assign(proxies, proxies + 5);

    std::set<int32_t> membershipKeys;
    int32_t key = -1;
    for (const CDBClonePtr& row :
         readKeys(secured, std::set<int32_t>(securedKeys.begin(), securedKeys.end())))
        if (numberOf(row, CPrstSecuredObjectImpl::membershipsColumnName(), key))
            membershipKeys.insert(key);
    readKeys(memberships, membershipKeys);

    // Each memberships record's domain links, in key order, as its own look-up returns them.
    const std::string& listName = CPrstDomainMemberships::domainListName();
    std::map<int32_t, CDBRecordBatch> linked;
    for (const auto& [first, last] : runs(membershipKeys)) {
        CStringMap arguments(false);
        arguments[CPrstNames::srcAttrName()] = listName;
        arguments.setLong("FIRST_REF", first);
        arguments.setLong("LAST_REF", last);
        for (const CDBClonePtr& row : links.selectEvery(linkRangeStatement(), arguments, kReadMode))
            if (numberOf(row, CPrstNames::srcAttrRef(), key) && membershipKeys.count(key) != 0)
                linked[key].push_back(row);
    }
    std::set<int32_t> idKeys;
    for (const int32_t owner : membershipKeys) {
        if (owner < 0)
            continue;
        CDBRecordBatch& rows = linked[owner];
        std::stable_sort(rows.begin(), rows.end(), [](const CDBClonePtr& a, const CDBClonePtr& b) {
            return a->primaryKey() < b->primaryKey();
        });
        CStringMap arguments;
        arguments[CPrstNames::srcAttrName()] = listName;
        arguments.setLong(CPrstNames::srcAttrRef(), owner);
        links.readAhead().addResult(CPrstNames::link2ManySrcRefName(), arguments, rows);
        for (const CDBClonePtr& row : rows)
            if (numberOf(row, CPrstNames::destAttrRef(), key))
                idKeys.insert(key);
    }

    // One look-up of each domain's names, handed to every record that asks for them.
    std::map<int32_t, int> asked;
    for (const CDBClonePtr& row : readKeys(ids, idKeys))
        if (numberOf(row, "DOMAIN_ID", key))
            ++asked[key];
    for (const auto& [domain, times] : asked) {
        CStringMap arguments(false);
        arguments["DOMAIN_ID"] = std::to_string(static_cast<uint32_t>(domain));
        const CDBRecordBatch rows =
            names.selectEvery(CPrstDomainNameID::idStatement(), arguments, kReadMode);
        names.readAhead().addResult(CPrstDomainNameID::idStatement(), arguments, rows);
        for (int copy = 1; copy < times; ++copy) {
            CDBRecordBatch own;
            for (const CDBClonePtr& row : rows)
                own.push_back(CDBClonePtr(new CDBResultClone(*row)));
            names.readAhead().addResult(CPrstDomainNameID::idStatement(), arguments, own);
        }
    }
}

} // namespace qel
