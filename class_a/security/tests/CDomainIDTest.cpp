// class_a/security/tests/CDomainIDTest.cpp
#include "class_a/security/CDomainID.h"

#include "class_a/security/CExtDomainID.h"
#include "class_a/standard/CNumberConversionException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

using qel::CDomainID;
using qel::CExtDomainID;
using qel::CNumberConversionException;
using qel::test::expectFailure;

namespace {

TEST(CDomainIDWellKnown, AreDevicesWithTheirIdsAndNames) {
    EXPECT_EQ(CDomainID::administrators().id(), 0);
    EXPECT_EQ(CDomainID::observers().id(), 1);
    EXPECT_EQ(CDomainID::allDevices().id(), 2);
    EXPECT_EQ(CDomainID::none().id(), -1);
    for (const CDomainID& d : {CDomainID::administrators(), CDomainID::observers(),
                               CDomainID::allDevices(), CDomainID::none()})
        EXPECT_EQ(d.type(), CDomainID::Device) << d.id();
    EXPECT_EQ(CDomainID::administratorsName(), "Administrators");
    EXPECT_EQ(CDomainID::observersName(), "Observers");
    EXPECT_EQ(CDomainID().id(), -1);
}

TEST(CDomainIDCompare, LooksAtTheIdOnly) {
    EXPECT_TRUE(CDomainID(5, 0) == CDomainID(5, 1));
    EXPECT_FALSE(CDomainID(5, 0) != CDomainID(5, 1));
    EXPECT_TRUE(CDomainID(-1) < CDomainID(0));
    EXPECT_TRUE(CDomainID(0) > CDomainID(-1));
    EXPECT_TRUE(CDomainID(3, 1) <= CDomainID(3, 0));
    EXPECT_TRUE(CDomainID(3, 1) >= CDomainID(3, 0));
    EXPECT_FALSE(CDomainID(4) <= CDomainID(3));
    EXPECT_FALSE(CDomainID(3) >= CDomainID(4));
}

TEST(CDomainIDArithmetic, TakesTheRightOperandsType) {
    const CDomainID sum = CDomainID(7, 0) + CDomainID(2, 1);
    EXPECT_EQ(sum.id(), 9);
    EXPECT_EQ(sum.type(), 1);
    const CDomainID difference = CDomainID(7, 1) - CDomainID(9, 0);
    EXPECT_EQ(difference.id(), -2);
    EXPECT_EQ(difference.type(), 0);

    CDomainID d(10, 0);
    d += CDomainID(5, 1);
    EXPECT_EQ(d.id(), 15);
    EXPECT_EQ(d.type(), 1);
    d -= CDomainID(20, 0);
    EXPECT_EQ(d.id(), -5);
    EXPECT_EQ(d.type(), 0);

    CDomainID s(1, 1);
    EXPECT_EQ((s++).id(), 1);
    EXPECT_EQ(s.id(), 2);
    EXPECT_EQ((++s).id(), 3);
    EXPECT_EQ((s--).id(), 3);
    EXPECT_EQ((--s).id(), 1);
    EXPECT_EQ(s.type(), 1);

    CDomainID top(INT32_MAX);
    ++top; // wraps instead of overflowing
    EXPECT_EQ(top.id(), INT32_MIN);
}

TEST(CDomainIDAssign, IntKeepsTheTypeCopyAndSwapTakeBoth) {
    CDomainID d(4, 1);
    d = 8;
    EXPECT_EQ(d.id(), 8);
    EXPECT_EQ(d.type(), 1);
    CDomainID other(3, 0);
    d.swap(other);
    EXPECT_EQ(d.id(), 3);
    EXPECT_EQ(d.type(), 0);
    EXPECT_EQ(other.id(), 8);
    EXPECT_EQ(other.type(), 1);
    d = other;
    EXPECT_EQ(d.id(), 8);
    EXPECT_EQ(d.type(), 1);
}

TEST(CDomainIDTypeText, ConvertsBothWaysExactly) {
    EXPECT_EQ(CDomainID::fromDomainTypeString("device"), 0);
    EXPECT_EQ(CDomainID::fromDomainTypeString(""), 0);
    EXPECT_EQ(CDomainID::fromDomainTypeString("user_role"), 1);
    EXPECT_EQ(CDomainID::toDomainTypeString(0), "device");
    EXPECT_EQ(CDomainID::toDomainTypeString(1), "user_role");

    for (const char* bad : {"Device", "user role", " device", "2"}) {
        const auto e = expectFailure([&] { CDomainID::fromDomainTypeString(bad); },
                                     std::string("Illegal domain type '") + bad + "'.",
                                     "Domain type not defined.");
        EXPECT_EQ(e.method(), "CDomainID::fromDomainTypeString");
        EXPECT_EQ(e.className(), "static");
        EXPECT_EQ(e.module(), "security");
    }
    for (int32_t bad : {2, -1}) {
        const auto e =
            expectFailure([&] { CDomainID::toDomainTypeString(bad); },
                          "Illegal domain type " + std::to_string(bad) + ".", "Internal Error.");
        EXPECT_EQ(e.method(), "CDomainID::fromDomainTypeString");
    }
}

TEST(CDomainIDText, ReadsCompleteDecimalNumbersOnly) {
    struct Case {
        const char* text;
        int32_t id;
    };
    for (const Case& c : {Case{"12", 12}, Case{"-1", -1}, Case{"0", 0},
                          Case{"2147483647", INT32_MAX}, Case{"-2147483648", INT32_MIN}}) {
        CDomainID d(99, 1);
        d.fromString(c.text);
        EXPECT_EQ(d.id(), c.id) << c.text;
        EXPECT_EQ(d.type(), 1) << c.text;
        EXPECT_EQ(d.toString(), std::to_string(c.id));
    }
    // Nothing that is not a number becomes 0, the Administrators domain.
    for (const char* bad : {"", "abc", "12x", "2147483648", "1.5", "0x10"}) {
        CDomainID d(99);
        EXPECT_THROW(d.fromString(bad), CNumberConversionException) << '"' << bad << '"';
        EXPECT_EQ(d.id(), 99) << '"' << bad << '"';
    }
}

TEST(CDomainIDRecord, WritesIdAndTypeLinesAndReadsThemBack) {
    const CDomainID written(12, 1);
    EXPECT_EQ(written.writeRecord(), "id=12\ntype=user_role\n");
    CDomainID read(0, 0);
    read.readRecord(written.writeRecord());
    EXPECT_EQ(read.id(), 12);
    EXPECT_EQ(read.type(), 1);

    read.readRecord("id=3");
    EXPECT_EQ(read.id(), 3);
    EXPECT_EQ(read.type(), 0);
}

TEST(CDomainIDRecord, BadTypeThrowsAfterTheIdWasSet) {
    CDomainID d(1, 1);
    expectFailure([&] { d.readRecord("id=3\ntype=User_Role"); }, "Illegal domain type 'User_Role'.",
                  "Domain type not defined.");
    EXPECT_EQ(d.id(), 3);
    EXPECT_EQ(d.type(), 1);
}

TEST(CDomainIDRecord, MissingOrBadIdThrowsInsteadOfNamingAdministrators) {
    for (const char* text : {"type=device", "id=\ntype=device", "id=x3", ""}) {
        CDomainID d(7, 1);
        EXPECT_THROW(d.readRecord(text), CNumberConversionException) << '"' << text << '"';
        EXPECT_EQ(d.id(), 7);
    }
}

// A subclass that keeps id and type elsewhere sees every text operation go through it.
class Redirected : public CDomainID {
public:
    void setId(int32_t id) override { _storedId = id; }
    int32_t id() const override { return _storedId; }
    int32_t type() const override { return _storedType; }
    void setType(int32_t type) override { _storedType = type; }
    int32_t _storedId = 40;
    int32_t _storedType = 1;
};

TEST(CDomainIDText, GoesThroughTheVirtualAccessors) {
    Redirected d;
    EXPECT_EQ(d.toString(), "40");
    EXPECT_EQ(d.writeRecord(), "id=40\ntype=user_role\n");
    d.readRecord("id=41\ntype=device");
    EXPECT_EQ(d._storedId, 41);
    EXPECT_EQ(d._storedType, 0);
    d.fromString("42");
    EXPECT_EQ(d._storedId, 42);
}

TEST(CExtDomainID, IsBuiltFromAnIdOrADomain) {
    const CExtDomainID plain(6);
    EXPECT_EQ(plain.id(), 6);
    EXPECT_EQ(plain.type(), 0);
    const CExtDomainID copied(CDomainID(7, 1));
    EXPECT_EQ(copied.id(), 7);
    EXPECT_EQ(copied.type(), 1);
    EXPECT_TRUE(copied == CDomainID(7));
}

} // namespace
