// class_a/oodb/tests/CDBSelectSpecTest.cpp
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBBlobSegment.h"
#include "class_a/oodb/CDBRowRange.h"
#include "class_a/oodb/CDBSelectSpec.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>

using namespace qel;
using qel::test::expectFailure;

// Checks the plain value types used around a query: the select specification with its named
// arguments, the row range, and the blob segment with its growing buffer. Most tests set a value,
// copy or grow the object, and compare what was kept. For segments the thread running through the
// tests is the relation of length, capacity and reserve: appending grows the block by doubling,
// whereas advancing or setting the length only moves within the block there is and throws beyond
// it.
TEST(CDBSelectSpec, DefaultsAndArgumentLookups) {
    CDBSelectSpec spec;
    EXPECT_EQ(spec.kind(), 1);
    EXPECT_TRUE(spec.statement().empty() && spec.fields().empty() && spec.constraint().empty());
    // A missing argument yields this marker text instead of an exception, so callers have to
    // compare against it.
    EXPECT_EQ(spec.argument("PK"), "NO_VALUE_FOUND");
    spec.setArgument("Pk_Low", "5");
    EXPECT_EQ(spec.argument("PK_LOW"), "5");
    CStringMap sensitive(false);
    sensitive["NAME"] = "x";
    // Replaces the whole set, so "Pk_Low" is gone afterwards. Lookups still ignore case: the value
    // stored under "NAME" is found as "name".
    spec.setArguments(sensitive);
    EXPECT_EQ(spec.argument("name"), "x");
    EXPECT_EQ(spec.argument("pk_low"), "NO_VALUE_FOUND");
}

TEST(CDBSelectSpec, AssignmentKeepsTheTraverseTag) {
    CDBSelectSpec source;
    source.setStatement("HOST");
    source.setSelection("PK > 3");
    source.setFields("*");
    source.setArgument("PK", "4");
    source.setKind(2);
    source.setTraverseTag("T");
    source.setConstraint("NAME = ?");
    // Copied or moved, the target takes every member but the traverse tag, and its arguments
    // still compare without regard to case.
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "moved" : "copied");
        CDBSelectSpec target;
        target.setTraverseTag("U");
        // The move takes from a temporary copy, which leaves the source intact for the checks on
        // it after the loop.
        if (move)
            target = CDBSelectSpec(source);
        else
            target = source;
        EXPECT_EQ(target.traverseTag(), "U");
        EXPECT_EQ(target.statement(), "HOST");
        EXPECT_EQ(target.selection(), "PK > 3");
        EXPECT_EQ(target.fields(), "*");
        EXPECT_EQ(target.argument("pk"), "4");
        EXPECT_EQ(target.kind(), 2);
        EXPECT_EQ(target.constraint(), "NAME = ?");
        target.setArgument("name", "x");
        EXPECT_EQ(target.argument("NAME"), "x");
    }
    // Copy construction does take the traverse tag; only assignment leaves the target's own in
    // place.
    const CDBSelectSpec copy(source);
    EXPECT_EQ(copy.traverseTag(), "T");
    EXPECT_EQ(copy.argument("pk"), "4");
}

TEST(CDBRowRange, ValidOnlyWithBothBounds) {
    struct Case {
        int32_t lower, upper;
        bool valid;
    };
    // A bound of -1 means unset and makes the range invalid. The order of the bounds is not
    // checked, so 3 to 2 counts as valid.
    const Case cases[] = {{0, -1, false}, {0, 0, true}, {-1, 5, false}, {3, 2, true}};
    for (const auto& c : cases)
        EXPECT_EQ(CDBRowRange(c.lower, c.upper).isValid(), c.valid) << c.lower << "," << c.upper;
    const CDBRowRange none;
    EXPECT_EQ(none.lowerBound(), -1);
    EXPECT_EQ(none.upperBound(), -1);
    EXPECT_FALSE(none.isValid());
}

