#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"
#include "class_b/dhcp/dhcp_database/CIdentifierExchange.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace qel;

using qel::CHexStore;
using qel::CPrstException;
using qel::test::expectFailure;

namespace {

CBinding6Identifier id6(const char* duid, int32_t type, uint32_t iaid) {
    return CBinding6Identifier(CHexStore(duid), CIAType(type), iaid);
}

TEST(CBindingIdentifierText, FormsAndDefaults) {
    CBinding4Identifier v4(CHexStore("01-00-0c-29-3a-4f-d2"));
    EXPECT_EQ(v4.string(), "01-00-0C-29-3A-4F-D2");
    EXPECT_EQ(v4.hexStore().size(), 7u);
    EXPECT_EQ(CBinding4Identifier().string(), "");
    EXPECT_EQ(id6("00-01-AB", 2, 4294967295u).string(), "00-01-AB,iapd,4294967295");

    CBinding6Identifier cleared = id6("00-01", 1, 9);
    cleared.clear();
    EXPECT_TRUE(cleared.duid().isEmpty());
    EXPECT_EQ(cleared.iaid(), 0u);
    EXPECT_EQ(cleared.iaType().value(), 255);
    EXPECT_EQ(cleared.string(), ",unknown,0");
    EXPECT_EQ(CBinding6Identifier().string(), ",unknown,0");

    CBinding6Identifier read;
    read.string("0A-0B,iana,17");
    EXPECT_EQ(read, id6("0A-0B", 1, 17));
    EXPECT_EQ(read.hexStore().string(), "0A-0B");
    CBinding4Identifier read4;
    read4.string("AA-BB");
    EXPECT_EQ(read4.clientId().string(), "AA-BB");
}

TEST(CBindingIdentifierOrder, ClientIdsByBytesShorterPrefixFirst) {
    struct Case {
        const char* a;
        const char* b;
        bool less, equal;
    } const cases[] = {
        {"01-02", "01-02-00", true, false}, {"01-03", "01-02-00", false, false},
        {"01-02", "01-02", false, true},    {"7F", "80", true, false},
        {"FF", "00-00", false, false},      {"", "00", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const CBinding4Identifier a{CHexStore(c.a)}, b{CHexStore(c.b)};
        const CBindingIdentifier& ra = a;
        const CBindingIdentifier& rb = b;
        EXPECT_EQ(ra < rb, c.less);
        EXPECT_EQ(ra == rb, c.equal);
        EXPECT_EQ(ra != rb, !c.equal);
        EXPECT_EQ(ra > rb, !c.less && !c.equal);
        EXPECT_EQ(a < b, c.less);
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(a > b, !c.less && !c.equal);
    }
}

TEST(CBindingIdentifierOrder, TuplesByDuidThenTypeThenIaid) {
    struct Case {
        CBinding6Identifier a, b;
        bool less, equal;
    } const cases[] = {
        {id6("01", 1, 5), id6("01", 1, 6), true, false},
        {id6("01", 1, 4294967295u), id6("01", 1, 0), false, false},
        {id6("01", 0, 99), id6("01", 2, 1), true, false},
        {id6("01", 2, 1), id6("01", 0, 99), false, false},
        {id6("01", 1, 7), id6("01", 255, 0), true, false},
        {id6("01", 1, 7), id6("02", 0, 0), true, false},
        {id6("01-02", 1, 7), id6("01-02", 1, 7), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.string() + " vs " + c.b.string());
        const CBindingIdentifier& ra = c.a;
        const CBindingIdentifier& rb = c.b;
        EXPECT_EQ(ra < rb, c.less);
        EXPECT_EQ(ra == rb, c.equal);
        EXPECT_EQ(ra > rb, !c.less && !c.equal);
        EXPECT_EQ(c.a < c.b, c.less);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(CBindingIdentifierMismatch, MixingFamiliesThrowsAndChangesNothing) {
    CBinding4Identifier v4(CHexStore("01-02"));
    CBinding6Identifier v6 = id6("0A", 1, 3);
    CBindingIdentifier& r4 = v4;
    CBindingIdentifier& r6 = v6;
    const std::string t4 = "01-02", t6 = "0A,iana,3";
    struct Case {
        std::function<void()> op;
        std::string message;
    } const cases[] = {
        {[&] { r4 = r6; }, "Cannot assign binding identifier " + t6 + " to instance " + t4 + "."},
        {[&] { r6 = r4; }, "Cannot assign binding identifier " + t4 + " to instance " + t6 + "."},
        {[&] { (void)(r4 == r6); },
         "Cannot test if binding identifier " + t4 + " is equal to " + t6 + "."},
        {[&] { (void)(r6 != r4); },
         "Cannot test if binding identifier " + t6 + " is equal to " + t4 + "."},
        {[&] { (void)(r4 < r6); },
         "Cannot test if binding identifier " + t4 + " is less than " + t6 + "."},
        {[&] { (void)(r6 > r4); },
         "Cannot test if binding identifier " + t6 + " is less than " + t4 + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto e = expectFailure<CPrstException<10>>(c.op, c.message, "Type mismatch.");
        EXPECT_EQ(e.module(), "dhcp_database");
        EXPECT_EQ(v4.string(), t4);
        EXPECT_EQ(v6.string(), t6);
    }
}

TEST(CBindingIdentifierCopy, AssignAndCloneAreIndependent) {
    CBinding4Identifier a(CHexStore("01-02")), b(CHexStore("03"));
    CBindingIdentifier& ra = a;
    ra = static_cast<const CBindingIdentifier&>(a);
    EXPECT_EQ(a.string(), "01-02");
    ra = static_cast<const CBindingIdentifier&>(b);
    EXPECT_EQ(a.string(), "03");
    std::unique_ptr<CBindingIdentifier> copy(a.clone());
    ASSERT_NE(dynamic_cast<CBinding4Identifier*>(copy.get()), nullptr);
    EXPECT_TRUE(*copy == a);
    a = CHexStore("FF");
    EXPECT_EQ(copy->string(), "03");

    CBinding6Identifier six = id6("01", 2, 4000000000u);
    std::unique_ptr<CBindingIdentifier> copy6(six.clone());
    ASSERT_NE(dynamic_cast<CBinding6Identifier*>(copy6.get()), nullptr);
    EXPECT_TRUE(*copy6 == six);
    six.setIaid(1);
    six.setIaType(CIAType(0));
    six.setDuid(CHexStore("02"));
    EXPECT_EQ(copy6->string(), "01,iapd,4000000000");
    EXPECT_EQ(six.string(), "02,iata,1");
}

// A record of one family: it keeps columns and records which form the identifier reached.
template <class Iface>
class FakeRecord : public Iface {
public:
    explicit FakeRecord(int family) : family(family) {}
    void setArgs(const CBinding4Identifier& id, qel::CStringMap& args) override {
        reached = "args4";
        args.insert({"CLIENT_ID", id.clientId().string()});
    }
    void setArgs(const CBinding6Identifier& id, qel::CStringMap& args) override {
        reached = "args6";
        args.insert({"CLIENT_ID", id.duid().string()});
        args.insert({"IAID", std::to_string(id.iaid())});
        args.insert({"IATYPE", std::to_string(id.iaType().value())});
    }
    void assignIdentifier(const CBinding4Identifier& id) override {
        reached = "assign4";
        if (family == 4)
            clientId = id.clientId().string();
    }
    void assignIdentifier(const CBinding6Identifier& id) override {
        reached = "assign6";
        if (family == 6)
            clientId = id.duid().string(), iaid = id.iaid();
    }
    void fillIdentifier(CBinding4Identifier& id) override {
        reached = "fill4";
        if (family == 4)
            id.string(clientId);
    }
    void fillIdentifier(CBinding6Identifier& id) override {
        reached = "fill6";
        if (family == 6)
            id.setDuid(CHexStore(clientId)), id.setIaid(iaid);
    }
    int family;
    std::string reached, clientId;
    uint32_t iaid = 0;
};

template <class Iface, class Args, class To, class From>
void expectDispatch(Args args, To to, From from) {
    FakeRecord<Iface> r4(4), r6(6);
    CBinding4Identifier v4(CHexStore("01-02"));
    CBinding6Identifier v6 = id6("0A", 2, 4294967295u);
    qel::CStringMap map4, map6;
    (v4.*args)(r4, map4);
    EXPECT_EQ(r4.reached, "args4");
    EXPECT_EQ(map4.string(), "CLIENT_ID=01-02\n");
    (v6.*args)(r6, map6);
    EXPECT_EQ(r6.reached, "args6");
    EXPECT_EQ(map6.find("IAID")->second, "4294967295");
    EXPECT_EQ(map6.find("IATYPE")->second, "2");
    EXPECT_EQ(map6.find("CLIENT_ID")->second, "0A");

    (v6.*to)(r4);
    EXPECT_EQ(r4.reached, "assign6");
    EXPECT_EQ(r4.clientId, "");
    (v4.*to)(r4);
    EXPECT_EQ(r4.clientId, "01-02");
    (v6.*to)(r6);
    EXPECT_EQ(r6.clientId, "0A");

    r4.clientId = "EE"; // a column changed directly
    (v4.*from)(r4);
    EXPECT_EQ(r4.reached, "fill4");
    EXPECT_EQ(v4.string(), "EE");
    (v6.*from)(r4);
    EXPECT_EQ(v6.string(), "0A,iapd,4294967295");
}

TEST(CBindingIdentifierDispatch, EachFamilyReachesItsOwnForm) {
    expectDispatch<CIdentifierExchange>(&CBindingIdentifier::writeBindingArgs,
                                        &CBindingIdentifier::writeToBinding,
                                        &CBindingIdentifier::readFromBinding);
    expectDispatch<CIdentifierExchange>(&CBindingIdentifier::writeFBindingArgs,
                                        &CBindingIdentifier::writeToFBinding,
                                        &CBindingIdentifier::readFromFBinding);
    expectDispatch<CIdentifierExchange>(&CBindingIdentifier::writePendingArgs,
                                        &CBindingIdentifier::writeToPending,
                                        &CBindingIdentifier::readFromPending);
}

TEST(CBindingIdentifierText, RefusesBadTexts) {
    CBinding6Identifier six = id6("01", 1, 2);
    for (const char* bad :
         {"01,iana", "01,iana,-1", "01,iana,4294967296", "01,bogus,1", "ZZ,iana,1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(six.string(bad), qel::CException);
    }
    CBinding4Identifier four;
    EXPECT_THROW(four.string("0G"), qel::CException);
}

} // namespace
