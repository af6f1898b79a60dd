// host/db/tests/CFbTableStatementTest.cpp
#include "host/db/CFbTableStatement.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qel::host {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The first pair, in the map's order, whose key the map's own order holds equal to the key: a
// walk that knows nothing of the look-up's short cuts.
const std::string* firstByWalk(const CStringMap& map, const std::string& key) {
    for (const auto& [name, value] : map)
        if (!map.key_comp()(name, key) && !map.key_comp()(key, name))
            return &value;
    return nullptr;
}

struct LookupCase {
    const char* name;
    Pairs pairs;
    std::string key;
};

// Arguments as callers pass them (names in the statement's case, or not), repeated and absent
// names, maps on both sides of the scanned size, and the null marker as a value.
const LookupCase kLookups[] = {
    {"empty", {}, "A"},
    {"the first pair", {{"A", "1"}, {"B", "2"}}, "A"},
    {"a later pair", {{"A", "1"}, {"B", "2"}, {"C", "3"}}, "C"},
    {"absent", {{"A", "1"}, {"B", "2"}}, "AB"},
    {"absent, sorting first", {{"B", "1"}, {"C", "2"}}, "A"},
    {"lower-case name", {{"A", "1"}, {"addr", "2"}}, "ADDR"},
    {"upper-case name", {{"A", "1"}, {"ADDR", "2"}}, "addr"},
    {"mixed-case names before the exact one", {{"A", "0"}, {"Ip", "1"}, {"IP", "2"}}, "IP"},
    {"the exact name after an equal one", {{"A", "0"}, {"ip", "1"}, {"IP", "2"}}, "IP"},
    {"repeated name", {{"A", "0"}, {"IP", "1"}, {"IP", "2"}}, "IP"},
    {"repeated first name", {{"IP", "1"}, {"IP", "2"}}, "IP"},
    {"a shorter equal-sorting name before", {{"I", "0"}, {"IP", "1"}}, "IP"},
    {"same length, another name before", {{"IA", "0"}, {"IP", "1"}}, "IP"},
    {"null marker", {{"A", "1"}, {"V", "[__DB_TYPE_UNKNOWN__]"}}, "V"},
    {"empty name", {{"", "e"}, {"A", "1"}}, ""},
    {"embedded NUL", {{"A", "1"}, {std::string("I\0P", 3), "2"}}, std::string("I\0P", 3)},
    {"at the scanned size",
     {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}, {"E", "5"}, {"F", "6"}, {"G", "7"},
      {"H", "8"}},
     "H"},
    {"beyond the scanned size",
     {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}, {"E", "5"}, {"F", "6"}, {"G", "7"},
      {"H", "8"}, {"h", "9"}},
     "h"},
    {"beyond the scanned size, absent",
     {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}, {"E", "5"}, {"F", "6"}, {"G", "7"},
      {"H", "8"}, {"I", "9"}},
     "J"},
};

TEST(CFbTableStatementFirstValue, FindsWhatAWalkInTheMapsOwnOrderFinds) {
    for (const bool ignoreCase : {true, false}) {
        for (const LookupCase& c : kLookups) {
            SCOPED_TRACE(std::string(c.name) + (ignoreCase ? ", case-blind" : ", exact"));
            CStringMap map(ignoreCase);
            for (const auto& [name, value] : c.pairs)
                map.insert(name, value);
            const std::string* expected = firstByWalk(map, c.key);
            const std::string* found = CFbTableStatement::firstValue(&map, c.key);
            ASSERT_EQ(found == nullptr, expected == nullptr);
            if (found != nullptr) {
                // The very pair, not an equal value of another.
                EXPECT_EQ(found, expected) << *found << " for " << *expected;
            }
        }
    }
}

TEST(CFbTableStatementFirstValue, ANullMapHoldsNothing) {
    EXPECT_EQ(CFbTableStatement::firstValue(nullptr, "A"), nullptr);
}

} // namespace
} // namespace qel::host
