// class_a/standard/tests/CJSONTest.cpp
#include "class_a/standard/CJSON.h"

#include "class_a/standard/CParseException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using qel::CException;
using qel::CJSON;
using qel::CParseException;
using qel::CStringMap;
using qel::test::expectFailure;
using Pairs = std::map<std::string, std::string>;

Pairs pairsOf(const CStringMap& map) {
    Pairs pairs;
    for (const auto& [key, value] : map) {
        EXPECT_EQ(pairs.count(key), 0u) << "repeated key " << key;
        pairs[key] = value;
    }
    return pairs;
}

// Reads objects until nextObject says false; nullopt rows mark that false.
std::vector<std::optional<Pairs>> readAll(const std::string& text, size_t calls) {
    CJSON json(text);
    std::vector<std::optional<Pairs>> objects;
    CStringMap map;
    for (size_t i = 0; i < calls; ++i) {
        if (json.nextObject(map))
            objects.emplace_back(pairsOf(map));
        else
            objects.emplace_back(std::nullopt);
    }
    return objects;
}

struct ObjectCase {
    const char* text;
    std::vector<std::optional<Pairs>> objects; // one per call, in order
};

const ObjectCase kObjects[] = {
    {"{a:1,b:2}", {Pairs{{"a", "1"}, {"b", "2"}}, std::nullopt}},
    // Double quotes around names go, around string values they stay.
    {R"({ "name" : "x" , "n":7 })", {Pairs{{"name", "\"x\""}, {"n", "7"}}}},
    // Brackets protect commas in values and are removed.
    {"{list:[1,2,3],n:1}", {Pairs{{"list", "1,2,3"}, {"n", "1"}}}},
    {"{list:[ 1, 2 ] }", {Pairs{{"list", "1, 2"}}}},
    // Only the enclosing pair goes: nested arrays keep their own brackets.
    {"{m:[[1,2],[3]]}", {Pairs{{"m", "[1,2],[3]"}}}},
    // Double quotes protect commas and colons.
    {R"({t:"a,b",u:"c:d"})", {Pairs{{"t", "\"a,b\""}, {"u", "\"c:d\""}}}},
    {R"({"a:b":1})", {Pairs{{"a:b", "1"}}}},
    // A value may hold the first colon's rest, further colons included.
    {"{url:http://x}", {Pairs{{"url", "http://x"}}}},
    {"{}", {Pairs{}, std::nullopt}},
    {"  \n\t ", {std::nullopt}},
    {"", {std::nullopt}},
    {"{a:1},{b:2}", {Pairs{{"a", "1"}}, Pairs{{"b", "2"}}, std::nullopt}},
    {" {a:1} ,\n\t{b:2}  ", {Pairs{{"a", "1"}}, Pairs{{"b", "2"}}, std::nullopt}},
    {"{a:1}\n\t,{b:2}", {Pairs{{"a", "1"}}, Pairs{{"b", "2"}}, std::nullopt}},
    {"{a:1,}", {Pairs{{"a", "1"}}}},
    // A name without a colon has an empty value; a repeated name keeps its last value.
    {"{flag}", {Pairs{{"flag", ""}}}},
    {"{a:1,a:2}", {Pairs{{"a", "2"}}}},
    {"{:1}", {Pairs{{"", "1"}}}},
    // Escapes in values are resolved.
    {R"({v:line\nnext,w:\x41\\})", {Pairs{{"v", "line\nnext"}, {"w", "A\\"}}}},
    // Not an object: false (the field is consumed).
    {"[1,2]", {std::nullopt}},
    {"7", {std::nullopt}},
    {"{a:1}x", {std::nullopt}},
    // A backslash does not protect a double quote: the comma after it splits.
    {R"({a:"x\",y:2})", {Pairs{{"a", "\"x\""}, {"y", "2"}}}},
    // Blanks around attributes and values go.
    {"{\n  a : 1 ,\n  b :\t[ x ]\n}", {Pairs{{"a", "1"}, {"b", "x"}}}},
};

