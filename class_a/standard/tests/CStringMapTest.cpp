// class_a/standard/tests/CStringMapTest.cpp
#include "class_a/standard/CStringMap.h"

#include "class_a/standard/CNumberConversionException.h"
#include "class_a/standard/CTimeT.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using qel::CNumberConversionException;
using qel::CStringMap;
using qel::CTimeT;
using qel::less_string;
using qel::test::expectFailure;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs pairsOf(const CStringMap& map) {
    return Pairs(map.begin(), map.end());
}

// Prints control bytes visibly so that a failing row shows its input.
std::string show(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\n')
            out += "<LF>";
        else if (c == '\r')
            out += "<CR>";
        else if (c == '\t')
            out += "<TAB>";
        else if (c < 0x20 || c >= 0x7F)
            out += "<" + std::to_string(c) + ">";
        else
            out += static_cast<char>(c);
    }
    return out;
}

struct ParseCase {
    std::string text;
    Pairs pairs;
};

const ParseCase kLineCases[] = {
    {"", {}},
    {"a=1\nb=2\n", {{"a", "1"}, {"b", "2"}}},
    {"\n\n  \n", {}},
    {"b=2\na=1", {{"a", "1"}, {"b", "2"}}},
    {"k=v=w", {{"k", "v=w"}}},
    {"=x", {{"", "x"}}},
    {"k=", {{"k", ""}}},
    {"flag", {{"flag", ""}}},
    {"  key = value  ", {{"key", "value"}}},
    {"key\t=\tvalue", {{"key", "value"}}},
    {"key \t=\t value", {{"key ", " value"}}},
    {"k=\t\tv\t\t", {{"k", "v"}}},
    {"k= a b ", {{"k", "a b"}}},
    {"a \t=b", {{"a ", "b"}}},
    {"\t key=v", {{" key", "v"}}},
    {"a=1\na=2", {{"a", "1"}, {"a", "2"}}},
    {"#c=3\nx", {{"#c", "3"}, {"x", ""}}},
    {"p=a\\nb\\", {{"p", "a\\nb\\"}}},
    {"\"q\" = \"v\"", {{"\"q\"", "\"v\""}}},
    // CR LF line ends read as LF line ends.
    {"a=1\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}}},
    {"flag\r\n", {{"flag", ""}}},
    {"a = 1 \r\nb\t=\t2\r", {{"a", "1"}, {"b", "2"}}},
    {"\r\n\r\n  \r\n", {}},
    {"k=v\r\r\n", {{"k", "v\r"}}},
};

// A failed reading of a number: its message names the text; the reason, when the reading
// itself failed, is the system's text for the error code at hand and is not checked.
void expectUnreadable(const std::function<void()>& fn, const std::string& text) {
    try {
        fn();
    } catch (CNumberConversionException& e) {
        EXPECT_EQ(e.message().text(), "Cannot deserialize number '" + text + "' from text.");
        return;
    } catch (qel::CException& e) {
        ADD_FAILURE() << "other exception family: " << e.text();
        return;
    }
    ADD_FAILURE() << "no exception for '" << text << "'";
}

} // namespace

TEST(CStringMapParse, LineFormTable) {
    for (const auto& c : kLineCases) {
        CStringMap map;
        EXPECT_TRUE(map.parse(c.text)) << show(c.text);
        EXPECT_EQ(pairsOf(map), c.pairs) << show(c.text);
    }
}

TEST(CStringMapParse, TextConstructorAndAssignParseTheSame) {
    for (const auto& c : kLineCases) {
        EXPECT_EQ(pairsOf(CStringMap(c.text)), c.pairs) << show(c.text);
        EXPECT_EQ(pairsOf(CStringMap(c.text.c_str())), c.pairs) << show(c.text);
        CStringMap assigned("old=1");
        assigned.assign(c.text);
        EXPECT_EQ(pairsOf(assigned), c.pairs) << show(c.text);
    }
}

TEST(CStringMapParse, AddsToTheExistingPairs) {
    CStringMap map("a=1\nb=2");
    EXPECT_TRUE(map.parse("a=3\nc=4"));
    EXPECT_EQ(pairsOf(map), (Pairs{{"a", "1"}, {"a", "3"}, {"b", "2"}, {"c", "4"}}));
}

TEST(CStringMapParse, SetterStopsAtTheFirstNulByte) {
    CStringMap map;
    map.string(std::string("a=1\nb=2\0c=3", 11));
    EXPECT_EQ(pairsOf(map), (Pairs{{"a", "1"}, {"b", "2"}}));
    // Parsing the whole text keeps the NUL byte inside the value.
    CStringMap whole;
    whole.parse(std::string("b=2\0c=3", 7));
    EXPECT_EQ(pairsOf(whole), (Pairs{{"b", std::string("2\0c=3", 5)}}));
}

TEST(CStringMapParse, OtherSeparators) {
    struct Case {
        const char* separator;
        std::string text;
        Pairs pairs;
    };
    const Case kCases[] = {
        {",", "a=1,b=2,,", {{"a", "1"}, {"b", "2"}}},
        {",", "a=1\nb=2", {{"a", "1\nb=2"}}},
        // Only the line form drops carriage returns.
        {",", "a=1\r,b=2\r", {{"a", "1\r"}, {"b", "2\r"}}},
        {";;", "a=1;;b=2;c;;;", {{";", ""}, {"a", "1"}, {"b", "2;c"}}},
        {"\r\n", "a=1\r\nb=2\n\r\n", {{"a", "1"}, {"b", "2\n"}}},
        // An empty separator never splits: the whole text is one pair.
        {"", "a=1\nb=2", {{"a", "1\nb=2"}}},
    };
    for (const auto& c : kCases) {
        const CStringMap map(c.text, c.separator);
        EXPECT_EQ(pairsOf(map), c.pairs) << show(c.text) << " sep " << show(c.separator);
        EXPECT_EQ(map.separator(), c.separator);
    }
}