TEST(CDBBlobSegment, StartsInlineAndGrowsByDoubling) {
    CDBBlobSegment segment(4);
    EXPECT_EQ(segment.number(), 4);
    EXPECT_EQ(segment.capacity(), 1024u);
    EXPECT_EQ(segment.reserve(), 32u);
    EXPECT_TRUE(segment.isEmpty());
    segment.assign("abc");
    // Assigning a text stores its terminating zero too: three letters give a length of 4.
    // Appending 1500 bytes then makes 1504, which exceeds 1024 and doubles the capacity once.
    EXPECT_EQ(segment.length(), 4u);
    EXPECT_EQ(segment.byteAt(3), '\0');
    const std::string bytes(1500, 'x');
    segment.append(bytes.data(), bytes.size());
    EXPECT_EQ(segment.capacity(), 2048u);
    EXPECT_EQ(std::string(segment.data(), 3), "abc");
    const CDBBlobSegment copy(segment);
    EXPECT_EQ(copy.capacity(), 2048u);
    EXPECT_EQ(copy.length(), 1504u);
    EXPECT_EQ(copy.number(), 4);
    CDBBlobSegment full(1);
    // Single characters may fill the whole capacity, reserve included; only the 1025th doubles it.
    for (int i = 0; i < 1024; ++i)
        full.putChar('a');
    EXPECT_EQ(full.capacity(), 1024u);
    full.putChar('b');
    EXPECT_EQ(full.capacity(), 2048u);
    EXPECT_EQ(full.byteAt(1024), 'b');
    full.clear();
    EXPECT_EQ(full.length(), 0u);
    EXPECT_EQ(full.capacity(), 2048u);
    // Clearing wipes the bytes but keeps the enlarged block, so the former 'b' reads as zero.
    EXPECT_EQ(full.byteAt(1024), '\0');
    EXPECT_EQ(CDBBlobSegment::maxSize(), 4096u);
    EXPECT_EQ(CDBBlobSegment::maxSize(17), 4096u);
}

TEST(CDBBlobSegment, TextsOfAnyLengthKeepEveryByte) {
    // The sizes straddle the 16-bit limit. With the terminator, 65534 gives a length of 65535, the
    // last that fits 16 bits, and 65535 gives 65536, which a 16-bit length would turn into 0.
    for (size_t size : {0u, 65534u, 65535u, 65536u, 70000u}) {
        std::string text(size, 'q');
        if (size > 0)
            text.back() = 'z';
        CDBBlobSegment segment(0);
        segment.assign(text);
        ASSERT_EQ(segment.length(), size + 1) << size;
        EXPECT_EQ(std::string(segment.data(), size), text) << size;
        EXPECT_EQ(segment.byteAt(size), '\0') << size;
    }
}

TEST(CDBBlobSegment, RoomFreeAndAdvanceStayWithinTheCapacity) {
    CDBBlobSegment segment(2);
    EXPECT_EQ(segment.room(), 1024u - 32u);
    EXPECT_EQ(segment.free(), 992u);
    // advance returns the length from before the call, which is the offset of the newly counted
    // bytes. It may go into the reserve: 1000 plus 24 reaches 1024, although free was only 992.
    EXPECT_EQ(segment.advance(1000), 0u);
    EXPECT_EQ(segment.length(), 1000u);
    EXPECT_EQ(segment.free(), 0u) << "held bytes reach into the reserve";
    EXPECT_EQ(segment.advance(24), 1000u);
    const auto e = expectFailure<CDBException<1>>([&] { segment.advance(1); },
                                                  "Cannot advance blob segment 2 by 1 bytes.",
                                                  "The segment holds 1024 of 1024 bytes.");
    EXPECT_EQ(e.method(), "CDBBlobSegment::advance");
    // Adding this count to the length would wrap around to 1023 and seem to fit, so the limit has
    // to hold without relying on that sum.
    expectFailure<CDBException<1>>([&] { segment.advance(SIZE_MAX); },
                                   "Cannot advance blob segment 2 by " + std::to_string(SIZE_MAX) +
                                       " bytes.",
                                   "The segment holds 1024 of 1024 bytes.");
    EXPECT_EQ(segment.length(), 1024u);
    // A reserve larger than the capacity gives a room of 0; an unsigned subtraction would wrap to
    // a huge value.
    segment.setReserve(5000);
    EXPECT_EQ(segment.room(), 0u);
    EXPECT_EQ(segment.free(), 0u);
    segment.setLength(10);
    EXPECT_EQ(segment.length(), 10u);
    segment.setLength(1024);
    // Setting the length never grows the block, and a refused value leaves the old length in
    // place.
    expectFailure<CDBException<1>>([&] { segment.setLength(65536); },
                                   "Cannot set the length of blob segment 2 to 65536 bytes.",
                                   "The segment holds at most 1024 bytes.");
    EXPECT_EQ(segment.length(), 1024u);
}

