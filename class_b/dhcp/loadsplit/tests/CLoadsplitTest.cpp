// class_b/dhcp/loadsplit/tests/CLoadsplitTest.cpp
#include "class_b/dhcp/loadsplit/CLoadsplit.h"

#include "class_a/standard/CPearsonHash.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_base/CDHCPQueryContext.h"
#include "class_b/dhcp/loadsplit/CLoadsplitFactory.h"
#include "class_b/dhcp/loadsplit/tests/support/LoadsplitTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qel;

using qel::CDHCPQueryContext;
using qel::CHexStore;
using qel::CLoadsplit;
using qel::CLoadsplitFactory;
using qel::CPearsonHash;
using qel::LoadsplitPtr;
using namespace qel::test;

namespace {

const std::string kFF =
    "FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-"
    "FF-FF-FF-FF-FF-FF-FF";
const std::string k00 =
    "00-00-00-00-00-00-00-00-00-00-00-00-00-00-00-00-00-00-00-00-00-00-00-00-00-"
    "00-00-00-00-00-00-00";
const std::string kLocal = "ipv4.dhcpv4.lbalancer.local.hba";
const std::string kPair = "ipv4.dhcpv4.lbalancer.pair.hba";
const std::string kDs = "ipv4.dhcpv4.lbalancer.local.ds";

class LoadsplitFixture : public ::testing::Test {
protected:
    LoadsplitFixture() { factory.setController(&controller); }
    ~LoadsplitFixture() override { factory.stop(); }

    void set(const std::string& key, const std::string& value) {
        controller.settings().set(key, value);
    }
    LoadsplitPtr balancer(int32_t family = 4) {
        FamilyContext& context = family == 4 ? v4 : family == 6 ? v6 : other;
        return factory.instance(&context);
    }
    static CLoadsplit& of(LoadsplitPtr& ptr) { return dynamic_cast<CLoadsplit&>(*ptr.get()); }
    std::vector<std::string> lines() const { return controller.recorder.lines("loadsplit"); }
    static CDHCPQueryContext query(const CHexStore& key, int32_t family = 4) {
        CDHCPQueryContext q{CProtocolFamily(family)};
        q.clientKey() = key;
        return q;
    }

    TestController controller;
    FamilyContext v4{&controller, 4, "dhcp4"};
    FamilyContext v6{&controller, 6, "dhcp6"};
    FamilyContext other{&controller, 0, "none"};
    CLoadsplitFactory factory;
};

struct ConfigCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> config;
    std::string local;
    std::string pair;
    uint32_t ds;
    std::vector<std::string> log;
};

const std::string kMissingLocal = "(warning) The load balancer module is loaded, but there is no "
                                  "configuration key '" +
                                  kLocal + "' defined. Defaulting to servicing all nodes.";
const std::string kMissingPair = "(debug) The load balancer module is loaded, but there is no "
                                 "configuration key '" +
                                 kPair + "' defined. Defaulting to the local hba.";
std::vector<std::string> withSummary(std::vector<std::string> before, const std::string& local,
                                     uint32_t ds, const std::string& pair) {
    before.push_back("(debug) Load balancer local hba is " + local + ".");
    before.push_back("(debug) Load balancer local ds is " + std::to_string(ds) + ".");
    before.push_back("(debug) Load balancer pair hba is " + pair + ".");
    return before;
}
std::string wrongCount(const std::string& key, int count, const std::string& kept) {
    return "(error) Incorrect number of octets for load balancer configuration key '" + key +
           "'. Number of octets is " + std::to_string(count) + ", but should be 32. Keeping hba " +
           kept + ".";
}
std::string unreadable(const std::string& key, const std::string& kept) {
    return "(error) Cannot parse load balancer configuration key '" + key + "'. Keeping hba " +
           kept + ".";
}

} // namespace

