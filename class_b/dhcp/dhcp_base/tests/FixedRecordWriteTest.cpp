// class_b/dhcp/dhcp_base/tests/FixedRecordWriteTest.cpp
// Fixed-offset records written through the kept flat table of a shared definition beside the
// same records under an owned copy of it, which writes through the table itself: the same
// bytes (gaps left as they were) and the same refusals, whatever the fields, their order,
// their filter and the room given. The flat table itself: made once, from every thread alike,
// and never carried into a copy.
#include "class_b/dhcp/dhcp_base/CFixedOffsetStorage.h"
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

using namespace qel;

using namespace dhcp::test;
using qel::test::expectFailure;

namespace {

/// The whole buffer after a write (bytes past the end stay 0xEE), where the write ended, and
/// the refusal's texts when it refused.
struct Outcome {
    std::string buffer;
    long end = -1;
    std::string refusal;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "[" << o.buffer << "] end " << o.end << " refusal '" << o.refusal << "'";
}

Outcome attempt(uint32_t capacity, const std::function<uint8_t*(uint8_t*, uint32_t)>& write) {
    std::vector<uint8_t> buffer(capacity + 8, 0xEE);
    Outcome o;
    try {
        o.end = static_cast<long>(write(buffer.data(), capacity) - buffer.data());
    } catch (qel::CException& e) {
        o.refusal = e.message().text() + " / " + e.reason().text();
    }
    o.buffer = hex(buffer);
    return o;
}

/// One field to append: its tag and value text (none: no value).
struct Field {
    uint32_t tag;
    const char* text;
};

/// A context of the family with record 20 (fields 1: 32-bit at 0, 2 and 3: times at 4 and 8,
/// 4: sub-options from 12 on), whose tag is none of its fields'.
struct Records {
    static constexpr const char* kUsualTable = "\"1,0,4\",\"2,4,4\",\"3,8,4\",\"4,12,0\"";
    explicit Records(int family, const std::string& recordKeys = "",
                     const std::string& firstType = "32bit", const std::string& firstKeys = "",
                     const std::string& containerKeys = "",
                     const std::string& table = kUsualTable)
        : context(family) {
        context.define("tagpath=20\ntype=fixed_offset\nname=record\nfixed_offsets=" + table +
                       "\n" + recordKeys);
        context.define("20/1", firstType, "id", firstKeys);
        context.define("20/2", "time", "t1");
        context.define("20/3", "time", "t2");
        context.define("20/4", "subencoded", "options", containerKeys);
        context.define("20/4/5", "8bit", "inner");
    }
    /// The record with the fields in their order; `owned` gives it its own copy of the
    /// definition.
    COptionPtr make(const std::vector<Field>& fields, bool owned) {
        COptionPtr record = context.create(20);
        for (const Field& f : fields) {
            COptionPtr field = record->append(context.create(f.tag, record.get()), CTagPath());
            if (f.text != nullptr)
                field->string(std::string(f.text));
        }
        if (owned)
            record->attributes();
        return record;
    }
    TestContext context;
};

/// The value write (or, `whole`, the whole write) of a record, with a fresh output context
/// that leaves out `excluded` (0: nothing) and server control options.
Outcome writeOf(COptionPtr record, uint32_t capacity, uint32_t excluded, bool whole) {
    return attempt(capacity, [&](uint8_t* out, uint32_t room) {
        COptionOutputContext output(record.get());
        output.setIncludeServerControl(false);
        if (excluded != 0)
            output.exclude(static_cast<int32_t>(excluded));
        return whole ? record->fullOutput(out, room, output)
                     : record->valueOutput(out, room, output);
    });
}
Outcome writeValueOf(COptionPtr record, uint32_t capacity, uint32_t excluded) {
    return writeOf(record, capacity, excluded, false);
}
Outcome writeWholeOf(COptionPtr record, uint32_t capacity, uint32_t excluded) {
    return writeOf(record, capacity, excluded, true);
}

/// Both ways of a record compared at the room that fits it, at one byte less and at no room,
/// for its value and for the whole option; the value at full room is `value` (gaps "EE"), or
/// the write refuses with `refusal`.
void expectBothWays(Records& records, const std::vector<Field>& fields, uint32_t excluded,
                    const std::string& value, const std::string& refusal,
                    const std::function<void(COption&)>& change = nullptr) {
    COptionPtr shared = records.make(fields, false);
    COptionPtr owned = records.make(fields, true);
    ASSERT_TRUE(shared->sharesDefinition());
    ASSERT_FALSE(owned->sharesDefinition());
    if (change) {
        change(*shared.get());
        change(*owned.get());
    }
    const Outcome full = writeValueOf(shared, 64, excluded);
    EXPECT_EQ(full.refusal, refusal);
    if (refusal.empty() && !value.empty()) {
        ASSERT_GT(full.end, 0);
        EXPECT_EQ(full.buffer.substr(0, static_cast<size_t>(full.end) * 3 - 1), value);
    }
    const uint32_t fits = full.end < 0 ? 64 : static_cast<uint32_t>(full.end);

    for (uint32_t capacity : {64u, fits, fits == 0 ? 0u : fits - 1, 0u}) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        EXPECT_EQ(writeValueOf(shared, capacity, excluded), writeValueOf(owned, capacity, excluded));
        const uint32_t whole = capacity + (records.context.familyObject()._family == 4 ? 2 : 4);
        EXPECT_EQ(writeWholeOf(shared, whole, excluded), writeWholeOf(owned, whole, excluded));
        EXPECT_EQ(writeWholeOf(shared, capacity, excluded), writeWholeOf(owned, capacity, excluded));
    }
}