TEST(CDBBlobSegment, AdvanceCountsBytesWrittenIntoTheBlock) {
    CDBBlobSegment segment(0);
    // With an explicit length no terminator is added, so the length is 2 and the next free byte is
    // at index 2.
    segment.assign("ab", 2);
    // Bytes written straight into the block do not belong to the content until advance counts
    // them.
    segment.data()[2] = 'c';
    segment.data()[3] = 'd';
    EXPECT_EQ(segment.advance(2), 2u);
    EXPECT_EQ(std::string(segment.data(), segment.length()), "abcd");
    segment.setLength(1);
    EXPECT_EQ(std::string(segment.data(), segment.length()), "a");
    EXPECT_EQ(segment.byteAt(3), 'd') << "shortening keeps the bytes";
}

TEST(CDBBlobSegment, ReserveForAndAppendSegment) {
    CDBBlobSegment a(0), b(1), target(2);
    const std::string big(3000, 'b');
    a.assign("x", 1);
    b.assign(big.data(), big.size());
    // The lengths 1 and 3000 add up to 3001, so the capacity doubles from 1024 to 4096 in advance,
    // and the appends below need no further growth. A null entry in the list is skipped.
    target.reserveFor({&a, &b, nullptr});
    EXPECT_EQ(target.capacity(), 4096u);
    target.appendSegment(a);
    target.appendSegment(b);
    EXPECT_EQ(target.length(), 3001u);
    EXPECT_EQ(target.byteAt(0), 'x');
    EXPECT_EQ(target.byteAt(3000), 'b');
    EXPECT_EQ(target.capacity(), 4096u);
    CDBBlobSegment assigned(9);
    assigned = target;
    // Assignment takes over the segment number as well, 2 in place of 9.
    EXPECT_EQ(assigned.number(), 2);
    EXPECT_EQ(assigned.length(), 3001u);
}

TEST(CDBBlobSegmentBuffer, GrowsByDoublingFromItsCapacity) {
    // A requested size below 1024 is raised to that minimum, while 5000 further down is taken as
    // it is.
    CDBBlobSegment::Buffer small(100);
    EXPECT_EQ(small.capacity(), 1024u);
    const std::string bytes(1500, 'y');
    small.append("ab", 2);
    small.append(bytes.data(), bytes.size());
    EXPECT_EQ(small.capacity(), 2048u);
    EXPECT_EQ(std::string(small.data(), 2), "ab");
    CDBBlobSegment::Buffer large(5000);
    EXPECT_EQ(large.capacity(), 5000u);
    // Growth doubles the present capacity, so a request for 6000 gives 10000 and not the requested
    // size.
    large.reserve(6000);
    EXPECT_EQ(large.capacity(), 10000u);
    large.reserve(1);
    EXPECT_EQ(large.capacity(), 10000u) << "never shrinks";
}
