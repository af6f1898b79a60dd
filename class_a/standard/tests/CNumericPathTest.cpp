// class_a/standard/tests/CNumericPathTest.cpp
#include "class_a/standard/CNumericPath.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace qel;

using qel::test::expectFailure;

namespace {

using UPath = CNumericPath<uint32_t>;
using IPath = CNumericPath<int32_t>;

template <class P> std::vector<uint64_t> elements(const P& path) {
    std::vector<uint64_t> out;
    for (uint64_t i = 0; i < path.size(); ++i)
        out.push_back(static_cast<uint64_t>(static_cast<uint32_t>(path[i])));
    return out;
}

struct ReadCase {
    const char* text;
    char separator;
    std::vector<uint64_t> elements; // as 32-bit patterns
    const char* written;
};

const ReadCase kReads[] = {
    {"1.3.6.1.4.1.9", '.', {1, 3, 6, 1, 4, 1, 9}, "1.3.6.1.4.1.9"},
    {"65535.65536", '.', {65535, 65536}, "65535.0x10000"},
    {"1..3", '.', {1, 3}, "1.3"},
    {"1.3.", '.', {1, 3}, "1.3"},
    {".1.3", '.', {1, 3}, "1.3"},
    {" 1 . 3 ", '.', {1, 3}, "1.3"},
    {"\t1\n.\"3\"", '.', {1, 3}, "1.3"},
    {"0x10/010/10", '/', {16, 8, 10}, "16/8/10"},
    {"0X1F", '/', {31}, "31"},
    {"0x", '/', {0}, "0"},
    {"12abc/7", '/', {12, 7}, "12/7"},
    {"x", '/', {0}, "0"},
    {"+5", '/', {5}, "5"},
    {"-1", '/', {0xFFFFFFFF}, "0xffffffff"},
    {"4294967295", '/', {0xFFFFFFFF}, "0xffffffff"},
    {"4294967296", '/', {0xFFFFFFFF}, "0xffffffff"},
    {"99999999999999999999999", '/', {0xFFFFFFFF}, "0xffffffff"},
    {"-4294967295", '/', {1}, "1"},
    {"'ab'", '/', {97, 98}, "97/98"},
    {"1/'a/b'/2", '/', {1, 97, 47, 98, 2}, "1/97/47/98/2"},
    {"''ab''", '/', {97, 98}, "97/98"},
    {"'", '/', {}, ""},
    {"''", '/', {}, ""},
    {"'\xE9'", '/', {0xFFFFFFE9}, "0xffffffe9"},
    {"", '/', {}, ""},
    {"///", '/', {}, ""},
    {"1.3", '/', {1}, "1"},
};

TEST(CNumericPathText, ReadsFieldsAndWritesThemBack) {
    for (const auto& c : kReads) {
        UPath path(c.text, c.separator);
        EXPECT_EQ(elements(path), c.elements) << '"' << c.text << '"';
        EXPECT_EQ(path.string(), c.written) << '"' << c.text << '"';
    }
}

TEST(CNumericPathText, SignedElementsKeepTheirSign) {
    IPath path("-1/-70000/70000/65535/65536/-2147483648", '/');
    EXPECT_EQ(path[0], -1);
    EXPECT_EQ(path[1], -70000);
    EXPECT_EQ(path[5], INT32_MIN);
    EXPECT_EQ(path.string(), "-1/-70000/0x11170/65535/0x10000/-2147483648");
}

TEST(CNumericPathText, EveryWrittenTextReadsBackTheSameElements) {
    std::mt19937 random(3);
    for (int round = 0; round < 300; ++round) {
        UPath u;
        IPath s;
        const unsigned depth = random() % 101;
        for (unsigned i = 0; i < depth; ++i) {
            const uint32_t v = static_cast<uint32_t>(random()) >> (random() % 32);
            u.push_back(v);
            s.push_back(static_cast<int32_t>(random() % 2 ? v : 0u - v));
        }
        EXPECT_EQ(UPath(u.string(), '/'), u) << u.string();
        EXPECT_EQ(IPath(s.string(), '/'), s) << s.string();
    }
}

TEST(CNumericPathText, AssignmentReadsWithTheCurrentSeparator) {
    UPath path;
    path.separator('.');
    path = "1.3.6";
    EXPECT_EQ(elements(path), (std::vector<uint64_t>{1, 3, 6}));
    path = std::string("7/8");
    EXPECT_EQ(elements(path), (std::vector<uint64_t>{7}));
    path = static_cast<const char*>(nullptr);
    EXPECT_EQ(path.size(), 0u);
}

TEST(CNumericPathText, ReadingClearsThePreviousPath) {
    UPath path("1/2/3/4", '/');
    path.string(std::string("9"));
    EXPECT_EQ(path.size(), 1u);
    EXPECT_EQ(path[1], 0u); // cleared, not just shortened
}

TEST(CNumericPathText, TheHundredAndFirstElementFailsAndKeepsTheFirstHundred) {
    std::string text;
    for (int i = 1; i <= 101; ++i)
        text += std::to_string(i) + "/";
    UPath path;
    expectFailure([&] { path.string(text); }, "Cannot append to numeric path.",
                  "Depth 101 is larger than the maximum allowed depth of 100.");
    EXPECT_EQ(path.size(), 100u);
    EXPECT_EQ(path[99], 100u);
    text.resize(text.rfind("101/"));
    EXPECT_EQ(UPath(text, '/').size(), 100u);
}

TEST(CNumericPathConstruction, FromValuesArraysAndCopies) {
    EXPECT_EQ(elements(UPath(7u)), (std::vector<uint64_t>{7}));
    const uint32_t ids[] = {1, 3, 6};
    UPath path(ids, 3);
    EXPECT_EQ(path.string(), "1/3/6");
    EXPECT_EQ(UPath(ids, 0).size(), 0u);
    std::vector<uint32_t> many(101, 1);
    expectFailure([&] { UPath p(many.data(), 101); }, "Cannot create numeric path.",
                  "Depth 101 is larger than the maximum allowed depth of 100.");
    EXPECT_EQ(UPath(many.data(), 100).size(), 100u);
}

TEST(CNumericPathConstruction, CopyTakesTheDefaultSeparatorAssignmentTakesTheOther) {
    UPath dotted("1.3.6", '.');
    EXPECT_EQ(dotted.string(), "1.3.6");
    const UPath copy(dotted);
    EXPECT_EQ(copy.string(), "1/3/6");
    UPath assigned;
    assigned = dotted;
    EXPECT_EQ(assigned.string(), "1.3.6");
    EXPECT_EQ(assigned, dotted);
}

TEST(CNumericPathElements, IndexIsCheckedAgainstTheCapacity) {
    UPath path;
    EXPECT_EQ(path[99], 0u);
    path[5] = 9; // beyond the depth, within the capacity
    EXPECT_EQ(path.size(), 0u);
    path.size(6);
    EXPECT_EQ(path.string(), "0/0/0/0/0/9");
    expectFailure([&] { path[100]; }, "Cannot reference numeric path element.",
                  "Path index 100 exceeds maximum path elements of 99.");
    const UPath& constant = path;
    expectFailure([&] { constant[1000]; }, "Cannot reference numeric path element.",
                  "Path index 1000 exceeds maximum path elements of 99.");
}

TEST(CNumericPathElements, SizePushAndClear) {
    UPath path;
    path.push_back(4) = 5; // the reference is to the new element
    EXPECT_EQ(path.string(), "5");
    path.size(100);
    expectFailure([&] { path.push_back(1); }, "Cannot append to numeric path.",
                  "Depth 101 is larger than the maximum allowed depth of 100.");
    expectFailure([&] { path.size(101); }, "Cannot set numeric path size.",
                  "Depth 101 is too large.");
    EXPECT_EQ(path.size(), 100u);
    path.clear();
    EXPECT_EQ(path.size(), 0u);
    EXPECT_EQ(path[0], 0u);
}

TEST(CNumericPathConcatenation, AppendsOrFailsUnchanged) {
    UPath a("1/2", '/');
    const UPath b("3/4", '/');
    a += b;
    EXPECT_EQ(a.string(), "1/2/3/4");
    a += 5u;
    EXPECT_EQ(a.string(), "1/2/3/4/5");
    EXPECT_EQ((b + a).string(), "3/4/1/2/3/4/5");
    EXPECT_EQ((b + 9u).string(), "3/4/9");
    a += a;
    EXPECT_EQ(a.string(), "1/2/3/4/5/1/2/3/4/5");

    UPath full;
    full.size(99);
    full += 1u;
    EXPECT_EQ(full.size(), 100u);
    expectFailure([&] { full += 2u; }, "Cannot concatenate two numeric paths.",
                  "Maximum path depth of 100 exceeded.");
    UPath ninety;
    ninety.size(90);
    UPath twenty;
    twenty.size(20);
    expectFailure([&] { ninety += twenty; }, "Cannot concatenate two numeric paths.",
                  "Maximum path depth of 100 exceeded.");
    EXPECT_EQ(ninety.size(), 90u);
    expectFailure([&] { (void)(ninety + twenty); }, "Cannot concatenate two numeric paths.",
                  "Maximum path depth of 100 exceeded.");
}

struct OrderCase {
    const char* left;
    const char* right;
    bool less;
    bool equal;
};

const OrderCase kOrders[] = {
    {"1.3", "1.3.6", true, false}, {"1.3.6", "1.3", false, false},
    {"1.3.6", "1.4", true, false}, {"1.3", "1.3", false, true},
    {"", "0", true, false},        {"", "", false, true},
    {"2", "1.9.9", false, false},  {"0xffffffff", "1", false, false},
};

TEST(CNumericPathOrder, LexicographicWithPrefixesFirst) {
    for (const auto& c : kOrders) {
        const UPath l(c.left, '.'), r(c.right, '.');
        EXPECT_EQ(l < r, c.less) << c.left << " < " << c.right;
        EXPECT_EQ(l == r, c.equal) << c.left << " == " << c.right;
        EXPECT_EQ(l != r, !c.equal) << c.left << " != " << c.right;
    }
}

TEST(CNumericPathOrder, SignedInstanceComparesSigned) {
    EXPECT_TRUE(IPath("-1", '/') < IPath("1", '/'));
    EXPECT_FALSE(UPath("-1", '/') < UPath("1", '/'));
}

TEST(CNumericPathOrder, EqualityIgnoresElementsAfterTheDepth) {
    UPath a("1/2/3", '/');
    a.size(2);
    EXPECT_EQ(a, UPath("1/2", '/'));
}

TEST(CNumericPathRelations, ChildrenAndRelativePaths) {
    const UPath parent("1.3", '.');
    const UPath child("1.3.6.1", '.');
    EXPECT_TRUE(child.isChildOf(parent));
    EXPECT_FALSE(parent.isChildOf(parent));
    EXPECT_FALSE(parent.isChildOf(child));
    EXPECT_FALSE(UPath("1.4.6", '.').isChildOf(parent));
    EXPECT_TRUE(parent.isChildOf(UPath()));
    EXPECT_EQ(child.relativePath(parent).string(), "6/1");
    UPath other("1.4.6", '.');
    expectFailure([&] { other.relativePath(parent); }, "Cannot determine relative path.",
                  "Path '1.4.6' is not a child of path '1.3'.");
    expectFailure([&] { parent.relativePath(parent); }, "Cannot determine relative path.",
                  "Path '1.3' is not a child of path '1.3'.");
}

TEST(CNumericPathFailures, CarryTheMethodAndThePath) {
    UPath path;
    const auto e = expectFailure([&] { path.size(200); }, "Cannot set numeric path size.",
                                 "Depth 200 is too large.");
    EXPECT_EQ(e.method(), "CNumericPath::size");
    EXPECT_EQ(e.object(), &path);
    EXPECT_EQ(e.module(), "standard");
    EXPECT_EQ(e.severity(), qel::CException::Error);
    EXPECT_EQ(e.errorCode(), 0);
}

} // namespace
