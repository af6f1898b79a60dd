/*
 * Checks which option tags a COptionOutputContext lets through once single tags, 64-tag windows or
 * a family's server control range are left out. One test compares excludeBits with repeated calls
 * of exclude; the others hold writesAll to writes, to a plain model or to fixed answers. The
 * context carries its exclusions, its server control setting and what it has judged, so the order
 * of calls changes what it can answer. Exclusions take signed tags while writes takes unsigned
 * ones: -256 and 0xFFFFFF00 are the same header tag.
 */
#include "class_b/dhcp/dhcp_base/COptionOutputContext.h"
#include "class_b/dhcp/dhcp_base/tests/support/TestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace qel;

namespace {

// Adds in unsigned arithmetic so that a window may run past INT32_MAX without signed overflow:
// INT32_MAX - 1 plus 3 gives INT32_MIN + 1. An offset of ~0u steps back by one.
int32_t plus(int32_t base, uint32_t offset) {
    return static_cast<int32_t>(static_cast<uint32_t>(base) + offset);
}

// Builds the same exclusions twice, once through excludeBits and once tag by tag, and requires
// equal answers for every probe. The second context serves as the reference, so no expected values
// are written out.
TEST(COptionOutputContextExcludeBits, LeavesOutWhatExcludingEachTagLeavesOut) {
    struct Case {
        const char* name;
        std::vector<int32_t> before; // left out first, one by one
        int32_t base;
        uint64_t bits;
    };
    // Bit i stands for the tag base + i. With base -256, 0b11101 leaves out -256, -254, -253 and
    // -252 but not -255. The case across the wrap leaves out INT32_MAX - 1, INT32_MAX, INT32_MIN
    // and INT32_MIN + 1, so its window covers both ends of the signed range.
    const Case cases[] = {
        {"a message header", {}, -256, 0b11},
        {"a relay header", {}, -256, 0b11101},
        {"no bits", {}, -256, 0},
        {"no bits after others", {7, 9}, -256, 0},
        {"the whole window", {}, 100, ~uint64_t{0}},
        {"its last place alone", {}, 100, uint64_t{1} << 63},
        {"across the wrap", {}, INT32_MAX - 1, 0b1111},
        {"after tags inside the window it makes", {-250}, -256, 0b11101},
        {"after a window elsewhere", {1000, 5000}, -256, 0b11101},
        {"after every bit's tag already", {-256, -254, -253, -252}, -256, 0b11101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COptionOutputContext bits, each;
        // Both contexts get the earlier tags in the same way, so a later difference can come only
        // from excludeBits.
        for (int32_t tag : c.before) {
            bits.exclude(tag);
            each.exclude(tag);
        }
        bits.excludeBits(c.base, c.bits);
        std::vector<int32_t> probes = c.before;
        // All 64 places are probed, whether their bit is set or not, so a tag wrongly left out
        // inside the window shows as well as one wrongly written.
        for (uint32_t i = 0; i < 64; ++i) {
            if ((c.bits >> i & 1) != 0)
                each.exclude(plus(c.base, i));
            probes.push_back(plus(c.base, i));
        }
        // Loops over a copy, because appending to probes while iterating over it would invalidate
        // the iterators. Each probe gains its two neighbours, which catches exclusions that are
        // one tag too wide.
        for (int32_t tag : std::vector<int32_t>(probes)) {
            probes.push_back(plus(tag, 1));
            probes.push_back(plus(tag, ~0u));
        }
        // base + 64 is the first tag beyond the window and base + 200 lies well clear of it; the
        // fixed tags cover zero and both ends of the signed range.
        for (int32_t tag : {0, 1, INT32_MIN, INT32_MAX, plus(c.base, 64), plus(c.base, 200)})
            probes.push_back(tag);
        for (int32_t tag : probes)
            ASSERT_EQ(bits.isExcluded(tag), each.isExcluded(tag)) << tag;
        // What is left out later adds to it as it adds to the one made tag by tag.
        for (int32_t tag : {plus(c.base, 70), -1, 3}) {
            bits.exclude(tag);
            each.exclude(tag);
        }
        // Asking the same probes again shows that the later exclusions have not disturbed the
        // answers for the window.
        for (int32_t tag : probes)
            ASSERT_EQ(bits.isExcluded(tag), each.isExcluded(tag)) << tag;
        // A restart has to drop the window and the single tags together, so no probe may still be
        // left out.
        bits.restart(nullptr);
        for (int32_t tag : probes)
            ASSERT_FALSE(bits.isExcluded(tag)) << tag;
    }
}

// The promise runs one way: when writesAll is true, writes must be true for the tags of the range,
// while false may simply mean that it cannot tell. Only a few answers are pinned exactly.
TEST(COptionOutputContextWritesAll, HoldsOnlyWhereWritesHoldsForEveryTagOfTheRange) {
    dhcp::test::TestContext six(6), four(4);
    using SetUp = std::function<void(COptionOutputContext&)>;
    // Server control left out, with the context judged (as the first write of its option does).
    auto controlOff = [](const CDHCPContext* judged) {
        // The pointer is captured by value, since the parameter is gone by the time the set-up
        // runs; six and four outlive the set-ups.
        return [judged](COptionOutputContext& c) {
            // The setting comes before the call of writes, so that the context is judged with
            // server control already left out.
            c.setIncludeServerControl(false);
            c.writes(judged, 1);
        };
    };
    const struct {
        const char* name;
        SetUp setUp;
    } setUps[] = {
        {"nothing left out", [](COptionOutputContext&) {}},
        {"a relay header left out", [](COptionOutputContext& c) { c.excludeBits(-256, 0b11101); }},
        {"a tag left out", [](COptionOutputContext& c) { c.exclude(2); }},
        {"tags far apart left out",
         [](COptionOutputContext& c) {
             c.exclude(5);
             c.exclude(100500);
         }},
        {"server control left out", controlOff(&six)},
        {"server control of the other family left out", controlOff(&four)},
        {"server control left out, not judged yet",
         [](COptionOutputContext& c) { c.setIncludeServerControl(false); }},
        {"server control and a header left out",
         [&](COptionOutputContext& c) {
             // Leaves the header bits out after the judging, so writesAll has to combine both
             // kinds of exclusion.
             controlOff(&six)(c);
             c.excludeBits(-256, 0b11);
         }},
    };
    // The ranges are inclusive. {99999, 100000} straddles the start of family 6's server control
    // tags, {INT32_MAX, 0x80000000} the point where a tag turns negative as a signed number, and
    // {4, 1} is reversed and so holds no tag.
    const struct {
        uint32_t low, high;
    } ranges[] = {{1, 4},           {2, 2},           {0, 1},          {3, 8},
                  {6, 65535},       {99999, 100000},  {102999, 103000}, {103000, 200000},
                  {0, INT32_MAX},   {INT32_MAX, 0x80000000u}, {4, 1},
                  // The header tags of a relay layer, and the highest tags.
                  {0xFFFFFF00u, 0xFFFFFF04u}, {0xFFFFFF00u, 0xFFFFFFFFu}};
    // What writesAll says for {1, 4}, the fields of an IA, in each set-up above.
    const bool fieldsWritten[] = {true, true, false, true, true, false, false, true};
    // Keeps the answers in step with the set-ups, which are matched by index. The false entries
    // are index 2, where tag 2 lies within 1 to 4, index 5, where only the other family was
    // judged, and index 6, where nothing was judged.
    static_assert(std::size(fieldsWritten) == std::size(setUps));
    for (size_t i = 0; i < std::size(setUps); ++i) {
        SCOPED_TRACE(setUps[i].name);
        for (const auto& range : ranges) {
            SCOPED_TRACE(std::to_string(range.low) + " to " + std::to_string(range.high));
            // Each pair needs a fresh context: the calls of writes below judge six, which would
            // change the answers of the set-ups where it is not judged yet.
            COptionOutputContext context;
            setUps[i].setUp(context);
            const bool all = context.writesAll(&six, range.low, range.high);
            if (range.low == 1 && range.high == 4)
                EXPECT_EQ(all, fieldsWritten[i]);
            // With nothing left out, the header range has to be answered true as well, although
            // its tags are negative when signed.
            if (range.low == 0xFFFFFF00u && range.high == 0xFFFFFF04u && i == 0)
                EXPECT_TRUE(all);
            // A false answer promises nothing about single tags, so there is nothing to compare.
            if (!all)
                continue;
            // Each tag of the range, the ends and those around what is left out, as writes
            // answers it (which judges what it has not yet).
            std::vector<uint32_t> tags;
            // Walks inwards from both ends, at most 2001 tags each way, so that huge ranges stay
            // affordable. The second bound keeps k inside the range: {1, 4} stops at k = 3 and
            // asks each tag twice.
            for (uint32_t k = 0; k <= 2000 && k <= range.high - range.low; ++k) {
                tags.push_back(range.low + k);
                tags.push_back(range.high - k);
            }
            for (const uint32_t t : {2u, 5u, 99999u, 100000u, 102999u, 103000u, 100500u,
                                     0xFFFFFF00u, 0xFFFFFF02u, 0xFFFFFF04u})
                if (t >= range.low && t <= range.high)
                    tags.push_back(t);
            for (const uint32_t t : tags)
                EXPECT_TRUE(context.writes(&six, t)) << t;
        }
    }
}

/// writes and writesAll against a plain model of what is left out, over sequences of the
/// operations a write makes: the answers given at once for the usual tags match the answers
/// worked out tag by tag, whatever was left out and judged before.
TEST(COptionOutputContextWrites, AnswersAsTheTagsLeftOutAndTheServerControlSettingSay) {
    dhcp::test::TestContext six(6), four(4), otherSix(6);
    // The position in this array is what a kAsk step names: 0 and 2 are two contexts of family 6,
    // 1 is family 4. The null entry has no family, so the model applies only the exclusions to it.
    const CDHCPContext* const contexts[] = {&six, &four, &otherSix, nullptr};
    enum Kind { kInclude, kExclude, kBits, kRestart, kAsk };
    struct Step {
        Kind kind;
        int64_t a = 0;    // the setting, the tag, the base, or the context's index
        uint64_t b = 0;   // the bits, or the tag asked
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Tags from 70000 to 108883, 997 apart, so they lie below, inside and above family 6's server
    // control range and no two are neighbours.
    std::vector<Step> manyFarApart;
    for (int32_t k = 0; k < 40; ++k)
        manyFarApart.push_back({kExclude, 70000 + 997 * k});
    // Steps run in order on one output. Several cases turn on that order: leaving out 99998 and
    // then 0 after judging must lower what is known to be written each time, and base -2 with
    // 0b1111 leaves out -2, -1, 0 and 1, reaching the usual tags from the header side.
    const Case cases[] = {
        {"nothing left out", {}},
        {"tags left out, server control written",
         {{kExclude, 7}, {kAsk, 0, 1}, {kExclude, 100}, {kRestart}, {kExclude, 3}}},
        {"server control left out", {{kInclude, 0}}},
        {"server control and headers left out, restarted",
         {{kInclude, 0},
          {kAsk, 0, 1},
          {kBits, -256, 0b11101},
          {kExclude, 50},
          {kRestart},
          {kBits, -256, 0b11},
          {kAsk, 1, 1}}},
        {"tags left out on both sides of 0",
         {{kExclude, -3}, {kExclude, 5}, {kAsk, 0, 9}, {kInclude, 0}, {kAsk, 1, 9}}},
        {"header bits that wrap round to 0", {{kInclude, 0}, {kBits, -2, 0b1111}}},
        {"header bits that wrap, after judging",
         {{kInclude, 0}, {kAsk, 0, 5}, {kBits, -2, 0b1111}}},
        {"server control switched after a context was judged",
         {{kInclude, 0}, {kAsk, 0, 1}, {kInclude, 1}, {kAsk, 0, 1}, {kInclude, 0}}},
        {"a lower tag left out once the context was judged",
         {{kInclude, 0}, {kAsk, 0, 1}, {kExclude, 99998}, {kExclude, 0}}},
        {"the highest tag left out", {{kExclude, -1}, {kAsk, 0, 1}}},
        {"the control range's own ends left out",
         {{kInclude, 0}, {kExclude, 100000}, {kExclude, 99999}, {kAsk, 0, 1}}},
        {"tags left out far apart, beyond those kept in place", manyFarApart},
        {"another context of the family judged in turn",
         {{kInclude, 0}, {kAsk, 0, 1}, {kAsk, 2, 1}, {kExclude, 4}, {kAsk, 0, 1}}},
    };
    std::vector<uint32_t> probes = {0,      1,      2,      3,      4,          5,
                                    6,      7,      8,      50,     99,         100,
                                    101,    999,    1000,   2999,   3000,       65535,
                                    99998,  99999,  100000, 100001, 102999,     103000,
                                    0x7FFFFFFFu, 0x80000000u, 0xFFFFFEFFu, 0xFFFFFFFEu,
                                    0xFFFFFFFFu};
    for (uint32_t t = 0xFFFFFF00u; t <= 0xFFFFFF05u; ++t)
        probes.push_back(t);
    // Probes each scattered tag and its two neighbours, so both the exclusion and the gaps beside
    // it are tested.
    for (const Step& step : manyFarApart)
        for (int64_t d = -1; d <= 1; ++d)
            probes.push_back(static_cast<uint32_t>(step.a + d));
    const struct {
        uint32_t low, high;
    } ranges[] = {{0, 1},         {1, 4},          {0, 99998},      {0, 99999},
                  {0, 100000},    {5, 7},          {6, 65535},      {103000, 200000},
                  {0, 0xFFFFFFFEu}, {0xFFFFFF00u, 0xFFFFFF04u}, {0xFFFFFF00u, 0xFFFFFFFFu},
                  {4, 1}};
    // Each case with no root option and with one of a context, whose tags are open at once.
    COptionPtr root = six.store();
    // Holds plain pointers into cases and to the option owned by root, both of which outlive the
    // loop over the runs.
    std::vector<std::pair<const Case*, COption*>> runs;
    for (const Case& c : cases) {
        runs.emplace_back(&c, nullptr);
        runs.emplace_back(&c, root.get());
    }
    for (const auto& [run, rootOption] : runs) {
        const Case& c = *run;
        SCOPED_TRACE(std::string(c.name) + (rootOption != nullptr ? ", with a root" : ""));
        COptionOutputContext output(rootOption);
        // The model starts as a new output does: server control written and nothing left out. Each
        // step below must change the model and the output alike, or the next check fails.
        bool include = true;
        std::set<int32_t> excluded;
        // Works the answer out from scratch: a tag is refused if server control is off and the tag
        // lies in the family's range, ends included, or if it is in the set. The cast matches the
        // set's signed tags, so 0xFFFFFFFF is looked up as -1.
        auto expected = [&](const CDHCPContext* context, uint32_t tag) {
            if (!include && context != nullptr) {
                uint32_t low = 0, high = 0;
                CDHCPContext::serverControlRange(context->family(), low, high);
                if (tag >= low && tag <= high)
                    return false;
            }
            return excluded.count(static_cast<int32_t>(tag)) == 0;
        };
        // A failed ASSERT leaves only this lambda, not the test, so the later steps still run and
        // may report failures that follow from the first.
        auto check = [&](const std::string& when) {
            SCOPED_TRACE(when);
            // Each context asked in turn, every probe twice: once as the first of its context
            // (which judges it) and once more with its context judged.
            for (const CDHCPContext* context : contexts)
                for (int round = 0; round < 2; ++round)
                    for (uint32_t tag : probes)
                        ASSERT_EQ(output.writes(context, tag), expected(context, tag))
                            << "context " << (context == nullptr ? 0 : context->family().value())
                            << ", tag " << tag;
            for (const CDHCPContext* context : contexts) {
                // The loop above ended with the null context, so this asks with the present one
                // again before its ranges are tried.
                output.writes(context, 1);
                for (const auto& range : ranges) {
                    if (!output.writesAll(context, range.low, range.high))
                        continue;
                    // A reversed range must not be answered true, which is what {4, 1} tests.
                    ASSERT_LE(range.low, range.high);
                    for (uint32_t tag : probes) {
                        if (tag >= range.low && tag <= range.high) {
                            ASSERT_TRUE(expected(context, tag))
                                << range.low << " to " << range.high << ": " << tag;
                        }
                    }
                    // The ends are asked separately because not all of them are probes; 200000,
                    // for one, is not.
                    for (uint32_t tag : {range.low, range.high})
                        ASSERT_TRUE(expected(context, tag)) << tag;
                }
            }
        };
        check("before any step");
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            switch (step.kind) {
            case kInclude:
                include = step.a != 0;
                output.setIncludeServerControl(include);
                break;
            case kExclude:
                excluded.insert(static_cast<int32_t>(step.a));
                output.exclude(static_cast<int32_t>(step.a));
                break;
            case kBits:
                // Adds tag by tag with wrapping, so the model does not depend on how excludeBits
                // stores a window.
                for (uint32_t k = 0; k < 64; ++k)
                    if ((step.b >> k & 1) != 0)
                        excluded.insert(plus(static_cast<int32_t>(step.a), k));
                output.excludeBits(static_cast<int32_t>(step.a), step.b);
                break;
            case kRestart:
                // Only the exclusions are forgotten; include stays as it was, so a restart must
                // keep the server control setting.
                excluded.clear();
                output.restart(nullptr);
                break;
            case kAsk:
                // The answer is ignored, since the step matters for what it leaves judged. Each
                // check ends with the null context, so this makes a chosen context the last one
                // asked before the next operation.
                output.writes(contexts[step.a], static_cast<uint32_t>(step.b));
                break;
            }
            check("after step " + std::to_string(i));
        }
    }
}

/// The usual tags of a judged context are known to be written as a whole (the runs of fields
/// and options that skip asking one by one): below the server control range when it is left
/// out, below the lowest tag left out otherwise.
TEST(COptionOutputContextWritesAll, HoldsForTheUsualTagsOnceTheContextIsJudged) {
    dhcp::test::TestContext six(6), four(4);
    COptionOutputContext output;
    output.setIncludeServerControl(false);
    // Judges six for server control; without it, writesAll would have no ground for a true answer
    // on this output.
    output.writes(&six, 1);
    // These header tags are the highest ones when unsigned, so leaving them out must not cost the
    // answer for 0 to 99999.
    output.excludeBits(-256, 0b11101);
    EXPECT_TRUE(output.writesAll(&six, 0, 99999));
    EXPECT_FALSE(output.writesAll(&six, 0, 100000));
    EXPECT_FALSE(output.writesAll(&six, 0xFFFFFF00u, 0xFFFFFF00u));
    EXPECT_FALSE(output.writesAll(&four, 0, 1)); // not judged yet
    // One tag left out after judging splits the known range: 0 to 2 and 4 to 99999 still hold as
    // wholes, while any range containing 3 does not.
    output.exclude(3);
    EXPECT_TRUE(output.writesAll(&six, 0, 2));
    EXPECT_FALSE(output.writesAll(&six, 0, 3));
    EXPECT_TRUE(output.writesAll(&six, 4, 99999));
    // Restarting brings tag 3 back but keeps the judgement of six: the next line expects true
    // without a new call of writes.
    output.restart(nullptr);
    EXPECT_TRUE(output.writesAll(&six, 0, 99999));
    // Leaving server control out affects only its own range, so the tags from 103000 up are still
    // written as a whole.
    EXPECT_TRUE(output.writesAll(&six, 103000, 0x7FFFFFFFu));
}

} // namespace