TEST(FixedRecordWrite, SharedAndOwnedDefinitionsWriteTheSameRecords) {
    const std::string timesTooLong =
        "Cannot output binary data for option 20/2. / Output buffer is too small.";
    struct Case {
        const char* name;
        const char* recordKeys;
        std::vector<Field> fields;
        uint32_t excluded;
        const char* value;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"in table order", "", {{1, "16909060"}, {2, "3600"}, {3, "infinite"}, {4, nullptr}}, 0,
         "01 02 03 04 00 00 0E 10 FF FF FF FF", ""},
        {"a field missing", "", {{1, "1"}, {3, "2"}}, 0, "00 00 00 01 EE EE EE EE 00 00 00 02", ""},
        {"out of order", "", {{3, "3"}, {1, "1"}, {2, "2"}}, 0,
         "00 00 00 01 00 00 00 02 00 00 00 03", ""},
        {"only the last field", "", {{3, "4294967295"}}, 0, "EE EE EE EE EE EE EE EE FF FF FF FF",
         ""},
        {"a field left out by the filter", "", {{1, "1"}, {2, "2"}, {3, "3"}}, 2,
         "00 00 00 01 EE EE EE EE 00 00 00 03", ""},
        {"the last field left out", "", {{1, "1"}, {2, "2"}, {3, "3"}}, 3,
         "00 00 00 01 00 00 00 02", ""},
        {"a field met again, not arrayed", "", {{1, "1"}, {2, "2"}, {1, "7"}}, 0,
         "00 00 00 07 00 00 00 02", ""},
        {"arrayed: a field met again begins a record", "arrayed=true\n",
         {{1, "1"}, {2, "2"}, {1, "3"}}, 0, "00 00 00 01 00 00 00 02 00 00 00 03", ""},
        {"arrayed: two records out of order", "arrayed=true\n",
         {{2, "2"}, {1, "1"}, {3, "3"}, {3, "6"}, {1, "4"}}, 0,
         "00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 EE EE EE EE 00 00 00 06", ""},
        {"sub-options with a member", "", {{1, "1"}, {4, nullptr}}, 0, "", ""},
        {"two times in one field", "", {{1, "1"}, {2, "2"}}, 0, "", timesTooLong},
        {"no offset for a field", "", {{1, "1"}, {5, "9"}}, 0, "",
         "Cannot output option 20/5. / No fixed offset for this option is defined."},
    };
    for (int family : {4, 6}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in family " + std::to_string(family));
            Records records(family, c.recordKeys);
            records.context.define("20/5", "8bit", "stray");
            std::function<void(COption&)> change;
            if (std::string(c.name) == "two times in one field")
                change = [](COption& record) {
                    record.find(CTagPath(2u))->storage<qel::CTimeT>().emplace_back(int64_t{5});
                };
            if (std::string(c.name) == "sub-options with a member")
                change = [&records](COption& record) {
                    COptionPtr options = record.find(CTagPath(4u));
                    options->append(records.context.create(5, options.get()), CTagPath())
                        ->string(std::string("9"));
                };
            expectBothWays(records, c.fields, c.excluded, c.value, c.refusal, change);
        }
    }
}