TEST_F(LoadsplitFixture, ReadsTheThreeKeysWithTheirDefaultsAndRefusals) {
    const std::string h1 = hbaText({1, 2, 3});
    const std::string h2 = hbaText({200});
    const std::string h31 = h1.substr(0, 31 * 3 - 1);
    const ConfigCase cases[] = {
        {"no keys", {}, kFF, kFF, 0, withSummary({kMissingLocal, kMissingPair}, kFF, 0, kFF)},
        {"both set",
         {{kLocal, h1}, {kPair, h2}, {kDs, "10"}},
         h1,
         h2,
         10,
         withSummary({}, h1, 10, h2)},
        {"pair absent", {{kLocal, h1}}, h1, h1, 0, withSummary({kMissingPair}, h1, 0, h1)},
        {"lower-case, other separator",
         {{kLocal, "aa:bb:cc:dd:ee:ff:00:11:22:33:44:55:66:77:"
                   "88:99:aa:bb:cc:dd:ee:ff:00:11:22:33:44:55:"
                   "66:77:88:99"},
          {kPair, kFF}},
         "AA-BB-CC-DD-EE-FF-00-11-22-33-44-55-66-77-88-99-AA-BB-CC-DD-EE-FF-00-11-22-33-44-55-"
         "66-77-88-99",
         kFF,
         0,
         withSummary({},
                     "AA-BB-CC-DD-EE-FF-00-11-22-33-44-55-66-77-88-99-AA-BB-CC-DD-EE-FF-00-11-"
                     "22-33-44-55-66-77-88-99",
                     0, kFF)},
        {"31 local octets",
         {{kLocal, h31}},
         k00,
         k00,
         0,
         withSummary({wrongCount(kLocal, 31, k00), kMissingPair}, k00, 0, k00)},
        {"33 pair octets",
         {{kLocal, h1}, {kPair, h1 + "-FF"}},
         h1,
         k00,
         0,
         withSummary({wrongCount(kPair, 33, k00)}, h1, 0, k00)},
        {"empty local",
         {{kLocal, ""}, {kPair, h2}},
         k00,
         h2,
         0,
         withSummary({wrongCount(kLocal, 0, k00)}, k00, 0, h2)},
        {"junk local",
         {{kLocal, "zz-" + h1.substr(3)}, {kPair, h2}},
         k00,
         h2,
         0,
         withSummary({unreadable(kLocal, k00)}, k00, 0, h2)},
        {"odd digit",
         {{kLocal, h1 + "F"}, {kPair, h2}},
         k00,
         h2,
         0,
         withSummary({unreadable(kLocal, k00)}, k00, 0, h2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestController fresh;
        CLoadsplitFactory f;
        f.setController(&fresh);
        for (const auto& [k, v] : c.config)
            fresh.settings().set(k, v);
        FamilyContext context(&fresh, 4, "dhcp4");
        LoadsplitPtr ptr = f.instance(&context);
        ASSERT_TRUE(ptr.get() != nullptr);
        EXPECT_EQ(of(ptr).localHba().string(), c.local);
        EXPECT_EQ(of(ptr).pairHba().string(), c.pair);
        EXPECT_EQ(of(ptr).delayedService(), c.ds);
        std::vector<std::string> got = fresh.recorder.lines("loadsplit");
        std::erase_if(got, [](const std::string& l) { return l.find("l-balancer") != l.npos; });
        EXPECT_EQ(got, c.log);
        ptr = LoadsplitPtr();
        f.stop();
    }
}

TEST_F(LoadsplitFixture, ARefusedValueKeepsTheAssignmentBefore) {
    const std::string h1 = hbaText({7}), h2 = hbaText({9});
    set(kLocal, h1);
    set(kPair, h2);
    set(kDs, "5");
    LoadsplitPtr ptr = balancer();
    set(kLocal, h1.substr(3));
    set(kPair, "not hex at all");
    set(kDs, "");
    ptr->reconfigure();
    EXPECT_EQ(of(ptr).localHba().string(), h1);
    EXPECT_EQ(of(ptr).pairHba().string(), h2);
    EXPECT_EQ(of(ptr).delayedService(), 5u);
    // An absent local key is the documented serve-all default, not a refusal.
    controller.settings().erase(kLocal);
    controller.settings().erase(kPair);
    ptr->reconfigure();
    EXPECT_EQ(of(ptr).localHba().string(), kFF);
    EXPECT_EQ(of(ptr).pairHba().string(), kFF);
}

TEST_F(LoadsplitFixture, AThresholdThatIsNoNumberEndsTheReconfigurationReported) {
    set(kLocal, hbaText({1}));
    set(kPair, kFF);
    set(kDs, "12");
    LoadsplitPtr ptr = balancer();
    // The balancer's task logs from its own thread: entries are read from snapshots.
    const size_t before = controller.recorder.snapshot().size();
    set(kLocal, hbaText({2}));
    set(kDs, "ten");
    ptr->reconfigure();
    EXPECT_EQ(of(ptr).localHba().string(), hbaText({2}));
    EXPECT_EQ(of(ptr).delayedService(), 12u);
    bool reported = false;
    const auto entries = controller.recorder.snapshot();
    for (size_t i = before; i < entries.size(); ++i) {
        const auto& e = entries[i];
        EXPECT_EQ(e.text.find("Load balancer local ds"), std::string::npos) << e.text;
        reported = reported || e.batch != 0;
    }
    EXPECT_TRUE(reported);
}

TEST_F(LoadsplitFixture, DecidesByPairLocalAndDelayedService) {
    // Keys of known buckets (see the RFC model): "" 0, "00" 175, "01" 251.
    const CHexStore k0, k175("00"), k251("01");
    struct Case {
        const char* name;
        std::string local, pair, ds;
        const CHexStore* key;
        uint32_t secs;
        bool served;
    };
    const Case cases[] = {
        {"in pair and local", hbaText({175}), hbaText({175, 251}), "0", &k175, 0, true},
        {"in pair, not local, no ds", hbaText({251}), hbaText({175, 251}), "0", &k175, 1000, false},
        {"in pair, not local, ds 10 at 9", hbaText({251}), kFF, "10", &k175, 9, false},
        {"in pair, not local, ds 10 at 10", hbaText({251}), kFF, "10", &k175, 10, true},
        {"in pair, not local, ds 10 at max", hbaText({251}), kFF, "10", &k175, 0xFFFFFFFF, true},
        {"outside pair, in local", kFF, hbaTextWithout({0}), "1", &k0, 100, false},
        {"outside pair, in local, big secs", kFF, hbaText({175}), "10", &k251, 0xFFFFFFFF, false},
        {"empty key in bucket 0", hbaText({0}), hbaText({0}), "0", &k0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set(kLocal, c.local);
        set(kPair, c.pair);
        set(kDs, c.ds);
        LoadsplitPtr ptr = balancer();
        EXPECT_EQ(ptr->isServed(query(*c.key), c.secs), c.served);
        // The serve-all switch serves every client until it is switched back.
        ptr->serveAll(0);
        EXPECT_TRUE(ptr->isServed(query(*c.key), c.secs));
        ptr->serveAssigned(0);
        EXPECT_EQ(ptr->isServed(query(*c.key), c.secs), c.served);
    }
}

TEST_F(LoadsplitFixture, HashesTheWholeClientKeyOfBothFamilies) {
    // A 20-byte key whose bucket differs from that of its first 16 bytes.
    CHexStore key;
    for (int i = 0; i < 20; ++i)
        key.push_back(static_cast<unsigned char>(i * 7 + 1));
    CHexStore first16(key.rawData(), 16);
    const int whole = CPearsonHash::hash(key, 256), cut = CPearsonHash::hash(first16, 256);
    ASSERT_NE(whole, cut);
    for (int32_t family : {4, 6}) {
        const std::string prefix = family == 4 ? "ipv4.dhcpv4." : "ipv6.dhcpv6.";
        set(prefix + "lbalancer.local.hba", hbaText({whole}));
        set(prefix + "lbalancer.pair.hba", kFF);
        LoadsplitPtr ptr = balancer(family);
        EXPECT_TRUE(ptr->isServed(query(key, family), 0)) << family;
        set(prefix + "lbalancer.local.hba", hbaText({cut}));
        ptr->reconfigure();
        EXPECT_FALSE(ptr->isServed(query(key, family), 0)) << family;
        const CDHCPQueryContext q = query(key, family);
        EXPECT_EQ(&of(ptr).getHashData(q), &q.clientKey()) << family;
    }
}

TEST_F(LoadsplitFixture, ServeAllReachesEveryBalancerOfTheFamilyOnly) {
    set(kLocal, k00);
    set("ipv6.dhcpv6.lbalancer.local.hba", k00);
    LoadsplitPtr a = balancer(4), b = balancer(4), c = balancer(6);
    const CHexStore key("01-02");
    EXPECT_FALSE(a->isServed(query(key), 0));
    b->serveAll(0);
    EXPECT_TRUE(a->isServed(query(key), 0));
    EXPECT_TRUE(b->isServed(query(key), 0));
    EXPECT_FALSE(c->isServed(query(key, 6), 0));
    // reconfigure leaves the switch alone; a balancer made later starts without it.
    a->reconfigure();
    EXPECT_TRUE(a->isServed(query(key), 0));
    LoadsplitPtr d = balancer(4);
    EXPECT_FALSE(d->isServed(query(key), 0));
    a->serveAssigned(0);
    EXPECT_FALSE(b->isServed(query(key), 0));
}

TEST_F(LoadsplitFixture, OneTaskPerFamilySharedByItsBalancers) {
    EXPECT_EQ(factory.task(4), nullptr);
    LoadsplitPtr a = balancer(4), b = balancer(4);
    ASSERT_NE(factory.task(4), nullptr);
    EXPECT_EQ(factory.task(4)->name(), "dhcp4-lbalancer");
    EXPECT_EQ(factory.task(6), nullptr);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(factory.task(4)->balancers()->size(), 2u);
    LoadsplitPtr c = balancer(6);
    EXPECT_EQ(factory.task(6)->name(), "dhcp6-lbalancer");
    b = LoadsplitPtr();
    EXPECT_EQ(factory.task(4)->balancers()->size(), 1u);
    EXPECT_TRUE(balancer(0).get() == nullptr);
    factory.stop();
    const auto log = lines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "(debug) The l-balancer module is running."), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "(debug) The l-balancer module has shutdown."), 2);
}

