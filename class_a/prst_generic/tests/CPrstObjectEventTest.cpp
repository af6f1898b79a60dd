// class_a/prst_generic/tests/CPrstObjectEventTest.cpp
#include "class_a/prst_generic/CPrstObjectEvent.h"

#include "class_a/prst_generic/CPrstGenericClassNames.h"
#include "class_a/standard/CStringMap.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace qel;

namespace {

// The DHCP records' event kind: an object event that adds nothing.
class FamilyObjectEvent : public CPrstObjectEvent {
public:
    using CPrstObjectEvent::CPrstObjectEvent;
};

// Builds a specification with a single name and value. The returned pointer takes over the new
// object, so callers free nothing.
CPrstObjectEvent::QuerySpecPtr spec(int kind, const std::string& name, const std::string& value) {
    auto* made = new CQuerySpec(kind);
    made->add(name, value);
    return CPrstObjectEvent::QuerySpecPtr(made);
}

TEST(CPrstObjectEvent, CarriesTheOidAsInstanceAndSharesItsQuerySpecWithCopies) {
    // An oid of -1 has to survive as text and as a signed number, in the event and in its copy.
    const CPrstObjectEvent event(3, CAppEvent::eventModify(), "account", -1,
                                 spec(129, "NAME", "cable-7"));
    EXPECT_EQ(event.instance(), "-1");
    EXPECT_EQ(event.instanceNumber(), -1);
    EXPECT_EQ(event.eventClass(), "account");
    EXPECT_EQ(event.server(), 3);
    const CPrstObjectEvent copy(event);
    EXPECT_EQ(copy.querySpec().get(), event.querySpec().get());
    EXPECT_EQ(copy.instanceNumber(), -1);
    EXPECT_EQ(copy.time(), event.time());
    EXPECT_EQ(copy.querySpec().get()->kind(), 129);
}

/// The names and values of a query specification, in order.
std::vector<std::string> pairsOf(const CQuerySpec& spec) {
    std::vector<std::string> out;
    for (uint64_t i = 0; i < spec.names().count(); ++i)
        out.push_back(spec.names().arg(i) + "=" + spec.values().arg(i));
    // The loop runs over the names only, so the count of values is added as a last entry; a
    // surplus value would otherwise go unnoticed.
    out.push_back(std::to_string(spec.values().count()) + " values");
    return out;
}

struct PairsCase {
    const char* name;
    // Names and values alternate, each ended by a NUL byte, so the length must be given:
    // `KCLASS\0c\0` is 9 bytes, `KKEY\0k1001\0` 11 and `SUBCLASS\0\0` 10, together 30. Where a
    // value starts with a digit the literal is split, since `\0` followed by `01` would be read as
    // one octal escape.
    std::string pairs;
    std::vector<std::string> spec;
};

TEST(CPrstObjectEvent, MakesItsQuerySpecFromItsKindAndPairsWhenFirstAskedFor) {
    // With its name and two NUL bytes this value makes pairs of 4 + 1 + 250 + 1 = 256 bytes.
    const std::string longValue(250, 'x');
    const PairsCase cases[] = {
        {"none", "", {"0 values"}},
        {"key/value", std::string("KCLASS\0c\0KKEY\0k1001\0SUBCLASS\0\0", 30),
         {"KCLASS=c", "KKEY=k1001", "SUBCLASS=", "3 values"}},
        {"address", std::string("IPADDR\0" "010.000.000.001\0", 23),
         {"IPADDR=010.000.000.001", "1 values"}},
        {"value kept on the heap", "NAME" + std::string(1, '\0') + longValue + '\0',
         {"NAME=" + longValue, "1 values"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This constructor takes the oid 12, the kind 134, the raw pairs and the family 4; no
        // CQuerySpec exists until querySpec is called.
        const CPrstObjectEvent event(1, CAppEvent::eventAdd(), "keyvalue", 12, 134, c.pairs, 4);
        const CPrstObjectEvent::QuerySpecPtr spec = event.querySpec();
        ASSERT_NE(spec.get(), nullptr);
        EXPECT_EQ(spec.get()->kind(), 134);
        EXPECT_EQ(pairsOf(*spec.get()), c.spec);
        EXPECT_EQ(event.querySpec().get(), spec.get()) << "made once";
        EXPECT_EQ(event.family(), 4);
        EXPECT_EQ(event.instanceNumber(), 12);
        // Copied after the specification was made; a later test covers a copy taken before.
        const CPrstObjectEvent copy(event);
        EXPECT_EQ(copy.querySpec().get(), spec.get());
    }
}

TEST(CPrstObjectEvent, GivesEveryThreadTheSameQuerySpecItMakesOnce) {
    // Subscribers on two task threads ask for it at once.
    for (int round = 0; round < 200; ++round) {
        // Each round needs a new event, because the threads can only compete for the first call;
        // afterwards the specification exists.
        const CPrstObjectEvent event(1, CAppEvent::eventModify(), "keyvalue", round, 134,
                                     std::string("KKEY\0k\0", 7));
        // One slot per thread, so the threads share nothing but the event. The plain pointers stay
        // valid because the event keeps its specification.
        const CQuerySpec* seen[4] = {};
        std::vector<std::thread> threads;
        for (auto& s : seen)
            threads.emplace_back([&event, &s] { s = event.querySpec().get(); });
        // Joining first makes every slot's write visible to the checks below.
        for (auto& t : threads)
            t.join();
        for (const CQuerySpec* s : seen)
            ASSERT_EQ(s, event.querySpec().get()) << round;
        ASSERT_EQ(pairsOf(*seen[0]), (std::vector<std::string>{"KKEY=k", "1 values"}));
    }
}

// Neither object has a specification when the copy is taken, so the two must share the place where
// it will be kept. Copying only a still empty pointer would let each make its own.
TEST(CPrstObjectEvent, CopiedBeforeItsQuerySpecIsMadeSharesTheOneMadeForTheCopy) {
    const CPrstObjectEvent event(2, CAppEvent::eventDel(), "domain", 7, 2,
                                 std::string("PK\0" "7\0", 5));
    const CPrstObjectEvent copy(event);
    EXPECT_EQ(copy.querySpec().get(), event.querySpec().get());
    EXPECT_EQ(pairsOf(*copy.querySpec().get()), (std::vector<std::string>{"PK=7", "1 values"}));
}

TEST(CPrstObjectEvent, ConvertsToTheSixKeysOfAnApplicationEventOnly) {
    const CPrstObjectEvent event(0, CAppEvent::eventAdd(), "domain", 1616, spec(2, "PK", "1"));
    CStringMap map;
    // The query specification stays out of the map: its name PK is not among the keys. The
    // comparison also relies on the map giving its keys in alphabetical order.
    event.toMap(map);
    std::vector<std::string> keys;
    for (const auto& [key, value] : map)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"event_class", "event_instance", "event_sequence",
                                              "event_server", "event_time", "event_type"}));
    EXPECT_EQ(map.get("event_instance"), "1616");
}