TEST(FixedRecordWrite, NoRoomForTheLastFieldRefusesTheRecord) {
    // The value size fits (a field is missing), the last field's offset does not.
    const std::string tooSmall =
        "Cannot output binary data for option 20. / Output buffer is too small.";
    const struct {
        const char* name;
        std::vector<Field> fields;
        uint32_t capacity;
        const char* refusal;
    } cases[] = {
        {"room for all", {{1, "1"}, {3, "3"}}, 12, ""},
        {"one byte short of the last field", {{1, "1"}, {3, "3"}}, 11, tooSmall.c_str()},
        {"the last field alone, short", {{3, "3"}}, 8, tooSmall.c_str()},
        {"short of the value size", {{1, "1"}, {2, "2"}, {3, "3"}}, 11, tooSmall.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Records records(6);
        COptionPtr shared = records.make(c.fields, false);
        COptionPtr owned = records.make(c.fields, true);
        const Outcome fast = writeValueOf(shared, c.capacity, 0);
        EXPECT_EQ(fast.refusal, c.refusal);
        EXPECT_EQ(fast, writeValueOf(owned, c.capacity, 0));
        EXPECT_EQ(writeWholeOf(shared, c.capacity + 4, 0), writeWholeOf(owned, c.capacity + 4, 0));
    }
}

TEST(FixedRecordWrite, TablesOfEveryShapeWriteAsTheirOwnedCopies) {
    // The usual DHCPv6 shape (words at 0, 4, 8 ... then the sub-options right after them) is
    // known from the table; every other shape, field and room writes as the owned copy does.
    const struct {
        const char* name;
        const char* table;
        bool usualShape;
    } tables[] = {
        {"an IA_NA's", Records::kUsualTable, true},
        {"an IA_TA's", "\"1,0,4\",\"4,4,0\"", true},
        {"sub-options alone", "\"4,0,0\"", true},
        {"a gap before the sub-options", "\"1,0,4\",\"2,4,4\",\"3,8,4\",\"4,16,0\"", false},
        {"sub-options of a fixed length", "\"1,0,4\",\"2,4,4\",\"3,8,4\",\"4,12,4\"", false},
        {"no sub-options", "\"1,0,4\",\"2,4,4\",\"3,8,4\"", false},
        {"fields that overlap", "\"1,0,4\",\"2,0,4\",\"3,8,4\",\"4,12,0\"", false},
        {"a first field of 16 bytes", "\"1,0,16\",\"2,16,4\",\"3,20,4\",\"4,24,0\"", false},
        {"a word out of place", "\"1,0,4\",\"2,8,4\",\"3,4,4\",\"4,12,0\"", false},
    };
    const struct {
        const char* name;
        const char* firstType;
        const char* firstValue;
    } firsts[] = {{"a 32-bit id", "32bit", "16909060"},
                  {"a string id", "string", "abcd"},
                  {"an address id", "ipaddress", "2001:db8::1"}};
    const std::vector<std::vector<Field>> fieldLists = {
        {{1, nullptr}, {2, "3600"}, {3, "infinite"}, {4, nullptr}},
        {{1, nullptr}, {2, "1"}, {3, "2"}},
        {{1, nullptr}},
        {{1, nullptr}, {4, nullptr}},
        {{4, nullptr}},
        {{1, nullptr}, {3, "2"}, {4, nullptr}},
        {{2, "1"}, {1, nullptr}, {3, "2"}, {4, nullptr}},
    };
    for (const auto& t : tables)
        for (const auto& first : firsts)
            for (size_t f = 0; f < fieldLists.size(); ++f)
                for (uint32_t excluded : {0u, 1u, 4u}) {
                    SCOPED_TRACE(std::string(t.name) + " table, " + first.name + ", fields " +
                                 std::to_string(f) + ", left out " + std::to_string(excluded));
                    Records records(6, "", first.firstType, "", "", t.table);
                    std::vector<Field> fields = fieldLists[f];
                    for (Field& field : fields)
                        if (field.tag == 1)
                            field.text = first.firstValue;
                    COptionPtr shared = records.make(fields, false);
                    COptionPtr owned = records.make(fields, true);
                    EXPECT_EQ(shared->definition().fixedOffsets().flat().wordsThenOpen,
                              t.usualShape);
                    // The room that fits the whole write exactly, a byte less and a byte more.
                    const Outcome roomy = writeWholeOf(owned, 64, excluded);
                    const uint32_t fits =
                        roomy.end > 0 ? static_cast<uint32_t>(roomy.end) : 4;
                    for (uint32_t capacity : {64u, fits + 1, fits, fits - 1, 4u, 3u, 0u}) {
                        SCOPED_TRACE("capacity " + std::to_string(capacity));
                        EXPECT_EQ(writeWholeOf(shared, capacity, excluded),
                                  writeWholeOf(owned, capacity, excluded));
                    }
                    // A member in the sub-options: written by the general way.
                    if (!fields.empty() && fields.back().tag == 4) {
                        for (COptionPtr record : {shared, owned}) {
                            COptionPtr options = record->find(CTagPath(4u));
                            options->append(records.context.create(5, options.get()), CTagPath())
                                ->string(std::string("9"));
                        }
                        EXPECT_EQ(writeWholeOf(shared, 64, excluded),
                                  writeWholeOf(owned, 64, excluded));
                    }
                }
}

TEST(FixedRecordWrite, FieldsTheirOwnWritesRefuseOrWriteDifferently) {
    // Fields whose in-place write would differ from their own: each takes its own write.
    struct Case {
        const char* name;
        const char* firstType;
        const char* firstKeys;
        const char* containerKeys;
        std::vector<Field> fields;
        const char* value;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"a 24-bit field", "24bit", "", "", {{1, "65538"}, {2, "1"}}, "01 00 02 EE 00 00 00 01",
         ""},
        {"a 32-bit field with a length prefix", "32bit", "len_prefix_width=1\n", "",
         {{1, "5"}, {2, "1"}}, "00 00 00 05 00 00 00 01", ""},
        {"empty sub-options with a length prefix", "32bit", "", "len_prefix_width=1\n",
         {{1, "5"}, {4, nullptr}}, "00 00 00 05 EE EE EE EE EE EE EE EE 00", ""},
        {"a time past 32 bits", "32bit", "", "", {{1, "5"}, {2, "1"}}, "",
         "Cannot output binary data for option 20/2. / Time value 8589934592 does not fit in 32 "
         "bits."},
        {"a time below -1", "32bit", "", "", {{2, "1"}}, "",
         "Cannot output binary data for option 20/2. / Time value -2 does not fit in 32 bits."},
    };
    for (int family : {4, 6}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in family " + std::to_string(family));
            Records records(family, "", c.firstType, c.firstKeys, c.containerKeys);
            std::function<void(COption&)> change;
            const std::string name = c.name;
            if (name == "a time past 32 bits" || name == "a time below -1")
                change = [name](COption& record) {
                    record.find(CTagPath(2u))->storage<qel::CTimeT>().front() =
                        qel::CTimeT(name == "a time below -1" ? int64_t{-2} : int64_t{1} << 33);
                };
            expectBothWays(records, c.fields, 0, c.value, c.refusal, change);
        }
    }
}

