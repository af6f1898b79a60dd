// class_a/standard/tests/CHexStoreTest.cpp
#include "class_a/standard/CHexStore.h"

#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using qel::CException;
using qel::CHexStore;
using qel::test::expectFailure;
using Bytes = std::vector<unsigned char>;

// An empty store returns null from data(), so that case is answered without building a range from
// the pointer.
Bytes bytesOf(const CHexStore& h) {
    return h.isEmpty() ? Bytes() : Bytes(h.data(), h.data() + h.size());
}

// A null separator is passed through to the constructor, which then uses "-".
CHexStore storeOf(const Bytes& bytes, const char* separator = nullptr) {
    return CHexStore(bytes.data(), bytes.size(), separator);
}

// printf as the oracle for the digits.
std::string printed(const Bytes& bytes, const std::string& separator) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Room for two digits and the terminator; an unsigned char prints as at most FF, so
        // snprintf does not truncate.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        // The separator goes in front of each pair except the first: {0x0A, 0x0B} with "-" grows
        // from "0A" to "0A-0B".
        text += (i ? separator : "") + std::string(pair);
    }
    return text;
}

struct TextCase {
    Bytes bytes;
    const char* separator;
    const char* text;
};
// The longer separators check that the whole string is written between pairs, and none after the
// last: three bytes with "::" give two separators, "00::1A::FF".
const TextCase kTexts[] = {
    {{}, "-", ""},
    {{0x0A}, "-", "0A"},
    {{0x00, 0x1A, 0xFF}, "-", "00-1A-FF"},
    {{0x00, 0x1A, 0xFF}, "", "001AFF"},
    {{0x00, 0x1A, 0xFF}, "::", "00::1A::FF"},
    {{0xAB, 0xCD}, " | ", "AB | CD"},
    // Separators that begin as the usual one does.
    {{0x00, 0x1A, 0xFF}, "--", "00--1A--FF"},
    {{0x00, 0x1A}, "-:", "00-:1A"},
    {{0x00, 0x1A}, nullptr, "00-1A"},
};

TEST(CHexStoreText, WritesUpperCasePairsWithTheSeparatorBetween) {
    for (const auto& c : kTexts)
        EXPECT_EQ(storeOf(c.bytes, c.separator).string(), c.text) << c.text;
}

struct ZeroCase {
    const char* name;
    Bytes bytes;
    bool zero;
};
// An empty store counts as zero too, so isZero() does not tell a caller that bytes are present.
// The nonzero rows set only the last or only the first byte, which catches a scan that stops short
// at either end.
const ZeroCase kZeroes[] = {
    {"empty", {}, true},
    {"chaddr of no hardware", Bytes(16, 0x00), true},
    {"MAC ending in 01", {0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, false},
    {"chaddr with its first byte set", {0x80, 0x00, 0x00, 0x00, 0x00, 0x00}, false},
    {"one zero byte", {0x00}, true},
};

TEST(CHexStoreZero, IsZeroOnlyWhenEveryByteIsZero) {
    for (const auto& c : kZeroes)
        EXPECT_EQ(storeOf(c.bytes, "-").isZero(), c.zero) << c.name;
}

TEST(CHexStoreText, WritesEveryByteValueAsPrintfDoes) {
    Bytes all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<unsigned char>(i));
    // The null separator on the left must match "-" on the right, so this also checks the default;
    // the next line checks that toString() gives the same form as string().
    EXPECT_EQ(storeOf(all).string(), printed(all, "-"));
    EXPECT_EQ(storeOf(all, ":").toString(), printed(all, ":"));
}

struct ParseCase {
    const char* text;
    const char* separator;
    Bytes bytes;
};
// The separator sets how many characters are skipped after a pair, not which ones. With "::", the
// text "00:-1A" reads 00, skips ":-" and reads 1A. A text may also end within or just after a
// separator without failing.
const ParseCase kParses[] = {
    {"", "-", {}},
    {"00-1A", "-", {0x00, 0x1A}},
    {"00:1A", "-", {0x00, 0x1A}}, // the separator's characters are not compared
    {"00 1A", "-", {0x00, 0x1A}},
    {"00-1A-", "-", {0x00, 0x1A}},
    {"0a-0B", "-", {0x0A, 0x0B}},
    {"ff-Ee-dD", "-", {0xFF, 0xEE, 0xDD}},
    {"001AFF", "", {0x00, 0x1A, 0xFF}},
    {"00::1A", "::", {0x00, 0x1A}},
    {"00:-1A", "::", {0x00, 0x1A}},
    {"00-", "--", {0x00}}, // ends inside the separator
    {"00::1A:", "::", {0x00, 0x1A}},
    {"01x02", "x", {0x01, 0x02}},
    {"010x02", "0x", {0x01, 0x02}}, // a digit of the separator itself is the separator
    {"AB-CD", "-", {0xAB, 0xCD}},
};