TEST_F(LoadsplitFixture, BalancersOutliveTheFactory) {
    LoadsplitPtr a, b;
    {
        auto f = std::make_unique<CLoadsplitFactory>();
        f->setController(&controller);
        a = f->instance(&v4);
        b = f->instance(&v4);
        f->stop();
    }
    a->serveAll(0);
    EXPECT_TRUE(b->isServed(query(CHexStore("01")), 0));
    a = LoadsplitPtr();
    b->serveAssigned(0);
    b = LoadsplitPtr();
}

TEST_F(LoadsplitFixture, AnotherFamilyHasNoHashData) {
    FamilyContext none(&controller, 1, "none");
    CLoadsplit lone(&none, qel::LoadsplitSetPtr(new qel::CLoadsplitSet));
    const auto e = expectFailure([&] { lone.getHashData(query(CHexStore("01"))); },
                                 "Cannot get lbalancer hash data.", "Unknown protocol family.");
    EXPECT_EQ(e.method(), "CLoadsplit::getHashData");
    EXPECT_EQ(e.module(), "loadsplit");
    EXPECT_EQ(e.severity(), 4);
    expectFailure([&] { lone.isServed(query(CHexStore("01")), 0); },
                  "Cannot get lbalancer hash data.", "Unknown protocol family.");
}