TEST(FixedRecordWrite, OwnedDefinitionsChangedAfterReadingWriteWhatTheyNowSay) {
    Records records(6);
    const std::vector<uint8_t> value = bytes("00 00 00 01 00 00 00 02 00 00 00 03");
    // The shared table's flat form is made by a first write; the owned copies change later.
    COptionPtr first = records.context.create(20);
    readValue(first, value);
    EXPECT_EQ(hex(writeValue(first)), hex(value));

    // The record's own table: t1 and t2 change places, and the id field goes.
    COptionPtr moved = records.context.create(20);
    readValue(moved, value);
    CFixedOffsetStorage& table = moved->attributes().fixedOffsets();
    table[2].setOffset(8);
    table[3].setOffset(4);
    EXPECT_EQ(hex(writeValue(moved)), "00 00 00 01 00 00 00 03 00 00 00 02");
    table.erase(1);
    expectFailure(
        [&] { writeValue(moved); }, "Cannot output option 20/1.",
        "No fixed offset for this option is defined.");

    // A field's own definition: a new type leaves its class's write; a new tag has no offset.
    COptionPtr retyped = records.context.create(20);
    readValue(retyped, value);
    retyped->find(CTagPath(2u))->attributes().type().type() = COptionType::UINT8;
    EXPECT_EQ(hex(writeValue(retyped)), hex(value));
    retyped->find(CTagPath(3u))->attributes().setTagPath(CTagPath("20/9"));
    expectFailure([&] { writeValue(retyped); }, "Cannot output option 20/9.",
                  "No fixed offset for this option is defined.");

    // The shared definition is as it was.
    COptionPtr again = records.context.create(20);
    readValue(again, value);
    EXPECT_EQ(hex(writeValue(again)), hex(value));
}