TEST(CHexStoreParse, ReadsPairsAndSkipsTheSeparatorBetween) {
    for (const auto& c : kParses) {
        // This constructor parses the text at once, so a refused text would throw here.
        CHexStore h(c.text, c.separator);
        EXPECT_EQ(bytesOf(h), c.bytes) << '"' << c.text << "\" with \"" << c.separator << '"';
    }
}

// Writing and then parsing with the same separator must give the same bytes, even where the
// separator consists of hexadecimal digits.
TEST(CHexStoreParse, ReadsBackItsOwnTextForEverySeparator) {
    Bytes bytes;
    for (int i = 0; i < 300; ++i)
        bytes.push_back(static_cast<unsigned char>(i * 37 + 11));
    // With "F" the first two bytes, 0x0B and 0x30, are written as "0BF30"; the reader has to take
    // the F by its position, not as a digit.
    for (const char* separator : {"-", "", "::", " | ", "0x", "F", "a"}) {
        const CHexStore written = storeOf(bytes, separator);
        // The first argument is a size hint, not content, so this store starts empty and parse()
        // supplies the bytes.
        CHexStore read(0, separator);
        EXPECT_TRUE(read.parse(written.string().c_str()));
        EXPECT_EQ(bytesOf(read), bytes) << '"' << separator << '"';
    }
}

TEST(CHexStoreParse, ReplacesThePreviousBytes) {
    CHexStore h = storeOf({1, 2, 3, 4, 5});
    // With an argument, string() parses and replaces the content; without one it returns the text.
    h.string("0F");
    EXPECT_EQ(bytesOf(h), (Bytes{0x0F}));
    // An empty text is valid input and leaves an empty store rather than raising a failure.
    h.string("");
    EXPECT_TRUE(h.isEmpty());
    EXPECT_EQ(*h.rawData(), 0); // cleared storage
}

struct BadCase {
    const char* text;
    const char* separator;
    const char* message;
    const char* reason;
    // The bytes the store must hold after the failure: the pairs that were read before the bad
    // one.
    Bytes kept;
};
// A missing second digit is reported as an empty character: "0A-B" stores 0A, skips "-", accepts B
// and then meets the end of the text. A digit in the separator's place is refused unless the
// separator has that digit there, so "00-1A" with "--" fails at the 1, after one "-" was skipped.
const BadCase kBad[] = {
    {"0G", "-", "Cannot convert character to nybble.", "Invalid hexadecimal character 'G'.", {}},
    {"G0", "-", "Cannot convert character to nybble.", "Invalid hexadecimal character 'G'.", {}},
    {"0A-B", "-", "Cannot convert character to nybble.", "Invalid hexadecimal character ''.",
     {0x0A}},
    {"1", "-", "Cannot convert character to nybble.", "Invalid hexadecimal character ''.", {}},
    {"0A-0B-x1", "-", "Cannot convert character to nybble.",
     "Invalid hexadecimal character 'x'.", {0x0A, 0x0B}},
    {" 01", "-", "Cannot convert character to nybble.", "Invalid hexadecimal character ' '.", {}},
    {"0A--0B", "-", "Cannot convert character to nybble.", "Invalid hexadecimal character '-'.",
     {0x0A}},
    {"001122", "-", "Cannot parse hexadecimal text '001122'.",
     "Hexadecimal digit '1' where a separator belongs.", {0x00}},
    {"00-1A1B", "-", "Cannot parse hexadecimal text '00-1A1B'.",
     "Hexadecimal digit '1' where a separator belongs.", {0x00, 0x1A}},
    {"00-1A", "--", "Cannot parse hexadecimal text '00-1A'.",
     "Hexadecimal digit '1' where a separator belongs.", {0x00}},
    {"00ab", "::", "Cannot parse hexadecimal text '00ab'.",
     "Hexadecimal digit 'a' where a separator belongs.", {0x00}},
};