TEST(CJSONNextObject, ReadsObjectsInOrder) {
    for (const auto& c : kObjects) {
        const auto objects = readAll(c.text, c.objects.size());
        EXPECT_EQ(objects, c.objects) << '\'' << c.text << '\'';
    }
}

TEST(CJSONNextObject, DescendsIntoAnArrayOfObjects) {
    CJSON json(R"({"data":[{"tagpath":"3","vendorid":"0","value":"192.0.2.1"},)"
               R"( {"tagpath":"6","vendorid":"0","value":"[192.0.2.53]"}]})");
    CStringMap map;
    ASSERT_TRUE(json.nextObject(map));
    ASSERT_TRUE(map.exists("data"));
    json.setText(map.get("data"));
    std::vector<Pairs> entries;
    while (json.nextObject(map))
        entries.push_back(pairsOf(map));
    const std::vector<Pairs> expected = {
        {{"tagpath", "\"3\""}, {"vendorid", "\"0\""}, {"value", "\"192.0.2.1\""}},
        {{"tagpath", "\"6\""}, {"vendorid", "\"0\""}, {"value", "\"[192.0.2.53]\""}},
    };
    EXPECT_EQ(entries, expected);
}

TEST(CJSONNextObject, EmptiesTheMapFirst) {
    CStringMap map;
    map["stale"] = "x";
    CJSON json("[]");
    EXPECT_FALSE(json.nextObject(map));
    EXPECT_TRUE(map.empty());
}

struct BraceCase {
    const char* text;
    const char* shown; // the text as the message quotes it
    const char* reason;
};
const BraceCase kBraces[] = {
    {"{a:1", "{a:1", "Missing a closing brace."},
    {"  {a:{b:1}  \n", "{a:{b:1}", "Missing a closing brace."},
    {"a:1}", "a:1}", "Missing an opening brace."},
    {"{a:1}}", "{a:1}}", "Missing an opening brace."},
    // Braces inside double quotes do not count, so an open quote hides the closing one.
    {R"({a:"x})", R"({a:"x})", "Missing a closing brace."},
    // Inside the object the attributes are cut by brackets.
    {"{a:[1,2}", "a:[1,2", "Missing a closing brace."},
    {"{a:1]}", "a:1]", "Missing an opening brace."},
};

TEST(CJSONNextObject, RefusesUnbalancedBraces) {
    for (const auto& c : kBraces) {
        CJSON json(c.text);
        CStringMap map;
        auto e = expectFailure<CParseException>([&] { json.nextObject(map); },
                                                std::string("Cannot parse text '") + c.shown + ".",
                                                c.reason);
        EXPECT_EQ(e.className(), "static") << c.text;
        EXPECT_EQ(e.method(), "CJSON::_extractField") << c.text;
        EXPECT_EQ(e.module(), "standard");
        EXPECT_EQ(e.severity(), CException::Error);
        EXPECT_EQ(e.errorCode(), 0);
        // The text was consumed whole.
        EXPECT_FALSE(json.nextObject(map)) << c.text;
    }
}

TEST(CJSONNextObject, RefusesAnEmptyAttributeKeepingThoseBefore) {
    for (const char* text : {"{a:1,,b:2}", "{,a:1}", "{a:1, ,b:2}"}) {
        CJSON json(text);
        CStringMap map;
        auto e = expectFailure([&] { json.nextObject(map); }, "Cannot parse JSON format.",
                               "Text '' does not name an attribute.");
        EXPECT_EQ(e.className(), "qel::CJSON*");
        EXPECT_EQ(e.method(), "CJSON::nextObject");
        EXPECT_EQ(e.object(), &json);
        EXPECT_EQ(e.module(), "standard");
        EXPECT_EQ(e.severity(), CException::Error);
        if (text[1] == 'a')
            EXPECT_EQ(pairsOf(map), (Pairs{{"a", "1"}})) << text;
        else
            EXPECT_TRUE(map.empty()) << text;
    }
}