TEST(FixedOffsetFlatTable, IsMadeOnceAlikeFromEveryThreadAndNotCopied) {
    CFixedOffsetStorage table;
    table.string("\"7,8,0\",\"2,0,4\",\"4294967295,4,2\"");
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<const std::vector<CFixedOffsetStorage::FlatEntry>*> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[i] = &table.flat();
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 1; i < kThreads; ++i)
        EXPECT_EQ(seen[i], seen[0]);
    auto text = [](const std::vector<CFixedOffsetStorage::FlatEntry>& flat) {
        std::string out;
        for (const auto& e : flat)
            out += std::to_string(e.tag) + "," + std::to_string(e.offset) + "," +
                   std::to_string(e.length) + ";";
        return out;
    };
    EXPECT_EQ(text(*seen[0]), "2,0,4;7,8,0;4294967295,4,2;");

    // A copy and an assignment start without it and see their own entries.
    CFixedOffsetStorage copy(table);
    copy[9] = CFixedRawOffset(9, 12, 1);
    EXPECT_EQ(text(copy.flat()), "2,0,4;7,8,0;9,12,1;4294967295,4,2;");
    CFixedOffsetStorage assigned;
    assigned.string("\"1,0,1\"");
    EXPECT_EQ(text(assigned.flat()), "1,0,1;");
    assigned = copy;
    EXPECT_EQ(text(assigned.flat()), "2,0,4;7,8,0;9,12,1;4294967295,4,2;");
    // New text makes it again.
    assigned.string("\"5,1,1\"");
    EXPECT_EQ(text(assigned.flat()), "5,1,1;");
    EXPECT_EQ(text(table.flat()), "2,0,4;7,8,0;4294967295,4,2;");
}

} // namespace
