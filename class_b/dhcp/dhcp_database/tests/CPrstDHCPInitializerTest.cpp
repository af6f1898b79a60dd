// class_b/dhcp/dhcp_database/tests/CPrstDHCPInitializerTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPInitializer.h"

#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPDBSession.h"
#include "class_b/dhcp/dhcp_database/CPrstFailoverPeer.h"
#include "class_b/dhcp/dhcp_database/CPrstReplicatePeer.h"
#include "class_b/dhcp/dhcp_database/tests/support/DHCPFirebirdTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qel;
using namespace qel::test;

namespace {

// The registered classes with a text each that sets a record of the class.
struct ClassCase {
    const char* className;
    const char* text;
};
const ClassCase kClasses[] = {
    {"CPolicyRecord", "enforce=false\n"},
    {"CPrstVendorAttributes", "vendor_id=9\nvendor_class=v\n"},
    {"CPrstOptionAttributes", "tagpath=3\ntype=string\n"},
    {"CPrstRule", "condition=c\n"},
    // Its target, which no two peers share, comes with the name.
    {"CPrstReplicatePeer", "classes=*\nconsole_user=u\nconsole_pass=p\n"},
    {"CPrstFailoverPeer", "session_id=1\nrole=primary\ntarget=192.0.2.1\n"},
};

std::deque<std::string> classList() {
    std::deque<std::string> names{"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDomainGroup"};
    for (const ClassCase& c : kClasses)
        names.push_back(c.className);
    return names;
}

class CPrstDHCPInitializerTest : public DHCPFirebirdTest {
protected:
    // Makes, sets, commits and reads back one record of every class through the session.
    void roundTrip(CPrstDHCPInitializer& initializer, CPrstDHCPContext& context,
                   const std::string& tag) {
        static std::atomic<int> serial{0};
        const std::string unique = "\nname=" + tag + "-" + std::to_string(++serial) + "\n";
        CPrstAbstractFactory* factory = initializer.session()->abstractFactory();
        for (const ClassCase& c : kClasses) {
            SCOPED_TRACE(std::string(c.className) + " " + tag);
            ASSERT_TRUE(factory->hasPrototype(c.className));
            std::unique_ptr<CPrstUserBase> made = factory->create(c.className, &context.prstContext());
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->userClassName(), c.className);
            const bool peer = std::string(c.className) == "CPrstReplicatePeer";
            made->string(c.text + unique + (peer ? "target=" + unique.substr(6) : ""));
            made->commit(kPrstArgument, kPrstDBMode);
            std::unique_ptr<CPrstUserBase> loaded = factory->load(
                c.className, made->id().simpleID().pk(), &context.prstContext());
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(loaded->string(), made->string());
        }
    }
};

TEST_F(CPrstDHCPInitializerTest, SetsUpEveryListedClassForBothFamiliesOnTwoThreadsAtOnce) {
    DHCPTestContext four(&_master, 4);
    DHCPTestContext six(&_master, 6);
    std::atomic<int> ready{0};
    std::vector<std::string> failures(4);
    auto run = [&](DHCPTestContext* context, int slot) {
        try {
            CPrstDHCPInitializer initializer;
            ++ready;
            while (ready < 4)
                std::this_thread::yield();
            CPrstDBSession* session =
                initializer.init(&context->prstContext(), 2, 1, 30, slot >= 2, classList());
            if (context->session() != session || context->controller() != initializer.controller())
                failures[slot] = "the context does not hold this thread's pair";
            if (CPrstDHCPDBSession::dhcpContextOf(session) != context)
                failures[slot] = "the session does not know its context";
            for (int round = 0; round < 3; ++round)
                roundTrip(initializer, *context, std::to_string(slot));
            initializer.close();
        } catch (CException& e) {
            failures[slot] = e.text();
        }
    };
    std::vector<std::thread> threads;
    threads.emplace_back(run, &four, 0);
    threads.emplace_back(run, &six, 1);
    threads.emplace_back(run, &four, 2);
    threads.emplace_back(run, &six, 3);
    for (auto& t : threads)
        t.join();
    for (const std::string& f : failures)
        EXPECT_EQ(f, "");
    // Every family table got its own rows; the peers share one table.
    EXPECT_EQ(rows("SELECT COUNT(*) AS N FROM qel_rule4"), std::vector<std::string>{"N=6"});
    EXPECT_EQ(rows("SELECT COUNT(*) AS N FROM qel_rule6"), std::vector<std::string>{"N=6"});
    EXPECT_EQ(rows("SELECT COUNT(*) AS N FROM dhcp_policies6"), std::vector<std::string>{"N=6"});
    EXPECT_EQ(rows("SELECT COUNT(*) AS N FROM qel_rep_peers"), std::vector<std::string>{"N=12"});
}