TEST(CHexStoreParse, RefusesBadTextsAndKeepsTheBytesBefore) {
    for (const auto& c : kBad) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" with \"" << c.separator << '"');
        // The three old bytes appear in no expected result, so a failed parse is seen to drop the
        // previous content as well as keep the new pairs.
        CHexStore h = storeOf({0x77, 0x77, 0x77}, c.separator);
        expectFailure([&] { h.parse(c.text); }, c.message, c.reason);
        EXPECT_EQ(bytesOf(h), c.kept);
    }
}

TEST(CHexStoreParse, FailuresNameTheStoreAndTheirOperation) {
    CHexStore h;
    // The bad digit is reported by the digit conversion, so the method and message belong to that
    // step and not to the string() call that started it.
    const CException bad = expectFailure([&] { h.string("0A-0Z"); },
                                         "Cannot convert character to nybble.",
                                         "Invalid hexadecimal character 'Z'.");
    EXPECT_EQ(bad.className(), "qel::CHexStore const*");
    EXPECT_EQ(bad.method(), "CHexStore::_char2Nybble");
    EXPECT_EQ(bad.module(), "standard");
    EXPECT_EQ(bad.file(), "class_a/standard/CHexStore.cpp");
    EXPECT_EQ(bad.severity(), CException::Error);
    EXPECT_EQ(bad.errorCode(), 0);
    // The exception carries the address of the store that failed, which can be compared here
    // because h is still alive.
    EXPECT_EQ(bad.object(), &h);

    const CException unseparated = expectFailure([&] { h.fromString("0A0B"); },
                                                 "Cannot parse hexadecimal text '0A0B'.",
                                                 "Hexadecimal digit '0' where a separator belongs.");
    // The separator check reports from parse() itself, with a class name that lacks the const seen
    // above.
    EXPECT_EQ(unseparated.className(), "qel::CHexStore*");
    EXPECT_EQ(unseparated.method(), "CHexStore::parse");
    EXPECT_EQ(unseparated.severity(), CException::Error);
    EXPECT_EQ(unseparated.object(), &h);
}

TEST(CHexStoreConstruct, TextAndSeparatorForms) {
    EXPECT_EQ(CHexStore(std::string("01:02"), ":").string(), "01:02");
    EXPECT_EQ(CHexStore(std::string("0102"), "").string(), "0102");
    EXPECT_EQ(CHexStore("01-02").string(), "01-02");
    EXPECT_EQ(CHexStore("01.02", nullptr).string(), "01-02"); // null separator means "-"
    EXPECT_EQ(CHexStore("01.02", ".").string(), "01.02");
    // The cast selects the text constructor; a null text gives an empty store, not a failure.
    EXPECT_TRUE(CHexStore(static_cast<const char*>(nullptr)).isEmpty());
    // An integer in first place is a size hint, so the store has room but no bytes and its text is
    // empty.
    EXPECT_EQ(CHexStore(16, "/").string(), "");
    const unsigned char bytes[] = {0xDE, 0xAD};
    EXPECT_EQ(CHexStore(bytes, 2).string(), "DE-AD");
    EXPECT_EQ(CHexStore(bytes, 2, "").string(), "DEAD");
    // Null bytes make the count irrelevant: the store is empty although 2 was asked for.
    EXPECT_TRUE(CHexStore(nullptr, 2).isEmpty());
    // A "0X" prefix has no special meaning; X is read as the second digit of a pair and refused.
    expectFailure([] { CHexStore("0X"); }, "Cannot convert character to nybble.",
                  "Invalid hexadecimal character 'X'.");
}

// A hint can only raise the capacity above 64: 10 still gives 64, while 65, 100 and 200 are taken
// exactly and not rounded up.
TEST(CHexStoreConstruct, SizeHintChoosesTheStorage) {
    EXPECT_EQ(CHexStore().capacity(), 64u);
    EXPECT_EQ(CHexStore(10).capacity(), 64u);
    EXPECT_EQ(CHexStore(100).capacity(), 100u);
    EXPECT_EQ(CHexStore("01-02", "-", 200).capacity(), 200u);
    const unsigned char bytes[] = {1};
    EXPECT_EQ(CHexStore(bytes, 1, nullptr, 65).capacity(), 65u);
}