TEST(CPrstObjectEvent, IsFoundInSharedApplicationEventsOfItsKindOnly) {
    CGeneralPtr<CAppEvent> plain(new CAppEvent(0, "modify", "lease", 5));
    EXPECT_EQ(CPrstObjectEvent::fromAppEvent(plain), nullptr);
    // The plain pointer is kept for comparison only; `shared` owns the event from the next line
    // on.
    auto* family = new FamilyObjectEvent(0, "modify", "pool", 7, spec(2, "PK", "7"));
    CGeneralPtr<CAppEvent> shared(family);
    // A class derived from CPrstObjectEvent is found too, whereas a plain CAppEvent or an empty
    // pointer gives null. The result is borrowed, so the caller must not delete it.
    EXPECT_EQ(CPrstObjectEvent::fromAppEvent(shared), family);
    EXPECT_EQ(CPrstObjectEvent::fromAppEvent(CGeneralPtr<CAppEvent>()), nullptr);
    EXPECT_EQ(shared.get(), family) << "the event stays with its holders";
}

TEST(CPrstGenericClassNames, GiveEachGenericClassItsTypeNameAsEventClass) {
    // The last two rows show that a name without an event class, or one in the wrong case, gives
    // an empty string and no exception.
    const std::pair<const char*, const char*> cases[] = {
        {"CPrstDomain", "domain"},
        {"CPrstRole", "user_role"},
        {"CPrstDomainGroup", "domain_group"},
        {"CPrstDeviceAccount", "account"},
        {"CPrstDeviceAccessControl", "access_control"},
        {"CPrstUserAccount", "user_account"},
        {"CPrstUserAccessControl", "user_access_control"},
        {"CPrstKeyValue", "keyvalue"},
        {"CPrstCapability", "capability"},
        {"CPrstSQLQuery", "sql_query"},
        {"CPrstSQLQueryGroup", "sql_query_group"},
        {"CPrstSNMPQuery", "snmp_query"},
        {"CPrstSNMPQueryGroup", "snmp_query_group"},
        {"CPrstDomainNameID", ""},
        {"cprstdomain", ""},
    };
    for (const auto& [className, eventClass] : cases) {
        EXPECT_EQ(CPrstGenericClassNames::eventClass(className), eventClass) << className;
        EXPECT_EQ(CPrstGenericClassNames::typeName(className), eventClass) << className;
    }
    // Registering another class changes this total, so the number has to move along with the table
    // above.
    EXPECT_EQ(CPrstGenericClassNames::all().size(), 14u);
}

} // namespace