TEST(CStringMapParse, EscapedSeparatorDoesNotSplit) {
    struct Case {
        std::string text;
        Pairs pairs;
    };
    const Case kCases[] = {
        {"a=1\\\nb=2", {{"a", "1\\\nb=2"}}},
        {"a=1\\\nb=2\nc=3", {{"a", "1\\\nb=2"}, {"c", "3"}}},
        // Escape characters are trimmed at both ends of a line before the blanks.
        {"\\\\ a=1 \\\\", {{"a", "1"}}},
        {"\\\\", {}},
        {" \\a=1", {{"\\a", "1"}}},
    };
    for (const auto& c : kCases) {
        const CStringMap map(c.text, "\n", '\\');
        EXPECT_EQ(pairsOf(map), c.pairs) << show(c.text);
    }
}

// One token read in place: what parse stores for it, and whether it held "=".
TEST(CStringMapParse, ReadPairReadsOneTokenAsParseStoresIt) {
    struct Case {
        std::string token;
        char escape;
        bool read;
        const char* key;
        const char* value;
        bool equals;
    };
    const Case kCases[] = {
        {"", 0, false, "", "", false},
        {"  ", 0, false, "", "", false},
        {" key \t=\t value ", 0, true, "key ", " value", true},
        {"\t key=v", 0, true, " key", "v", true},
        {"k=v=w", 0, true, "k", "v=w", true},
        {"=", 0, true, "", "", true},
        {" flag\t ", 0, true, "flag\t", "", false},
        {"\\ a=1 \\", '\\', true, "a", "1", true},
        {"\\\\", '\\', false, "", "", false},
        {" \\a=1", '\\', true, "\\a", "1", true},
    };
    for (const auto& c : kCases) {
        std::string_view key = "unset";
        std::string_view value = "unset";
        bool equals = !c.equals;
        ASSERT_EQ(CStringMap::readPair(c.token, c.escape, key, value, equals), c.read)
            << show(c.token);
        if (!c.read)
            continue;
        EXPECT_EQ(key, c.key) << show(c.token);
        EXPECT_EQ(value, c.value) << show(c.token);
        EXPECT_EQ(equals, c.equals) << show(c.token);
        const CStringMap map(c.token, "\n", c.escape);
        EXPECT_EQ(pairsOf(map), (Pairs{{c.key, c.value}})) << show(c.token);
    }
}