// A store built from bytes is the one a store of the hint and separator gives once the bytes
// are appended: same bytes, text, capacity and zeroed storage after the bytes.
TEST(CHexStoreConstruct, FromBytesIsTheStoreThatAppendingGives) {
    const char* const separators[] = {nullptr, "-", "", ":", "::", "--", "-:", " | "};
    // The counts sit on both sides of 64, where a store outgrows its smallest capacity; the hints
    // do the same, so bytes and hint each get to decide the size.
    const uint64_t counts[] = {0, 1, 14, 63, 64, 65, 128, 200};
    const uint64_t hints[] = {0, 10, 64, 65, 100, 300};
    for (const char* separator : separators)
        for (uint64_t count : counts)
            for (uint64_t hint : hints) {
                Bytes bytes(count);
                for (uint64_t i = 0; i < count; ++i)
                    bytes[i] = static_cast<unsigned char>(i * 37 + 5);
                const CHexStore built(bytes.data(), count, separator, hint);
                // This constructor gets "-" spelled out where the other gets null, so the
                // comparison also holds the two forms to the same default.
                CHexStore appended(hint, separator != nullptr ? separator : "-");
                appended.append(bytes.data(), count);
                const std::string where = std::string(separator ? separator : "(null)") + " " +
                                          std::to_string(count) + " " + std::to_string(hint);
                EXPECT_EQ(bytesOf(built), bytes) << where;
                EXPECT_EQ(built.string(), appended.string()) << where;
                EXPECT_EQ(built.capacity(), appended.capacity()) << where;
                // Covers the unused tail up to the capacity: 14 bytes with a hint of 100 leave 86
                // bytes that must be zero.
                EXPECT_EQ(Bytes(built.rawData() + count, built.rawData() + built.capacity()),
                          Bytes(built.capacity() - count, 0))
                    << where;
                // The text form reads back to the same store in every separator form.
                const CHexStore parsed(built.string(), separator != nullptr ? separator : "-");
                // Equality ignores the separator, which is why the texts are compared separately
                // on the next line.
                EXPECT_EQ(parsed, built) << where;
                EXPECT_EQ(parsed.string(), built.string()) << where;
            }
}

// A moved store holds what the source held; the source stays usable.
TEST(CHexStoreMove, TakesBytesCapacityAndSeparatorAndLeavesTheSourceUsable) {
    // The rows pair small and large contents with small and large storage; {3, 300, "::"} has a
    // large block for only three bytes, so capacity has to travel with the move and cannot be
    // derived from the size.
    const struct {
        uint64_t count;
        uint64_t hint;
        const char* separator;
    } cases[] = {{0, 0, "-"}, {3, 0, ":"}, {64, 0, ""}, {65, 0, "-"}, {3, 300, "::"},
                 {300, 0, " | "}};
    for (const auto& c : cases) {
        Bytes bytes(c.count);
        // For i above 255 the subtraction wraps and the cast keeps the low byte, so the pattern
        // goes on from 0x00 to 0xFF.
        for (uint64_t i = 0; i < c.count; ++i)
            bytes[i] = static_cast<unsigned char>(255 - i);
        CHexStore source(bytes.data(), c.count, c.separator, c.hint);
        const std::string text = source.string();
        const uint64_t capacity = source.capacity();
        // A capacity of 64 still fits inside the object; anything larger lives in a separate
        // block.
        const bool onHeap = capacity > 64;
        // Taken before the move, because afterwards the source may no longer point at this block.
        // Inline bytes cannot change owner, so the moved store must then show a different address.
        const unsigned char* const block = source.rawData();
        CHexStore moved(std::move(source));
        const std::string where = std::to_string(c.count) + " " + std::to_string(c.hint);
        EXPECT_EQ(bytesOf(moved), bytes) << where;
        EXPECT_EQ(moved.string(), text) << where;
        EXPECT_EQ(moved.capacity(), capacity) << where;
        EXPECT_EQ(moved.rawData() == block, onHeap) << where; // a heap block is taken over
        // The source takes new bytes and a separator and gives them back.
        source.setSeparator("/");
        // Setting the content first makes the later size check independent of what the move left
        // in the source.
        source.set(bytes.data(), bytes.size());
        source.push_back(0xAB);
        EXPECT_EQ(source.size(), c.count + 1) << where;
        // Looks at the last two characters only, so the result does not depend on the separator.
        EXPECT_EQ(source.string().substr(source.string().size() - 2), "AB") << where;
        // Copying back must restore the separator too: "/" was set above, yet the text has to
        // equal the original.
        source = moved;
        EXPECT_EQ(source, moved) << where;
        EXPECT_EQ(source.string(), text) << where;
    }
    // Stores in a growing vector keep their bytes and separators when it moves them.
    std::vector<CHexStore> stores;
    for (unsigned i = 0; i < 40; ++i) {
        // Sizes run from 0 to 195 bytes and pass 64 at i = 13, so the vector relocates both inline
        // stores and stores with a heap block.
        Bytes bytes(i * 5, static_cast<unsigned char>(i));
        stores.emplace_back(bytes.data(), bytes.size(), i % 2 ? ":" : nullptr);
    }
    for (unsigned i = 0; i < 40; ++i) {
        EXPECT_EQ(bytesOf(stores[i]), Bytes(i * 5, static_cast<unsigned char>(i))) << i;
        EXPECT_EQ(stores[i].string(), printed(Bytes(i * 5, static_cast<unsigned char>(i)),
                                              i % 2 ? ":" : "-"))
            << i;
    }
}