TEST(CLoadsplitFactoryFace, DescribesItself) {
    CLoadsplitFactory f;
    EXPECT_EQ(f.name(), "Loadsplit");
    EXPECT_EQ(f.typeCode(), 1);
    EXPECT_EQ(f.interfaces(), "CILoadsplitFactory,CPlugin");
    EXPECT_EQ(f.requiredInterfaces(), "");
    EXPECT_TRUE(f.canLoad({}));
    EXPECT_EQ(f.initialize(), 0);
    EXPECT_EQ(f.runOrder(), 0);
    EXPECT_TRUE(f.implements("CILoadsplitFactory"));
    f.stop();
}

namespace {

/// A controller whose task registry refuses every task while refuse is set, so that a task's
/// start fails.
class RefusingController : public TestController {
public:
    TaskRegistryPtr taskRegistry() override {
        if (refuse)
            QEL_THROW(qel::CException, "RefusingController::taskRegistry",
                      qel::CMessage("No task may start."), qel::CMessage("Refused."));
        return TestController::taskRegistry();
    }
    bool refuse = true;
};

} // namespace

TEST(CLoadsplitFactoryStart, HandsOutNoBalancerWhoseTaskDidNotStart) {
    RefusingController controller;
    CLoadsplitFactory factory;
    factory.setController(&controller);
    FamilyContext context(&controller, 4, "dhcp4");
    EXPECT_TRUE(factory.instance(&context).get() == nullptr);
    EXPECT_EQ(factory.task(4), nullptr);
    bool reported = false;
    for (const auto& e : controller.recorder.snapshot())
        reported = reported || e.text.find("No task may start.") != std::string::npos;
    EXPECT_TRUE(reported);
    // The next request tries again.
    controller.refuse = false;
    LoadsplitPtr balancer = factory.instance(&context);
    EXPECT_TRUE(balancer.get() != nullptr);
    EXPECT_NE(factory.task(4), nullptr);
    balancer = LoadsplitPtr();
    factory.stop();
}

TEST(CLoadsplitStart, AssignmentsStartEmptyAndAContextWithoutControllerKeepsThem) {
    FamilyContext context(nullptr, 4, "dhcp4");
    CLoadsplit balancer(&context, qel::LoadsplitSetPtr(new qel::CLoadsplitSet));
    balancer.reconfigure();
    const std::string zeros = "00-00-00-00-00-00-00-00-00-00-00-00-00-00-00-00-00-00-00-00-00-"
                              "00-00-00-00-00-00-00-00-00-00-00";
    EXPECT_EQ(balancer.localHba().string(), zeros);
    EXPECT_EQ(balancer.pairHba().string(), zeros);
    CDHCPQueryContext query{CProtocolFamily(4)};
    for (const char* key : {"", "00", "01", "01-00-11-22-33-44-55"}) {
        query.clientKey() = CHexStore(key);
        EXPECT_FALSE(balancer.isServed(query, 0xFFFFFFFF)) << key;
    }
}