TEST(CStringMapOrder, LessNoCaseFoldsLettersToUpperCaseAndComparesSignedBytes) {
    struct Case {
        std::string a;
        std::string b;
        bool less;
    };
    const Case kCases[] = {
        {"a", "A", false},
        {"A", "a", false},
        {"a", "B", true},
        {"B", "a", false},
        {"abc", "ABD", true},
        {"a", "ab", true},
        {"AB", "a", false},
        {"", "a", true},
        {"", "", false},
        // '_' and '[' lie between the upper- and the lower-case letters.
        {"_", "a", false},
        {"a", "_", true},
        {"[", "A", false},
        // Bytes from 0x80 are negative.
        {"k\x80", "kA", true},
        {"kA", "k\xff", false},
        {"\xff", "\x80", false},
        {"\x80", "\xff", true},
        {"\x7f", "\x80", false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(less_string::lessNoCase(c.a, c.b), c.less) << show(c.a) << " < " << show(c.b);
}

TEST(CStringMapOrder, CaseSensitiveKeysCompareUnsignedBytes) {
    const less_string less(true);
    EXPECT_TRUE(less("B", "a"));
    EXPECT_TRUE(less("kA", "k\x80"));
    EXPECT_TRUE(less("a", "ab"));
    EXPECT_FALSE(less("a", "a"));
    EXPECT_TRUE(less.caseSensitive());
    EXPECT_FALSE(less_string(false).caseSensitive());
}

TEST(CStringMapOrder, KeysWithNulBytesStillFormAStrictWeakOrder) {
    const std::string w("a\0", 2);
    const std::string x("ab");
    const std::string z("ac");
    EXPECT_TRUE(less_string::lessNoCase(w, x));
    EXPECT_TRUE(less_string::lessNoCase(x, z));
    EXPECT_TRUE(less_string::lessNoCase(w, z));
    CStringMap map(true);
    for (const auto& k : {z, w, x, std::string("A"), std::string("a\0c", 3)})
        map.insert(k, "v");
    ASSERT_EQ(map.size(), 5u);
    for (auto it = map.begin(), next = std::next(it); next != map.end(); ++it, ++next)
        EXPECT_FALSE(map.key_comp()(next->first, it->first))
            << show(next->first) << " before " << show(it->first);
    EXPECT_TRUE(map.exists(w));
    EXPECT_FALSE(map.exists(std::string("a\0d", 3)));
}

TEST(CStringMapOrder, MapOrderFollowsTheCaseMode) {
    CStringMap exact("a=1\nB=2\n_=3");
    EXPECT_EQ(pairsOf(exact), (Pairs{{"B", "2"}, {"_", "3"}, {"a", "1"}}));
    CStringMap folded("a=1\nB=2\n_=3", "\n", 0, true);
    EXPECT_EQ(pairsOf(folded), (Pairs{{"a", "1"}, {"B", "2"}, {"_", "3"}}));
}

TEST(CStringMapOrder, CaseInsensitiveKeysAreOneKeyInInsertionOrder) {
    CStringMap map(true);
    map.insert("Name", "1");
    map.insert("NAME", "2");
    map.insert("name", "3");
    EXPECT_EQ(pairsOf(map), (Pairs{{"Name", "1"}, {"NAME", "2"}, {"name", "3"}}));
    EXPECT_EQ(map.get("nAmE"), "1");
    EXPECT_TRUE(map.exists("NAME"));
    map.set("name", "x");
    EXPECT_EQ(pairsOf(map), (Pairs{{"Name", "x"}, {"NAME", "2"}, {"name", "3"}}));
    EXPECT_EQ(map.erase("NAME"), 3u);
    EXPECT_TRUE(map.empty());
}

TEST(CStringMapOrder, CaseSensitiveMapDoesNotFoldLookups) {
    const CStringMap map("key=v");
    EXPECT_FALSE(map.exists("KEY"));
    EXPECT_EQ(map.get("KEY"), "");
    const CStringMap folded("key=v", "\n", 0, true);
    EXPECT_EQ(folded.get("KEY"), "v");
}

TEST(CStringMapLookup, DuplicateKeysUseTheFirstPair) {
    // Many equal keys, so that a lookup that finds any equal pair instead of the first fails.
    CStringMap map;
    for (int i = 0; i < 50; ++i)
        map.insert("k", std::to_string(i));
    map.insert("a", "A");
    map.insert("z", "Z");
    EXPECT_EQ(map.get("k"), "0");
    EXPECT_EQ(map.getOr("k", "d"), "0");
    map["k"] = "first";
    map.set("k", "again");
    EXPECT_EQ(map.begin()->first, "a");
    EXPECT_EQ(std::next(map.begin())->second, "again");
    EXPECT_EQ(std::next(map.begin(), 2)->second, "1");
    EXPECT_EQ(map.count("k"), 50u);
}

TEST(CStringMapLookup, DuplicatesSetAndEraseAsRecords) {
    CStringMap map("a=1\na=2");
    EXPECT_EQ(map.get("a"), "1");
    map.set("a", "3");
    EXPECT_EQ(map.string(), "a=3\na=2\n");
    EXPECT_EQ(map.erase("a"), 2u);
    EXPECT_EQ(map.string(), "");
}

TEST(CStringMapLookup, ExistsHasValueGetAndGetOr) {
    const CStringMap map("full=x\nempty=");
    struct Case {
        const char* key;
        bool exists;
        bool hasValue;
        const char* get;
        const char* getOr;
    };
    const Case kCases[] = {
        {"full", true, true, "x", "x"},
        {"empty", true, false, "", "dflt"},
        {"absent", false, false, "", "dflt"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(map.exists(c.key), c.exists) << c.key;
        EXPECT_EQ(map.exists(std::string(c.key)), c.exists) << c.key;
        EXPECT_EQ(map.hasValue(c.key), c.hasValue) << c.key;
        EXPECT_EQ(map.get(c.key), c.get) << c.key;
        EXPECT_EQ(map.getOr(c.key, "dflt"), c.getOr) << c.key;
        EXPECT_EQ(map.getOr(std::string(c.key), std::string("dflt")), c.getOr) << c.key;
    }
}

TEST(CStringMapLookup, GetOrReturnsItsOwnCopy) {
    CStringMap map("k=v");
    std::string result = map.getOr("absent", std::string("temporary default"));
    EXPECT_EQ(result, "temporary default");
    std::string value = map.getOr("k", "d");
    value += "!";
    EXPECT_EQ(map.get("k"), "v");
}

TEST(CStringMapLookup, AbsentKeysShareOneEmptyText) {
    const CStringMap a;
    const CStringMap b("x=1", "\n", 0, true);
    EXPECT_EQ(&a.get("x1"), &b.get("y2"));
    EXPECT_EQ(&a.get("x1"), &a.missingValue("anything"));
    EXPECT_TRUE(a.get("x1").empty());
    EXPECT_TRUE(a.empty());
}

TEST(CStringMapLookup, GetUsesTheVirtualMissingValue) {
    class CMarked : public CStringMap {
    public:
        const std::string& missingValue(const std::string&) const override { return _marker; }

    private:
        std::string _marker = "?";
    };
    CMarked map;
    map.set("k", "v");
    EXPECT_EQ(map.get("absent"), "?");
    EXPECT_EQ(map.get("k"), "v");
    EXPECT_EQ(static_cast<const CStringMap&>(map).get("absent"), "?");
}

TEST(CStringMapMutation, IndexInsertsAnEmptyValueOnce) {
    CStringMap map;
    std::string& value = map["k"];
    EXPECT_TRUE(value.empty());
    value = "v";
    EXPECT_EQ(&map["k"], &value);
    EXPECT_EQ(map.string(), "k=v\n");
}

TEST(CStringMapMutation, InsertAddsAfterEqualKeys) {
    CStringMap map("b=1");
    map.insert("b", "2");
    map.insert(std::string("a"), std::string("0"));
    map.insert("bb", "3");
    const std::string k = "b";
    const std::string v = "4";
    map.insert(k, v);
    EXPECT_EQ(pairsOf(map), (Pairs{{"a", "0"}, {"b", "1"}, {"b", "2"}, {"b", "4"}, {"bb", "3"}}));
    // The multimap's own insertion stays available.
    map.insert(CStringMap::value_type("c", "5"));
    EXPECT_EQ(map.get("c"), "5");
}

TEST(CStringMapWrite, StringIsOneLinePerPairInMapOrder) {
    EXPECT_EQ(CStringMap().string(), "");
    CStringMap one;
    one.set("k", "v");
    EXPECT_EQ(one.string(), "k=v\n");
    EXPECT_EQ(one.toString(), "k=v\n");
    const CStringMap map("b=2;a=1;c=", ";");
    EXPECT_EQ(map.string(), "a=1\nb=2\nc=\n");
}

TEST(CStringMapWrite, JoinWrapsPairsAndControlsTheLastSeparator) {
    const CStringMap map("a=1\nb=2");
    EXPECT_EQ(map.join(",", false, "'"), "'a=1','b=2'");
    EXPECT_EQ(map.join(",", true, "'"), "'a=1','b=2',");
    EXPECT_EQ(map.join("", false, ""), "a=1\nb=2");
    const CStringMap semi("a=1;b=2", ";");
    EXPECT_EQ(semi.join("", true, "\""), "\"a=1\";\"b=2\";");
    EXPECT_EQ(semi.join(" & ", false, ""), "a=1 & b=2");
    EXPECT_EQ(CStringMap().join(",", true, "'"), "");
}

TEST(CStringMapWrite, WriteTextReplacesTheOutputAndUsesTheSeparator) {
    const CStringMap map("a=1;b=2", ";");
    std::string out = "old content\n";
    map.writeText(out);
    EXPECT_EQ(out, "a=1;b=2;");
    CStringMap().writeText(out);
    EXPECT_EQ(out, "");
}

TEST(CStringMapWrite, TextFormRoundTripsPlainRecords) {
    CStringMap map;
    map.set("name", "host one");
    map.set("empty", "");
    map.insert("dup", "1");
    map.insert("dup", "2");
    map.set("path", "C:\\x\\y=z");
    const CStringMap back(map.string());
    EXPECT_EQ(pairsOf(back), pairsOf(map));
    CStringMap viaObject;
    static_cast<qel::CObject&>(viaObject).fromString(map.toString());
    EXPECT_EQ(pairsOf(viaObject), pairsOf(map));
}

TEST(CStringMapWhole, CopyConstructorKeepsTheCaseMode) {
    const CStringMap folded("key=v", ";", 0, true);
    const CStringMap copy(folded);
    EXPECT_EQ(copy.get("KEY"), "v");
    EXPECT_EQ(copy.separator(), ";");
    EXPECT_FALSE(copy.key_comp().caseSensitive());
}

TEST(CStringMapWhole, AssignmentKeepsTheTargetCaseMode) {
    const CStringMap folded("b=2;key=v", ";", '\\', true);
    CStringMap exact("old=1");
    exact = folded;
    EXPECT_TRUE(exact.key_comp().caseSensitive());
    EXPECT_EQ(pairsOf(exact), (Pairs{{"b", "2"}, {"key", "v"}}));
    EXPECT_FALSE(exact.exists("KEY"));
    EXPECT_EQ(exact.separator(), ";");
    // The separator and escape character both came along.
    exact.assign("x=1\\;y=2");
    EXPECT_EQ(pairsOf(exact), (Pairs{{"x", "1\\;y=2"}}) );

    CStringMap source("A=1\na=2");
    CStringMap target(true);
    target = source;
    EXPECT_EQ(pairsOf(target), (Pairs{{"A", "1"}, {"a", "2"}}));
    EXPECT_EQ(target.get("a"), "1");
}

TEST(CStringMapWhole, TakingThePairsEndsAsAssignmentAndEmptiesTheOther) {
    for (const bool sourceFolds : {false, true})
        for (const bool targetFolds : {false, true}) {
            SCOPED_TRACE(std::to_string(sourceFolds) + std::to_string(targetFolds));
            const CStringMap source("B=2;a=1;A=3;key=v", ";", '\\', sourceFolds);
            CStringMap assigned("old=1", "\n", 0, targetFolds);
            assigned = source;
            CStringMap giver(source);
            CStringMap taker("old=1", "\n", 0, targetFolds);
            taker.takePairs(giver);
            EXPECT_EQ(pairsOf(taker), pairsOf(assigned));
            EXPECT_EQ(taker.key_comp().caseSensitive(), !targetFolds);
            EXPECT_EQ(taker.get("a"), assigned.get("a"));
            EXPECT_EQ(taker.separator(), ";");
            EXPECT_TRUE(giver.empty());
            EXPECT_EQ(giver.key_comp().caseSensitive(), !sourceFolds);
            // The escape character came along.
            taker.assign("x=1\\;y=2");
            EXPECT_EQ(pairsOf(taker), (Pairs{{"x", "1\\;y=2"}}));
        }
    CStringMap map("a=1");
    map.takePairs(map);
    EXPECT_EQ(pairsOf(map), (Pairs{{"a", "1"}}));
}

TEST(CStringMapWhole, CopyingTheFormatKeepsPairsAndCaseMode) {
    const CStringMap semicolons("A=1", ";", '\\');
    const CStringMap lines("B=2");
    struct Case {
        const char* name;
        const CStringMap& from;
        const char* separator;
        char escape;
    };
    const Case cases[] = {{"other format", semicolons, ";", '\\'},
                          {"same format", lines, "\n", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CStringMap target("x=1\ny=2", "\n", 0, true);
        target.copyFormat(c.from);
        EXPECT_EQ(target.separator(), c.separator);
        EXPECT_EQ(target.escape(), c.escape);
        EXPECT_EQ(target.string(), "x=1\ny=2\n");
        EXPECT_FALSE(target.key_comp().caseSensitive());
        target.assign("z=3;w=4");
        EXPECT_EQ(target.size(), c.escape ? 2u : 1u) << "parses with the copied separator";
    }
}

TEST(CStringMapWhole, SelfAssignmentKeepsThePairs) {
    CStringMap map("a=1\nb=2");
    CStringMap& same = map;
    map = same;
    EXPECT_EQ(pairsOf(map), (Pairs{{"a", "1"}, {"b", "2"}}));
}

TEST(CStringMapWhole, AssignParsesWithTheMapsOwnSeparator) {
    CStringMap map("q=0", ";");
    EXPECT_EQ(&map.assign("x=1;y=2"), &map);
    EXPECT_EQ(pairsOf(map), (Pairs{{"x", "1"}, {"y", "2"}}));
}

TEST(CStringMapWhole, AppendKeepsBothAndTakesTheSeparator) {
    CStringMap map("a=1\nb=2");
    const CStringMap other("b=3;c=4", ";");
    map.append(other);
    EXPECT_EQ(pairsOf(map), (Pairs{{"a", "1"}, {"b", "2"}, {"b", "3"}, {"c", "4"}}));
    EXPECT_EQ(map.separator(), ";");
}

TEST(CStringMapWhole, AppendToItselfDoublesThePairs) {
    CStringMap map("a=1\nb=2");
    map.append(map);
    EXPECT_EQ(pairsOf(map), (Pairs{{"a", "1"}, {"a", "1"}, {"b", "2"}, {"b", "2"}}));
}

TEST(CStringMapWhole, PlusCopiesTheLeftAndAppendsTheRight) {
    const CStringMap left("Key=1", "\n", 0, true);
    const CStringMap right("KEY=2\nz=3", "\n", 0, false);
    const CStringMap sum = left + right;
    EXPECT_EQ(pairsOf(sum), (Pairs{{"Key", "1"}, {"KEY", "2"}, {"z", "3"}}));
    EXPECT_FALSE(sum.key_comp().caseSensitive());
    EXPECT_EQ(pairsOf(left), (Pairs{{"Key", "1"}}));
}

TEST(CStringMapWhole, UpdateReplacesFirstValuesAndAddsNewKeys) {
    CStringMap map("a=1\na=2\nb=3");
    map.update(CStringMap("a=9\nc=4\nc=5"));
    EXPECT_EQ(pairsOf(map), (Pairs{{"a", "9"}, {"a", "2"}, {"b", "3"}, {"c", "5"}}));
}

TEST(CStringMapWhole, InsertAllAddsAPlainMap) {
    CStringMap map("b=old");
    map.insertAll(std::map<std::string, std::string>{{"b", "new"}, {"a", "1"}});
    EXPECT_EQ(pairsOf(map), (Pairs{{"a", "1"}, {"b", "old"}, {"b", "new"}}));
}

TEST(CStringMapExpand, ReplacesPatternsOfEveryKey) {
    const CStringMap map("a=x\nb=y\nempty=");
    struct Case {
        std::string text;
        std::string expanded;
    };
    const Case kCases[] = {
        {"%a% and %b%", "x and y"},
        {"%a%%a%-%a%", "xx-x"},
        {"%c% stays", "%c% stays"},
        {"[%empty%]", "[]"},
        {"%A%", "%A%"},
        {"", ""},
        // Escapes are resolved first, so an escaped pattern is replaced too.
        {"\\x25a\\x25\\n", "x\n"},
        {"\\%a\\%", "x"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(map.expand(c.text), c.expanded) << show(c.text);
}

TEST(CStringMapExpand, EmptyKeyReplacesDoublePercentFirst) {
    const CStringMap map("=E\na=x");
    EXPECT_EQ(map.expand("100%% of %a%"), "100E of x");
    // The empty key sorts first, so its pattern takes the percent signs of "%a%%a%" first.
    EXPECT_EQ(map.expand("%a%%a%"), "%aEa%");
}

TEST(CStringMapExpand, InsertedValuesAreNotSearchedAgain) {
    const CStringMap map("a=<%a%>\nb=%c%\nc=[%a%]\nd=\\n");
    struct Case {
        std::string text;
        std::string expanded;
    };
    const Case kCases[] = {
        {"%a%", "<%a%>"},
        {"%b%", "%c%"},
        {"%c%%a%", "[%a%]<%a%>"},
        {"%d%", "\\n"},
        // Removing a pattern does not join its neighbours into a new one.
        {"%%a%a%", "%<%a%>a%"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(map.expand(c.text), c.expanded) << show(c.text);
}

TEST(CStringMapExpand, FirstPairOfADuplicateKeyWins) {
    const CStringMap map("a=1\na=2");
    EXPECT_EQ(map.expand("%a%"), "1");
}

TEST(CStringMapExpand, ShortHexEscapeFails) {
    const CStringMap map("a=x");
    expectFailure([&] { map.expand("%a%\\x4"); },
                  "Cannot process control characters in text '%a%\\x4'.",
                  "Insufficient digits for a hex escape sequence.");
}

// A map with one key of each kind used by the typed accessor tests.
class CStringMapTyped : public ::testing::Test {
protected:
    CStringMap map{"empty="};

    void put(const std::string& value) { map.set("k", value); }
};

TEST_F(CStringMapTyped, SignedIntegersReadDecimalWithinTheirRange) {
    struct Case {
        const char* text;
        int16_t shortValue;
        int32_t longValue;
        int64_t int64Value;
    };
    const Case kCases[] = {
        {"", 0, 0, 0},
        {"12", 12, 12, 12},
        {"-32768", -32768, -32768, -32768},
        {" 7", 7, 7, 7},
        {"+5", 5, 5, 5},
        {"-0", 0, 0, 0},
    };
    for (const auto& c : kCases) {
        put(c.text);
        EXPECT_EQ(map.getShort("k"), c.shortValue) << c.text;
        EXPECT_EQ(map.getLong("k"), c.longValue) << c.text;
        EXPECT_EQ(map.getInt32("k"), c.longValue) << c.text;
        EXPECT_EQ(map.getInt64("k"), c.int64Value) << c.text;
    }
    put("-2147483648");
    EXPECT_EQ(map.getLong("k"), std::numeric_limits<int32_t>::min());
    put("9223372036854775807");
    EXPECT_EQ(map.getInt64("k"), std::numeric_limits<int64_t>::max());
}

TEST_F(CStringMapTyped, AbsentAndEmptyKeysReadAsZero) {
    for (const char* key : {"absent", "empty"}) {
        EXPECT_EQ(map.getShort(key), 0) << key;
        EXPECT_EQ(map.getLong(key), 0) << key;
        EXPECT_EQ(map.getULong(key), 0u) << key;
        EXPECT_EQ(map.getInt64(key), 0) << key;
        EXPECT_EQ(map.getUInt64(key), 0u) << key;
        EXPECT_EQ(map.getUInt8(key), 0u) << key;
        EXPECT_FALSE(map.getBool(key)) << key;
    }
    EXPECT_FALSE(map.exists("absent"));
}

TEST_F(CStringMapTyped, UnsignedIntegersReadDecimalWithinTheirRange) {
    put("4294967295");
    EXPECT_EQ(map.getULong("k"), 4294967295u);
    EXPECT_EQ(map.getUInt32("k"), 4294967295u);
    EXPECT_EQ(map.getUInt64("k"), 4294967295u);
    put("18446744073709551615");
    EXPECT_EQ(map.getUInt64("k"), std::numeric_limits<uint64_t>::max());
}

TEST_F(CStringMapTyped, TextsThatAreNoNumberThrowTheConversionFailure) {
    const char* kTexts[] = {"abc", "0x10", "12 ", "1.5", "7k"};
    for (const char* text : kTexts) {
        put(text);
        expectUnreadable([&] { map.getLong("k"); }, text);
        expectUnreadable([&] { map.getShort("k"); }, text);
        expectUnreadable([&] { map.getULong("k"); }, text);
        expectUnreadable([&] { map.getInt64("k"); }, text);
        expectUnreadable([&] { map.getUInt64("k"); }, text);
        expectUnreadable([&] { map.getLongOr("k", 1); }, text);
        expectUnreadable([&] { map.getUInt8Or("k", 1); }, text);
        expectUnreadable([&] { map.getTime("k", CTimeT(1)); }, text);
        EXPECT_EQ(map.get("k"), text);
    }
    put("18446744073709551616");
    expectUnreadable([&] { map.getUInt64("k"); }, "18446744073709551616");
}

TEST_F(CStringMapTyped, NumbersBeyondTheTypeRangeThrow) {
    struct Case {
        const char* text;
        std::function<void(const CStringMap&)> read;
        const char* reason;
    };
    const Case kCases[] = {
        {"2147483648", [](const CStringMap& m) { m.getLong("k"); },
         "Value '2147483648' overflows 32 bits."},
        {"-2147483649", [](const CStringMap& m) { m.getLongOr("k", 0); },
         "Value '-2147483649' overflows 32 bits."},
        {"4294967296", [](const CStringMap& m) { m.getULong("k"); },
         "Value '4294967296' overflows 32 bits."},
        {"4294967296", [](const CStringMap& m) { m.getUInt8("k"); },
         "Value '4294967296' overflows 32 bits."},
        {"32768", [](const CStringMap& m) { m.getShort("k"); },
         "Value '32768' overflows 16 bits."},
        {"-32769", [](const CStringMap& m) { m.getShortOr("k", 0); },
         "Value '-32769' overflows 16 bits."},
        {"-1", [](const CStringMap& m) { m.getULong("k"); },
         "Invalid format '-1' appears signed."},
        {"-1", [](const CStringMap& m) { m.getUInt64Or("k", 0); },
         "Invalid format '-1' appears signed."},
    };
    for (const auto& c : kCases) {
        put(c.text);
        qel::test::expectFailure<CNumberConversionException>(
            [&] { c.read(map); }, "Cannot deserialize number from text.", c.reason);
    }
}

TEST_F(CStringMapTyped, NarrowReadsKeepTheLowBits) {
    put("300");
    EXPECT_EQ(map.getUInt8("k"), 44u);
    EXPECT_EQ(map.getUInt8Or("k", 9), 44u);
    EXPECT_EQ(map.getUInt16("k"), 300u);
    put("200");
    EXPECT_EQ(map.getInt8("k"), -56);
    put("70000");
    EXPECT_EQ(map.getInt16("k"), 4464);
    EXPECT_EQ(map.getUInt16Or("k", 1), 4464u);
    put("-1");
    EXPECT_EQ(map.getInt8("k"), -1);
    EXPECT_EQ(map.getInt16("k"), -1);
    put("65537");
    EXPECT_EQ(map.getUInt16("k"), 1u);
    put("4294967295");
    EXPECT_EQ(map.getUInt32Or("k", 1), 4294967295u);
}

TEST_F(CStringMapTyped, DefaultsStandInForAbsentAndEmptyValues) {
    for (const char* key : {"absent", "empty"}) {
        EXPECT_EQ(map.getShortOr(key, -3), -3) << key;
        EXPECT_EQ(map.getLongOr(key, -4), -4) << key;
        EXPECT_EQ(map.getULongOr(key, 5), 5u) << key;
        EXPECT_EQ(map.getInt64Or(key, -6), -6) << key;
        EXPECT_EQ(map.getUInt64Or(key, 7), 7u) << key;
        EXPECT_EQ(map.getUInt32Or(key, 8), 8u) << key;
        EXPECT_EQ(map.getUInt16Or(key, 9), 9u) << key;
        EXPECT_EQ(map.getUInt8Or(key, 10), 10u) << key;
        EXPECT_EQ(map.getFloat(key, 2.5f), 2.5f) << key;
        EXPECT_EQ(map.getDouble(key, 2.5), 2.5) << key;
        EXPECT_EQ(map.getTime(key, CTimeT(42)), CTimeT(42)) << key;
    }
    put("7");
    EXPECT_EQ(map.getShortOr("k", 1), 7);
    EXPECT_EQ(map.getLongOr("k", 1), 7);
    EXPECT_EQ(map.getULongOr("k", 1), 7u);
    EXPECT_EQ(map.getInt64Or("k", 1), 7);
    EXPECT_EQ(map.getUInt64Or("k", 1), 7u);
}

TEST_F(CStringMapTyped, BooleansAreExactlyThreeSpellingsOfTrue) {
    struct Case {
        const char* text;
        bool value;
    };
    const Case kCases[] = {
        {"true", true},   {"TRUE", true},   {"True", true},  {"tRUE", false}, {" true", false},
        {"true ", false}, {"1", false},     {"yes", false},  {"", false},     {"false", false},
        {"on", false},    {"truex", false},
    };
    for (const auto& c : kCases) {
        put(c.text);
        EXPECT_EQ(map.getBool("k"), c.value) << '"' << c.text << '"';
        EXPECT_EQ(map.getBoolOr("k", true), c.value) << '"' << c.text << '"';
    }
    EXPECT_TRUE(map.getBoolOr("absent", true));
    EXPECT_FALSE(map.getBoolOr("absent", false));
    // An empty value is false, not the default.
    EXPECT_FALSE(map.getBoolOr("empty", true));
}

TEST_F(CStringMapTyped, FloatingPointReadsNeverThrow) {
    struct Case {
        const char* text;
        float floatValue;
        double doubleValue;
    };
    const Case kCases[] = {
        {"abc", 0.0f, 2.5}, {"1.5kg", 1.5f, 1.5},  {" 3", 3.0f, 3.0},
        {"1e3", 1000.0f, 1000.0}, {"-0.25", -0.25f, -0.25}, {"x1", 0.0f, 2.5},
    };
    for (const auto& c : kCases) {
        put(c.text);
        EXPECT_EQ(map.getFloat("k", 2.5f), c.floatValue) << c.text;
        EXPECT_EQ(map.getDouble("k", 2.5), c.doubleValue) << c.text;
    }
    put("0.1");
    EXPECT_EQ(map.getFloat("k", 0), 0.1f);
    EXPECT_EQ(map.getDouble("k", 0), 0.1);
}

TEST_F(CStringMapTyped, MicrosecondsReadTheUnitSuffix) {
    struct Case {
        const char* text;
        uint64_t micros;
    };
    const uint64_t kDefault = 77;
    const Case kCases[] = {
        {"1500us", 1500},
        {"2ms", 2000},
        {"3", 3000000},
        {"3s", 3000000},
        {"0s", 0},
        {"", 0},
        {"4294s", 4294000000u},
        {"4294967295us", 4294967295u},
        // Digits and unit bytes are collected apart.
        {"m5s", 5000},
        {"5u1s", 51},
        {"3 s", kDefault},
        {"-5s", kDefault},
        {"1.5s", kDefault},
        {"5m", kDefault},
        {"5S", kDefault},
        {"5ns", kDefault},
        {"s", 0},
        // Beyond 32 bits the result widens instead of capping.
        {"4295s", 4295000000ull},
        {"4294967295s", 4294967295000000ull},
    };
    for (const auto& c : kCases) {
        put(c.text);
        EXPECT_EQ(map.getMicroseconds("k", kDefault), c.micros) << '"' << c.text << '"';
    }
    EXPECT_EQ(map.getMicroseconds("absent", kDefault), kDefault);
    put("4294967296us");
    qel::test::expectFailure<CNumberConversionException>(
        [&] { map.getMicroseconds("k", kDefault); }, "Cannot deserialize number from text.",
        "Value '4294967296' overflows 32 bits.");
    put("99999999999999999999s");
    expectUnreadable([&] { map.getMicroseconds("k", kDefault); }, "99999999999999999999");
}

TEST_F(CStringMapTyped, SettersWriteTheStoredForms) {
    struct Case {
        std::function<void(CStringMap&)> write;
        const char* text;
    };
    const Case kCases[] = {
        {[](CStringMap& m) { m.setBool("k", true); }, "true"},
        {[](CStringMap& m) { m.setBool("k", false); }, "false"},
        {[](CStringMap& m) { m.setShort("k", -32768); }, "-32768"},
        {[](CStringMap& m) { m.setLong("k", std::numeric_limits<int32_t>::min()); },
         "-2147483648"},
        {[](CStringMap& m) { m.setULong("k", 4294967295u); }, "4294967295"},
        {[](CStringMap& m) { m.setInt64("k", std::numeric_limits<int64_t>::min()); },
         "-9223372036854775808"},
        {[](CStringMap& m) { m.setUInt64("k", std::numeric_limits<uint64_t>::max()); },
         "18446744073709551615"},
        {[](CStringMap& m) { m.setInt32("k", -7); }, "-7"},
        {[](CStringMap& m) { m.setInt16("k", -1); }, "-1"},
        {[](CStringMap& m) { m.setInt8("k", -128); }, "-128"},
        {[](CStringMap& m) { m.setUInt32("k", 7); }, "7"},
        {[](CStringMap& m) { m.setUInt16("k", 65535); }, "65535"},
        {[](CStringMap& m) { m.setUInt8("k", 255); }, "255"},
        {[](CStringMap& m) { m.setFloat("k", 0.1f); }, "0.1"},
        {[](CStringMap& m) { m.setFloat("k", 1234567.0f); }, "1.23457e+06"},
        {[](CStringMap& m) { m.setDouble("k", 0.1); }, "0.10000000000000001"},
        {[](CStringMap& m) { m.setDouble("k", 2.0); }, "2"},
        {[](CStringMap& m) { m.setMicroseconds("k", 250); }, "250us"},
        {[](CStringMap& m) { m.setMilliseconds("k", 4294967295u); }, "4294967295ms"},
        {[](CStringMap& m) { m.setSeconds("k", 30); }, "30s"},
        {[](CStringMap& m) { m.setTime("k", CTimeT(86400)); }, "86400"},
        {[](CStringMap& m) { m.setTime("k", CTimeT(4102444800)); }, "4102444800"},
        {[](CStringMap& m) { m.setTime("k", CTimeT(-1)); }, "-1"},
    };
    for (const auto& c : kCases) {
        CStringMap m("k=old\nk=second");
        c.write(m);
        EXPECT_EQ(m.string(), std::string("k=") + c.text + "\nk=second\n") << c.text;
        CStringMap fresh;
        c.write(fresh);
        EXPECT_EQ(fresh.string(), std::string("k=") + c.text + "\n") << c.text;
    }
}

TEST_F(CStringMapTyped, WrittenValuesReadBack) {
    map.setMicroseconds("us", 250);
    map.setMilliseconds("ms", 1500);
    map.setSeconds("s", 4294);
    EXPECT_EQ(map.getMicroseconds("us", 0), 250u);
    EXPECT_EQ(map.getMicroseconds("ms", 0), 1500000u);
    EXPECT_EQ(map.getMicroseconds("s", 0), 4294000000u);
    map.setTime("t", CTimeT(86400));
    EXPECT_EQ(map.getTime("t", CTimeT(1)), CTimeT(86400));
    map.setTime("late", CTimeT(32535215999));
    EXPECT_EQ(map.getTime("late", CTimeT(1)).value(), 32535215999);
    map.setDouble("third", 1.0 / 3.0);
    EXPECT_EQ(map.getDouble("third", 0), 1.0 / 3.0);
    map.setFloat("f", 0.3f);
    EXPECT_EQ(map.getFloat("f", 0), 0.3f);
    map.setLong("l", -123456);
    EXPECT_EQ(map.getLong("l"), -123456);
    map.setUInt64("u", 18446744073709551615u);
    EXPECT_EQ(map.getUInt64("u"), 18446744073709551615u);
    map.setBool("b", true);
    EXPECT_TRUE(map.getBool("b"));
}

TEST_F(CStringMapTyped, PathsLoseTrailingSlashesAndBackslashes) {
    struct Case {
        const char* text;
        const char* path;
    };
    const Case kCases[] = {
        {"C:\\data\\", "C:\\data"}, {"/var/lib//", "/var/lib"}, {"/", ""},
        {"a/b", "a/b"},             {"\\/\\", ""},              {"dir/\\/", "dir"},
        {"/x/ ", "/x/ "},
    };
    for (const auto& c : kCases) {
        put(c.text);
        EXPECT_EQ(map.getPath("k", "unused"), c.path) << c.text;
    }
    EXPECT_EQ(map.getPath("absent", "x/"), "x");
    EXPECT_EQ(map.getPath("empty", "d\\\\"), "d");
}

TEST(CTimeTDateMap, SplitsTheUtcDateIntoFiveParts) {
    struct Case {
        int64_t seconds;
        Pairs pairs;
    };
    const Case kCases[] = {
        {0,
         {{"date", "01"}, {"day", "Thu"}, {"month", "Jan"}, {"time", "00:00:00"}, {"year", "1970"}}},
        {1000000000,
         {{"date", "09"}, {"day", "Sun"}, {"month", "Sep"}, {"time", "01:46:40"}, {"year", "2001"}}},
    };
    for (const auto& c : kCases) {
        CStringMap map("old=1\nday=x");
        CTimeT(c.seconds).dateMapUTC(map);
        EXPECT_EQ(pairsOf(map), c.pairs) << c.seconds;
    }
}

TEST(CTimeTDateMap, LocalDateHasTheSameKeysAndItsDateText) {
    const CTimeT t(1000000000);
    CStringMap local("old=1");
    t.dateMap(local);
    ASSERT_EQ(local.size(), 5u);
    EXPECT_EQ(local.get(CTimeT::dayKey()) + " " + local.get(CTimeT::monthKey()) + " " +
                  local.get(CTimeT::dateKey()) + " " + local.get(CTimeT::timeKey()) + " " +
                  local.get(CTimeT::yearKey()),
              t.date());
    EXPECT_FALSE(local.exists("old"));
}

TEST(CTimeTDateMap, KeysAreTheFixedNames) {
    EXPECT_EQ(CTimeT::dayKey(), "day");
    EXPECT_EQ(CTimeT::monthKey(), "month");
    EXPECT_EQ(CTimeT::dateKey(), "date");
    EXPECT_EQ(CTimeT::timeKey(), "time");
    EXPECT_EQ(CTimeT::yearKey(), "year");
}

TEST(CTimeTDateMap, SplitterSkipsRunsOfBlanks) {
    CStringMap map;
    CTimeT::_dateToMap("  Mon  Feb   3 04:05:06  2020 extra", map);
    EXPECT_EQ(pairsOf(map), (Pairs{{"date", "3"},
                                   {"day", "Mon"},
                                   {"month", "Feb"},
                                   {"time", "04:05:06"},
                                   {"year", "2020"}}));
}

TEST(CTimeTDateMap, UnbrokenTimeFails) {
    CStringMap map("keep=1");
    expectFailure([&] { CTimeT(-1).dateMapUTC(map); }, "Cannot display time string.",
                  "Invalid time.");
}