TEST(CHexStoreCopy, TakesCapacitySeparatorAndBytes) {
    CHexStore original(300, ":");
    original.string("01:02:03");
    const CHexStore copy(original);
    // The copy takes the capacity of 300 although three bytes would fit in far less.
    EXPECT_EQ(copy.capacity(), 300u);
    EXPECT_EQ(copy.string(), "01:02:03");
    EXPECT_NE(copy.rawData(), original.rawData());

    CHexStore target = storeOf({9});
    target = original;
    EXPECT_EQ(target.string(), "01:02:03");
    target.push_back(4);
    // Had the assignment shared storage, the byte pushed to target could show up here.
    EXPECT_EQ(original.size(), 3u);
    // Self-assignment has to leave the content alone; clearing the target before copying would
    // lose all four bytes.
    target = target;
    EXPECT_EQ(target.string(), "01:02:03:04");
}

TEST(CHexStoreAssign, TextResetsTheSeparatorFirst) {
    CHexStore h(0, ":");
    // The colon text still parses after the reset to "-", since only the separator's length
    // counts, but the store writes dashes from then on.
    h = "01:02";
    EXPECT_EQ(bytesOf(h), (Bytes{0x01, 0x02}));
    EXPECT_EQ(h.string(), "01-02");
}

TEST(CHexStoreAssign, SetSeparatorKeepsTheBytes) {
    CHexStore h("0A-0B");
    // Only the text form changes; the bytes are not parsed again.
    h.setSeparator(", ");
    EXPECT_EQ(h.string(), "0A, 0B");
}

TEST(CHexStoreSet, ReplacesTheBytes) {
    CHexStore h = storeOf({1, 2, 3});
    const unsigned char bytes[] = {7, 8};
    h.set(bytes, 2);
    EXPECT_EQ(bytesOf(h), (Bytes{7, 8}));
    // Null empties the store whatever the count says, and a zero count with valid bytes does the
    // same further down.
    h.set(nullptr, 5);
    EXPECT_TRUE(h.isEmpty());
    h = storeOf({1, 2});
    h.set(bytes, 0);
    EXPECT_TRUE(h.isEmpty());
}

TEST(CHexStoreSet, TakesBytesFromItsOwnStorage) {
    CHexStore h = storeOf({1, 2, 3, 4});
    // The source range lies inside the storage being replaced, so it must be read before anything
    // is cleared or overwritten: offset 1 and length 2 of {1, 2, 3, 4} give {2, 3}.
    h.set(h.data() + 1, 2);
    EXPECT_EQ(bytesOf(h), (Bytes{2, 3}));
    h.set(h.data(), h.size());
    EXPECT_EQ(bytesOf(h), (Bytes{2, 3}));
}

