// class_b/dhcp/leasecast/tests/CReceiverProcessorTest.cpp
#include "class_b/dhcp/leasecast/CReceiverProcessor.h"

#include "class_a/prst_generic/CPrstObjectEvent.h"
#include "class_a/standard/CTimeT.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/leasecast/tests/support/FakeObjectFinder.h"

#include <gtest/gtest.h>

#include <string>

using namespace qel;

using qel::CAppEvent;
using qel::CPrstObjectEvent;
using qel::CQuerySpec;
using qel::CStringMap;

namespace {

// Query 2 with OID as its single key: byOid(17) appears in a record as "query=2" and
// "query.OID=17". Each call makes a new spec, so the event and the record call can hold separate
// but equal ones.
qel::CGeneralPtr<CQuerySpec> byOid(int32_t oid) {
    qel::CGeneralPtr<CQuerySpec> spec(new CQuerySpec(2));
    spec->add("OID", std::to_string(oid));
    return spec;
}

// Puts one spec into both the event and the record call, as for a deletion, whose query comes from
// its own event. The event is local, so callers cannot compare its time and check the text around
// that line instead.
std::string recordOf(const std::string& eventClass, const std::string& type, int32_t oid,
                     const std::string& objectText, const qel::CGeneralPtr<CQuerySpec>& spec) {
    CPrstObjectEvent event(3, type, eventClass, oid, spec);
    CStringMap object(false);
    object.assign(objectText);
    // An object's text may carry its oid; the record names the object through its query, so the
    // key is dropped first.
    object.erase("oid");
    return CReceiverProcessor::record(eventClass, type, event, *spec.get(), object, oid);
}

TEST(ChangeRecord, EventKeysQueryKeysThenObjectKeysEachInByteOrder) {
    CPrstObjectEvent event(3, "add", "address_pool", 17, byOid(17));
    CStringMap object(false);
    // Given out of order on purpose. Byte order puts capitals before small letters, so "Name"
    // comes ahead of "end" and "start".
    object.assign("start=10.0.0.1\nend=10.0.0.9\nName=A\n");
    const std::string text =
        CReceiverProcessor::record("address_pool", "add", event, *byOid(17).get(), object, 17);
    EXPECT_EQ(text, "sync_address_pool\n_event_operation=add\n_event_server=3\n_event_time=" +
                        event.time().dateUTC() +
                        "\nquery=2\nquery.OID=17\nName=A\nend=10.0.0.9\nstart=10.0.0.1\n");
}

// A change's time is its object's last change, which its host stamps no earlier than the one
// before; an object without one (or with none that reads as a time) takes the event's.
TEST(ChangeRecord, AChangeCarriesItsObjectsLastChangeAsItsTime) {
    // An hour ahead of now, so that the stored time cannot equal the event's and the first case
    // proves which one was used.
    const std::string stored = qel::CTimeT(qel::CTimeT::now().value() + 3600).dateUTC();
    const CPrstObjectEvent event(3, "modify", "keyvalue", 17, byOid(17));
    struct TimeCase {
        std::string modTime;
        std::string expected;
    };
    // Only the first case keeps its own time. A missing key, a text that is no time and the zero
    // time each fall back to the event's.
    const TimeCase cases[] = {
        {stored, stored},
        {"", event.time().dateUTC()},
        {"soon", event.time().dateUTC()},
        {qel::CTimeT(0).dateUTC(), event.time().dateUTC()},
    };
    for (const TimeCase& c : cases) {
        CStringMap object(false);
        object.set("value", "v");
        // The empty text stands for an object without the key, not for a key with an empty value.
        if (!c.modTime.empty())
            object.set("mod_time", c.modTime);
        const std::string text =
            CReceiverProcessor::record("keyvalue", "modify", event, *byOid(17).get(), object, 17);
        // The line breaks on both sides make the match cover the whole line.
        EXPECT_NE(text.find("\n_event_time=" + c.expected + "\n"), std::string::npos)
            << c.modTime << "\n" << text;
    }
}

TEST(ChangeRecord, ADeletionCarriesTheQueryOfItsOwnEventAndNoObjectKeys) {
    qel::CGeneralPtr<CQuerySpec> spec(new CQuerySpec(134));
    spec->add("KCLASS", "c");
    // An empty query value still gets its line, "query.SUBCLASS=", and sorts last although it was
    // added second.
    spec->add("SUBCLASS", "");
    spec->add("KKEY", "k");
    const std::string text = recordOf("keyvalue", "del", 5, "", spec);
    const std::string tail = "query=134\nquery.KCLASS=c\nquery.KKEY=k\nquery.SUBCLASS=\n";
    // Without this check a shorter text would wrap the unsigned subtraction below, and substr
    // would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(text.rfind("sync_keyvalue\n_event_operation=del\n_event_server=3\n", 0), 0u);
}

TEST(ChangeRecord, ALineBreakInANameOrValueIsRefusedWhereTheRecordIsMade) {
    struct BreakCase {
        const char* key;
        const char* value;
    };
    // Either break character is enough, in a key or a value. "k=ey" holds no break but is expected
    // to fail with the same message, since '=' ends the key on a record's line.
    const BreakCase cases[] = {
        {"value", "a\nb"}, {"value", "a\r"}, {"value", "\nsync_keyvalue"},
        {"ke\ny", "v"},    {"k=ey", "v"},    {"value", "end_transaction\r\n"}};
    for (const auto& c : cases) {
        CPrstObjectEvent event(3, "modify", "keyvalue", 5, byOid(5));
        CStringMap object(false);
        // Inserted as a pair, because assign reads line by line and would split the text at the
        // break.
        object.insert(c.key, c.value);
        qel::test::expectFailure(
            [&] {
                CReceiverProcessor::record("keyvalue", "modify", event, *byOid(5).get(), object, 5);
            },
            "Cannot replicate object 5 of class 'keyvalue'.", "A key or value holds a line break.");
    }
    // A query value from the event is checked as well.
    qel::CGeneralPtr<CQuerySpec> spec(new CQuerySpec(134));
    // The object passed below is empty, so the failure can come only from this query value.
    spec->add("KKEY", "x\ny");
    CPrstObjectEvent event(3, "del", "keyvalue", 5, spec);
    qel::test::expectFailure(
        [&] { CReceiverProcessor::record("keyvalue", "del", event, *spec.get(), CStringMap(), 5); },
        "Cannot replicate object 5 of class 'keyvalue'.", "A key or value holds a line break.");
}

TEST(ChangeRecord, InstanceTextsConvertInTheBaseTheirPrefixGives) {
    // 0x1A is 16 + 10 and 032 is 3 * 8 + 2, both 26. Text without a number gives 0, and so does
    // 99999999999, which is beyond the int32_t limit of 2147483647 and is not clipped to it.
    const std::pair<const char*, int32_t> cases[] = {
        {"26", 26}, {"0x1A", 26}, {"032", 26}, {"abc", 0}, {"", 0}, {"-4", -4}, {"99999999999", 0}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(CReceiverProcessor::instanceNumber(text), value) << text;
}

TEST(ChangeRecord, OnlyTheNineteenReplicatedClassesAreRead) {
    for (const char* c :
         {"account", "user_account", "domain", "domain_group", "option", "vendor_class",
          "address_binding", "network_binding", "policy", "address_pool", "network_pool",
          "access_control", "user_access_control", "keyvalue", "historical_packet", "snmp_query",
          "snmp_query_group", "user_role", "rule"})
        EXPECT_TRUE(CReceiverProcessor::isReplicatedClass(c)) << c;
    // The match is case-sensitive, as "Keyvalue" shows. The receiver does handle replicate_peer
    // and address_lease events, but as peer changes and as address_binding records, not as classes
    // of their own.
    for (const char* c : {"config", "replicate_peer", "address_lease", "Keyvalue", ""})
        EXPECT_FALSE(CReceiverProcessor::isReplicatedClass(c)) << c;
}

} // namespace