TEST(CJSONNextObject, PassesOnAnIncompleteHexEscape) {
    CJSON json(R"({a:1,b:x\x4})");
    CStringMap map;
    expectFailure([&] { json.nextObject(map); },
                  R"(Cannot process control characters in text 'x\x4'.)",
                  "Insufficient digits for a hex escape sequence.");
    EXPECT_EQ(pairsOf(map), (Pairs{{"a", "1"}}));
}

// Exposes the field cutter, which takes any pair of bracket characters.
class FieldCutter : public CJSON {
public:
    using CJSON::_extractField;
};

struct FieldCase {
    const char* text;
    char open;
    char close;
    std::vector<std::string> fields;
};
const FieldCase kFields[] = {
    {"a, b ,c", '{', '}', {"a", "b", "c"}},
    // Only the given pair protects commas.
    {"{a,b},[c,d]", '{', '}', {"{a,b}", "[c", "d]"}},
    {"{a,b},[c,d]", '[', ']', {"{a", "b}", "[c,d]"}},
    {R"("x,y",z)", '{', '}', {R"("x,y")", "z"}},
    // Trailing commas and blanks go with the last field; a lone comma still ends a field.
    {"a,b,\n", '{', '}', {"a", "b"}},
    {"a,b, ,\n", '{', '}', {"a", "b", ""}},
    // Blanks before a comma go as well.
    {"a \n\t,b\t", '{', '}', {"a", "b"}},
    {"a,,b", '{', '}', {"a", "", "b"}},
    // Brackets may dip below zero between commas as long as they end balanced.
    {"}{,x", '{', '}', {"}{", "x"}},
};

TEST(CJSONExtractField, CutsTopLevelFields) {
    for (const auto& c : kFields) {
        std::string text = c.text;
        std::string field = "stale";
        std::vector<std::string> fields;
        while (FieldCutter::_extractField(text, field, c.open, c.close))
            fields.push_back(field);
        EXPECT_EQ(fields, c.fields) << '\'' << c.text << "' with " << c.open << c.close;
        EXPECT_TRUE(text.empty());
    }
}

TEST(CJSONExtractField, LeavesTheRestAfterTheComma) {
    std::string text = "  {a:1} , {b:2}";
    std::string field;
    ASSERT_TRUE(FieldCutter::_extractField(text, field, '{', '}'));
    EXPECT_EQ(field, "{a:1}");
    EXPECT_EQ(text, " {b:2}");
}

struct SplitCase {
    const char* text;
    std::vector<std::string> objects;
};
const SplitCase kSplits[] = {
    {" {a:1} , {b:2} ", {"{a:1}", "{b:2}"}},
    {"", {}},
    {"   ", {}},
    {"{a:[1,2]},{b:{c:1,d:2}}", {"{a:[1,2]}", "{b:{c:1,d:2}}"}},
    {"{a:1}\n,\n{b:2},", {"{a:1}", "{b:2}"}},
    {"x,{y}", {"x", "{y}"}},
};

TEST(CJSONSplitObjects, AppendsEveryTopLevelObject) {
    for (const auto& c : kSplits) {
        std::vector<std::string> list = {"kept"};
        CJSON::splitObjects(c.text, list);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.objects.begin(), c.objects.end());
        EXPECT_EQ(list, expected) << '\'' << c.text << '\'';
    }
}

TEST(CJSONSplitObjects, KeepsTheObjectsBeforeAnUnbalancedOne) {
    std::vector<std::string> list;
    expectFailure<CParseException>([&] { CJSON::splitObjects("{a:1}, {b:2", list); },
                                   "Cannot parse text '{b:2.", "Missing a closing brace.");
    EXPECT_EQ(list, (std::vector<std::string>{"{a:1}"}));
}

} // namespace