TEST(CHexStoreSet, TakesTheAddressBytesInNetworkOrder) {
    // Seventeen bytes are one more than an IPv6 address has, so a leftover old byte would show in
    // either result.
    CHexStore h = storeOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
    h.set(qel::CIPAddress("192.168.1.10"));
    EXPECT_EQ(h.string(), "C0-A8-01-0A");
    // The "::" stands for four zero groups, which become the eight 00 bytes in the middle.
    h.set(qel::CIPAddress("2001:db8::ff00:1"));
    EXPECT_EQ(h.string(), "20-01-0D-B8-00-00-00-00-00-00-00-00-FF-00-00-01");
}

TEST(CHexStoreSet, AddressThatIsNotSetFailsAndKeepsTheBytes) {
    CHexStore h("0A-0B");
    const qel::CIPAddress unset(255);
    // The address refuses before the store gives up its content, so a caller that catches the
    // failure still has the old bytes.
    expectFailure([&] { h.set(unset); }, "Illegal operation.",
                  "Unknown address types cannot provide raw address values.");
    EXPECT_EQ(h.string(), "0A-0B");
}

TEST(CHexStoreCompare, IgnoresTheSeparator) {
    const CHexStore colon("0A:0B", ":");
    const CHexStore dash("0A-0B");
    EXPECT_TRUE(colon == dash);
    EXPECT_FALSE(colon != dash);
    // When one store is a prefix of the other, the shorter one is less.
    EXPECT_TRUE(CHexStore("01-02") < CHexStore("01-02-00"));
    EXPECT_TRUE(CHexStore("01-02") < CHexStore("01-03"));
    // The first differing byte decides before length does: 02 beats 01 although the right side is
    // longer.
    EXPECT_TRUE(CHexStore("02") > CHexStore("01-FF"));
    EXPECT_TRUE(CHexStore("02") >= CHexStore("02"));
    // Bytes compare as unsigned; as signed values 0x80 would be negative and sort below 01.
    EXPECT_TRUE(CHexStore("01") <= CHexStore("80"));
    EXPECT_FALSE(CHexStore("80") <= CHexStore("7F"));
}

TEST(CHexStoreRead, DataIsNullWhenEmptyRawDataNever) {
    CHexStore h;
    EXPECT_EQ(h.data(), nullptr);
    EXPECT_NE(h.rawData(), nullptr);
    const CHexStore& ch = h;
    EXPECT_EQ(ch.data(), nullptr);
    h.push_back(0x5A);
    // Once there is content, both accessors give the same address; they differ only for an empty
    // store.
    EXPECT_EQ(h.data(), h.rawData());
    // Indexing yields a pointer to the byte, hence the dereference, and through a non-const store
    // it can be written.
    EXPECT_EQ(*h[0], 0x5A);
    *h[0] = 0x5B;
    EXPECT_EQ(*ch[0], 0x5B);
}

TEST(CHexStoreChange, PushPopAppendAssign) {
    CHexStore h;
    // Popping an empty store does nothing, so callers need no size check first.
    h.pop_back();
    EXPECT_TRUE(h.isEmpty());
    h.push_back(0x01);
    h.push_back(0x02);
    h.pop_back();
    const unsigned char more[] = {0xA0, 0xA1};
    h.append(more, 2);
    // A null source adds nothing, even with a count of 3.
    h.append(nullptr, 3);
    // The cast picks the overload that repeats a byte. Its order is byte, then count, the reverse
    // of assign() below, so swapped arguments are an easy slip.
    h.append(static_cast<unsigned char>(0xFF), 2);
    EXPECT_EQ(h.string(), "01-A0-A1-FF-FF");
    h.assign(3, 0x00);
    EXPECT_EQ(h.string(), "00-00-00");
}

