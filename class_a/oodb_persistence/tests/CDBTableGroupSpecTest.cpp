// class_a/oodb_persistence/tests/CDBTableGroupSpecTest.cpp
#include "class_a/oodb_persistence/CDBTableGroupSpec.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <random>
#include <string>
#include <vector>

using qel::CDBTableGroupSpec;

namespace {

struct TablesCase {
    const char* list;
    CDBTableGroupSpec::Tables tables;
};

TEST(CDBTableGroupSpecTables, CutsAtCommasTrimsBlanksAndCollapsesDuplicates) {
    const TablesCase cases[] = {
        {"A", {"A"}},
        {" A ,B,  A", {"A", "B"}},
        {"A,", {"A"}},
        {"A,,B", {"", "A", "B"}},
        {",,", {""}},
        {"", {}},
        {"\tA\t, B", {"\tA\t", "B"}},
        {"a b, c ", {"a b", "c"}},
        {"\"A,B\"", {"\"A", "B\""}},
    };
    for (const auto& c : cases) {
        CDBTableGroupSpec spec;
        spec.setTables("OLD");
        spec.setTables(c.list);
        EXPECT_EQ(spec.tables(), c.tables) << '"' << c.list << '"';
    }
}

struct ContainsCase {
    const char* list;
    const char* table;
    bool contains;
};

TEST(CDBTableGroupSpecContains, ExactNamesFirstThenEveryEntryAsAPattern) {
    const ContainsCase cases[] = {
        {"DHCP*", "DHCP4_POOL", true},
        {"DHCP*", "DHCP", true},
        {"DHCP*", "XDHCP", false},
        {"DHCP*", "dhcp4_pool", false},
        {"*", "", true},
        {"*", "ANY", true},
        {"A,,B", "", true},
        {"A,B", "", false},
        {"[AB]*", "B_TABLE", true},
        {"A[*]", "A*", true},
        {"A[*]", "AB", false},
        {"A[", "A[", true},
        {"POOL,LEASE?", "LEASE6", true},
        {"POOL,LEASE?", "LEASE", false},
        {"\\*", "*", true},
        {"\\*", "X", false},
    };
    for (const auto& c : cases) {
        CDBTableGroupSpec spec;
        spec.setTables(c.list);
        EXPECT_EQ(spec.contains(c.table), c.contains)
            << "tables '" << c.list << "' table '" << c.table << "'";
    }
}


// Patterns of every kind; each is matched against every name, and glibc's fnmatch without
// flags (C locale) gives the expected answer.
const char* const kPatterns[] = {
    "*", "", "?", "??", "a*", "*a", "*a*", "a?c", "a*c", "**", "a**c", "*?*",
    "[abc]", "[a-c]", "[!a-c]", "[^a-c]", "[!]]", "[]a]", "[]-a]", "[a-]", "[-a]", "[!-]",
    "[a-c-e]", "[z-a]", "[--0]", "[a\\]b]", "[\\!a]", "[\\]", "[a", "[", "[!", "[]", "[!]",
    "[*]", "[?]", "\\*", "\\?", "\\[a]", "a\\", "\\", "\\a", "[[]", "a[bc]*d", "*[!a]",
    "DHCP?_*", "*_BINDING", "[A-Z][0-9]*",
};

const char* const kNames[] = {
    "", "a", "b", "c", "d", "z", "m", "-", "]", "[", "!", "^", "\\", "*", "?", "/", ".",
    "ab", "abc", "ac", "abbc", "aXc", "[a]", "[]", "[!]", "a\\", "abd", "abxd", "acd",
    "DHCP4_POOL", "DHCP_POOL", "DHCP6_BINDING", "A1", "Z9X", "a1",
};

TEST(CDBTableGroupSpecGlob, AgreesWithFnmatchOnATableOfPatterns) {
    for (const char* pattern : kPatterns)
        for (const char* name : kNames)
            EXPECT_EQ(CDBTableGroupSpec::globMatch(pattern, name),
                      ::fnmatch(pattern, name, 0) == 0)
                << "pattern '" << pattern << "' name '" << name << "'";
}

TEST(CDBTableGroupSpecGlob, AgreesWithFnmatchOnRandomPatterns) {
    // No ":", "." or "=" in the alphabet: fnmatch's character classes never form.
    const std::string patternAlphabet = "ab-*?[]!^\\";
    const std::string nameAlphabet = "ab-[]!^\\*?c";
    std::mt19937 random(20240611);
    for (int i = 0; i < 50000; ++i) {
        std::string pattern(random() % 9, ' ');
        for (char& c : pattern)
            c = patternAlphabet[random() % patternAlphabet.size()];
        std::string name(random() % 7, ' ');
        for (char& c : name)
            c = nameAlphabet[random() % nameAlphabet.size()];
        ASSERT_EQ(CDBTableGroupSpec::globMatch(pattern, name), ::fnmatch(pattern.c_str(),
                                                                          name.c_str(), 0) == 0)
            << "pattern '" << pattern << "' name '" << name << "'";
    }
}

TEST(CDBTableGroupSpecGlob, ManyStarsStayFast) {
    const std::string pattern = "*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*B";
    EXPECT_FALSE(CDBTableGroupSpec::globMatch(pattern, std::string(300, 'A')));
    EXPECT_TRUE(CDBTableGroupSpec::globMatch(pattern, std::string(300, 'A') + "B"));
}

} // namespace