TEST_F(CPrstDHCPInitializerTest, RegistersOnlyTheListedClassesButEveryTypeName) {
    setUpPersistence({"CPrstSecuredObjectImpl", "CPrstReplicatePeer"}, 6);
    CPrstAbstractFactory* factory = session()->abstractFactory();
    EXPECT_TRUE(factory->hasPrototype("CPrstReplicatePeer"));
    EXPECT_FALSE(factory->hasPrototype("CPrstRule"));
    EXPECT_FALSE(factory->hasPrototype("cprstreplicatepeer"));
    const auto& names = session()->classNames();
    for (const std::string& type : CPrstDHCPInitializer::dhcpTypeNames())
        EXPECT_NE(std::find(names.begin(), names.end(), type), names.end()) << type;
    EXPECT_EQ(CPrstDHCPInitializer::dhcpTypeNames().size(), 15u);
    EXPECT_EQ(CPrstDHCPInitializer::dhcpClassNames().size(), 17u);
    EXPECT_EQ(session()->classAbbreviations().getOr("NPM", ""), "network_pool_mark");
    EXPECT_EQ(session()->classAbbreviations().getOr("RP", ""), "replicate_peer");
    EXPECT_EQ(session()->classAbbreviations().getOr("SC", ""), "secured_object");
    CStringMap codes;
    CPrstDHCPInitializer::buildTableCodes(codes, _context.get());
    EXPECT_EQ(codes.getOr("dhcp_apool_marks6", ""), "APM");
    EXPECT_EQ(codes.getOr("dhcp_npool_marks6", ""), "NPM");
    EXPECT_EQ(codes.getOr("qel_rule6", ""), "R");
    EXPECT_EQ(codes.getOr("qel_rep_peers", ""), "RP");
    EXPECT_EQ(codes.getOr("dhcp_address_range", ""), "IR");
    EXPECT_FALSE(codes.exists("qel_rule4"));
    EXPECT_EQ(CPrstDHCPInitializer::typeName("CPrstAPoolMark"), "");
    EXPECT_EQ(CPrstDHCPInitializer::typeName("CPrstFNetworkBinding"), "failover_network_binding");
    EXPECT_EQ(CPrstDHCPInitializer::typeName("CPrstKeyValue"), "keyvalue");
}

TEST_F(CPrstDHCPInitializerTest, RefusesBadArgumentsBeforeMakingAnything) {
    DHCPTestContext context(&_master, 4);
    const struct {
        int mode;
        std::deque<std::string> classes;
    } cases[] = {{2, {}}, {0, {"CPrstRule"}}, {1, {"CPrstRule"}}};
    for (const auto& c : cases) {
        CPrstDHCPInitializer initializer;
        expectFailure([&] { initializer.init(&context.prstContext(), c.mode, 1, 30, false, c.classes); },
                      "Cannot execute persistent object initializer.", "Invalid arguments.");
        EXPECT_EQ(initializer.session(), nullptr);
        EXPECT_EQ(context.controller(), nullptr);
    }
    CPrstContext plain(nullptr);
    CPrstDHCPInitializer initializer;
    expectFailure([&] { initializer.init(&plain, 2, 1, 30, false, {"CPrstRule"}); },
                  "Cannot execute persistent object initializer.", "Invalid arguments.");
    // A name no registry knows ends the registration.
    CPrstDHCPInitializer unknown;
    expectFailure(
        [&] { unknown.init(&context.prstContext(), 2, 1, 30, false, {"CPrstNoSuchClass"}); },
        "Cannot find persistent object of type 'CPrstNoSuchClass'.", "No such persistent object.");
}

TEST_F(CPrstDHCPInitializerTest, RefusesAContextOfAnotherFamilyAfterConnecting) {
    DHCPTestContext context(&_master, 0);
    CPrstDHCPInitializer initializer;
    expectFailure([&] { initializer.init(&context.prstContext(), 2, 1, 30, false, {"CPrstRule"}); },
                  "Cannot execute persistent object initializer.", "Unknown protocol family.");
    EXPECT_NE(initializer.session(), nullptr);
    EXPECT_EQ(context.session(), initializer.session());
    EXPECT_EQ(initializer.session()->abstractFactory(), nullptr);
}

TEST_F(CPrstDHCPInitializerTest, AConfiguredSchemaVersionWinsAndIsLogged) {
    for (const char* configured : {"", "30"}) {
        set("system.db.schema.version", configured);
        setUpPersistence({"CPrstSecuredObjectImpl", "CPrstRule"}, 4);
        EXPECT_EQ(session()->schemaVersion(), 30);
    }
    for (const LogEntry& e : _master.recorder.entries)
        EXPECT_EQ(e.text.find("schema version"), std::string::npos) << e.text;
    set("system.db.schema.version", "31");
    setUpPersistence({"CPrstSecuredObjectImpl", "CPrstRule"}, 4);
    EXPECT_EQ(session()->schemaVersion(), 31);
    int found = 0;
    for (const LogEntry& e : _master.recorder.entries)
        if (e.text == "Configured schema version 31 is overriding application schema version 30.") {
            ++found;
            EXPECT_EQ(e.level, CException::Debug);
            EXPECT_EQ(e.module, "dhcp_database");
        }
    EXPECT_EQ(found, 1);
}

} // namespace

namespace {

TEST_F(CPrstDHCPInitializerTest, EachFamilyRegistersItsOwnLeasePoolAndPacketClasses) {
    const std::deque<std::string> lease = {
        "CPrstSecuredObjectImpl", "CPrstPkt",          "CPrstAddressPool",   "CPrstNetworkPool",
        "CPrstAddressBinding",    "CPrstNetworkBinding", "CPrstAddressPending", "CPrstNetworkPending"};
    for (const int family : {4, 6}) {
        SCOPED_TRACE(family);
        setUpPersistence(lease, family);
        CPrstAbstractFactory* factory = session()->abstractFactory();
        const std::string own = std::to_string(family);
        const std::string other = family == 4 ? "6" : "4";
        for (const char* base : {"CPrstAddressBinding", "CPrstNetworkBinding", "CPrstAddressPool",
                                 "CPrstNetworkPool", "CPrstAddressPending", "CPrstNetworkPending"}) {
            EXPECT_TRUE(factory->hasPrototype(base)) << base;
            EXPECT_TRUE(factory->hasPrototype(base + own)) << base;
            EXPECT_FALSE(factory->hasPrototype(base + other)) << base;
            // The family-free name serves the family's leaf.
            ASSERT_NE(factory->prototypeObject(base), nullptr) << base;
            EXPECT_EQ(factory->prototypeObject(base)->userClassName(), base + own);
        }
        EXPECT_TRUE(factory->hasPrototype("CPrstPkt"));
    }
}

} // namespace