TEST(CHexStoreChange, InsertBeforeTheIteratorsPosition) {
    CHexStore h("01-02-03");
    h.insert(h.begin(), 0xA0);
    EXPECT_EQ(h.string(), "A0-01-02-03");
    // A fresh iterator is taken after the insertion; two steps put it on 02, so B0 lands between
    // 01 and 02.
    auto it = h.begin();
    ++it;
    ++it;
    h.insert(it, 0xB0);
    EXPECT_EQ(h.string(), "A0-01-B0-02-03");
    h.insert(h.end(), 0xC0);
    EXPECT_EQ(h.string(), "A0-01-B0-02-03-C0");
    CHexStore empty;
    empty.insert(empty.begin(), 0xD0);
    EXPECT_EQ(empty.string(), "D0");
    CHexStore other("01-02-03-04-05");
    auto far = other.begin();
    // Four steps reach the fifth byte, a position that the one-byte store below does not have.
    for (int i = 0; i < 4; ++i)
        ++far;
    CHexStore shortStore("0E");
    shortStore.insert(far, 0xF0); // another store's iterator appends
    EXPECT_EQ(shortStore.string(), "0E-F0");
}

TEST(CHexStoreChange, ClearZeroFillsAndKeepsCapacity) {
    CHexStore h(100);
    h.append(static_cast<unsigned char>(0xCC), 100);
    h.clear();
    EXPECT_TRUE(h.isEmpty());
    EXPECT_EQ(h.capacity(), 100u);
    // Reads all 100 bytes through rawData(), since the size is already 0 and data() would be null.
    EXPECT_EQ(Bytes(h.rawData(), h.rawData() + 100), Bytes(100, 0));
}

TEST(CHexStoreChange, ConcatenationKeepsTheLeftSeparator) {
    const CHexStore left("01:02", ":");
    const CHexStore right("03-04");
    const CHexStore sum = left + right;
    EXPECT_EQ(sum.string(), "01:02:03:04");
    // The sum is a new store, so the left operand keeps its two bytes.
    EXPECT_EQ(left.string(), "01:02");
    // The chained += below works only because the operator returns the store itself; with a copy,
    // the second 03-04 would be lost.
    CHexStore grown("0A");
    (grown += right) += right;
    EXPECT_EQ(grown.string(), "0A-03-04-03-04");
    CHexStore self = storeOf(Bytes(40, 0x11));
    self += self; // grows past the inline storage while reading itself
    EXPECT_EQ(bytesOf(self), Bytes(80, 0x11));
}

TEST(CHexStoreIterate, VisitsEveryByte) {
    const CHexStore h("10-20-30");
    Bytes seen;
    for (auto it = h.begin(); it != h.end(); ++it)
        seen.push_back(**it);
    EXPECT_EQ(seen, (Bytes{0x10, 0x20, 0x30}));
    Bytes backwards;
    for (auto it = h.rbegin(); it != h.rend(); ++it)
        backwards.push_back(**it);
    EXPECT_EQ(backwards, (Bytes{0x30, 0x20, 0x10}));
}

TEST(CHexStoreObject, TextProtocolThroughTheBase) {
    CHexStore h;
    // Calls through the base reference have to reach the store's own parsing and writing.
    qel::CObject& object = h;
    object.fromString("0a-0b");
    EXPECT_EQ(object.toString(), "0A-0B");
    EXPECT_EQ(object.string(), "0A-0B");
    expectFailure([&] { object.fromString("0a-0q"); }, "Cannot convert character to nybble.",
                  "Invalid hexadecimal character 'q'.");
}

// The text form and parsing go through the digit operations of the object.
class CLowerHexStore : public CHexStore {
protected:
    void _byte2Hex(unsigned char byte, char* out) const override {
        // The base writes two upper-case digits; letters sort after '0' to '9', so the loop shifts
        // only A to F and leaves decimal digits as they are.
        CHexStore::_byte2Hex(byte, out);
        for (int i = 0; i < 2; ++i)
            if (out[i] >= 'A')
                out[i] = static_cast<char>(out[i] - 'A' + 'a');
    }
    unsigned char _hex2Byte(const char* text) const override {
        // The complement is computed as an int, and the cast cuts it back to one byte: 0x5A
        // becomes 0xA5.
        return static_cast<unsigned char>(~CHexStore::_hex2Byte(text));
    }
};

TEST(CHexStoreObject, DigitsComeFromTheDerivedClass) {
    CLowerHexStore h;
    // Reading 00 and 5a through the override stores FF and A5, and writing them through the other
    // gives lower case, so the result shows that both overrides were used.
    h.parse("00-5a");
    EXPECT_EQ(h.string(), "ff-a5");
}

} // namespace
