// class_a/standard/tests/CIPAddressRangeTest.cpp
#include "class_a/standard/CIPAddressRange.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using qel::CIPAddress;
using qel::CIPAddressRange;

namespace {

// Keeps its bounds in attributes of its own, as stored records do.
class StoredRange : public CIPAddressRange {
public:
    // The base is default-constructed, so the bounds it holds itself remain not set. A base method
    // that bypassed the virtual accessors would meet those instead of _start and _stop, and the
    // copy test would fail.
    StoredRange(const char* start, const char* stop) : _start(start), _stop(stop) {}

    const CIPAddress& first() const override { return _start; }
    CIPAddress& first() override { return _start; }
    const CIPAddress& first(const CIPAddress& a) override { return _start = a; }
    const CIPAddress& last() const override { return _stop; }
    const CIPAddress& last(const CIPAddress& a) override { return _stop = a; }
    CIPAddress& last() override { return _stop; }

    // Public, so that a test can look at the stored values directly and not through the accessors
    // it is checking.
    CIPAddress _start;
    CIPAddress _stop;
};

TEST(CIPAddressRangeContains, IncludesBothBoundsInEitherOrientation) {
    struct Case {
        const char* first;
        const char* last;
        const char* address;
        bool inside;
    };
    const Case cases[] = {
        {"10.0.0.1", "10.0.0.9", "10.0.0.5", true},
        {"10.0.0.1", "10.0.0.9", "10.0.0.1", true},
        {"10.0.0.1", "10.0.0.9", "10.0.0.9", true},
        {"10.0.0.1", "10.0.0.9", "10.0.0.0", false},
        {"10.0.0.1", "10.0.0.9", "10.0.0.10", false},
        {"10.0.0.9", "10.0.0.1", "10.0.0.5", true},
        {"10.0.0.9", "10.0.0.1", "10.0.0.1", true},
        {"10.0.0.9", "10.0.0.1", "10.0.0.9", true},
        {"10.0.0.9", "10.0.0.1", "10.0.1.0", false},
        {"10.0.0.5", "10.0.0.5", "10.0.0.5", true},
        {"10.0.0.5", "10.0.0.5", "10.0.0.6", false},
        {"2001:db8::", "2001:db8::ff", "2001:db8::80", true},
        {"2001:db8::", "2001:db8::ff", "2001:db8::100", false},
        // Every IPv4 address orders before every IPv6 address.
        {"10.0.0.1", "10.0.0.9", "::5", false},
        {"10.0.0.1", "::1", "255.0.0.0", true},
    };
    for (const auto& c : cases) {
        CIPAddressRange range{CIPAddress(c.first), CIPAddress(c.last)};
        EXPECT_EQ(range.contains(CIPAddress(c.address)), c.inside)
            << c.first << " - " << c.last << " ? " << c.address;
    }
}

TEST(CIPAddressRangeContains, FailsOnBoundsThatAreNotSet) {
    CIPAddressRange empty;
    EXPECT_FALSE(empty.first().isSet());
    EXPECT_FALSE(empty.last().isSet());
    // With both bounds unset the failure comes from reading bytes, because two unset addresses
    // have the same family. With one bound set, the families differ and the ordering itself
    // refuses. These are the same two failures that CIPAddress raises when such addresses are
    // compared.
    qel::test::expectFailure([&] { empty.contains(CIPAddress("10.0.0.1")); }, "Illegal operation.",
                             "Unknown address types cannot provide raw address values.");
    CIPAddressRange halfSet{CIPAddress("10.0.0.1"), CIPAddress(255)};
    qel::test::expectFailure([&] { halfSet.contains(CIPAddress("10.0.0.1")); },
                             "Illegal operation.", "Cannot compare ip addresses of unknown type.");
}

TEST(CIPAddressRangeAccess, SettersAndWritableReferencesChangeTheBounds) {
    CIPAddressRange range;
    // The setter returns the bound after the change, so its result can be compared directly.
    EXPECT_EQ(range.first(CIPAddress("192.0.2.1")), CIPAddress("192.0.2.1"));
    EXPECT_EQ(range.last(CIPAddress("192.0.2.9")), CIPAddress("192.0.2.9"));
    // Here the non-const accessor gives a reference and the assignment writes into the range
    // itself. Had it returned a copy, the checks below would still see .1 and .9.
    range.first() = CIPAddress("192.0.2.2");
    range.last() = CIPAddress("192.0.2.3");
    // Reading through a const reference selects the const overloads, which the non-const object
    // wouldn't use.
    const CIPAddressRange& view = range;
    EXPECT_EQ(view.first(), CIPAddress("192.0.2.2"));
    EXPECT_EQ(view.last(), CIPAddress("192.0.2.3"));
}

TEST(CIPAddressRangeCopy, ReadsAndWritesThroughTheAccessors) {
    StoredRange stored("10.0.0.1", "10.0.0.9");
    // Copying a derived object into a plain range keeps only the base part, so the bounds have to
    // be fetched through the virtual accessors during the copy.
    CIPAddressRange plain(stored);
    EXPECT_EQ(plain.first(), CIPAddress("10.0.0.1"));
    EXPECT_EQ(plain.last(), CIPAddress("10.0.0.9"));
    EXPECT_TRUE(plain.contains(CIPAddress("10.0.0.4")));

    // Starts with other bounds, so that an assignment which did nothing would be noticed.
    CIPAddressRange assigned{CIPAddress("1.1.1.1"), CIPAddress("1.1.1.2")};
    assigned = stored;
    EXPECT_EQ(assigned.first(), CIPAddress("10.0.0.1"));
    EXPECT_EQ(assigned.last(), CIPAddress("10.0.0.9"));

    StoredRange target("1.1.1.1", "1.1.1.2");
    // The cast selects the base class's assignment, since the one generated for StoredRange hides
    // it and takes a StoredRange. The new bounds must land in _start and _stop, which are read
    // directly below.
    static_cast<CIPAddressRange&>(target) =
        CIPAddressRange(CIPAddress("2001:db8::1"), CIPAddress("2001:db8::2"));
    EXPECT_EQ(target._start, CIPAddress("2001:db8::1"));
    EXPECT_EQ(target._stop, CIPAddress("2001:db8::2"));
    EXPECT_TRUE(target.contains(CIPAddress("2001:db8::1")));
}

} // namespace
