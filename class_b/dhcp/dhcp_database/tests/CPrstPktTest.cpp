// class_b/dhcp/dhcp_database/tests/CPrstPktTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CPrstPkt.h"
#include "class_b/dhcp/dhcp_database/tests/support/LeaseFirebirdTest.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"

#include <gtest/gtest.h>

using namespace qel;

using namespace lease::test;
using qel::CHexStore;
using qel::CStringMap;
using qel::test::expectFailure;

namespace {

CHexStore bytesOf(const char* hex) {
    const std::vector<uint8_t> raw = dhcp::test::bytes(hex);
    return CHexStore(raw.data(), raw.size(), "-");
}

std::string types(CPrstPkt::ObjectListPtr list) {
    std::string text;
    for (CPrstPkt* record : *list) {
        text += (text.empty() ? "" : " ") + record->pktType();
        delete record;
    }
    return text;
}

class CPrstPkt4Test : public LeaseFirebirdTest {
protected:
    std::unique_ptr<CPrstPkt> packet() { return fresh<CPrstPkt, CPrstPkt>(); }
};

TEST_F(CPrstPkt4Test, CapturedPacketsAreStoredFoundAndRebuiltIntoPacketsThatParse) {
    // Client packets of scapy, under the client id and hardware address they carry.
    std::vector<int32_t> keys;
    for (const auto& captured : dhcp::test::kScapyClient4) {
        SCOPED_TRACE(captured.name);
        auto record = packet();
        record->string(std::string("pkt=") + bytesOf(captured.hex).string() +
                       "\npkt_type=" + captured.name +
                       "\nprimary_id=01-00-11-22-33-44-55\n"
                       "secondary_id=00-11-22-33-44-55\nremote_id=65-74-68-30\n"
                       "circuit_id=00-11\nsubscriber_id=o'brien; --");
        record->commit(qel::kPrstArgument, qel::kPrstDBMode);
        keys.push_back(record->id().simpleID().pk());
    }
    open();
    auto& proto = prototype<CPrstPkt>();
    auto found = proto.selectByPrimaryID(CHexStore("01-00-11-22-33-44-55"), qel::kPrstDBMode, 50);
    ASSERT_EQ(found->size(), std::size(dhcp::test::kScapyClient4));
    size_t i = 0;
    for (CPrstPkt* record : *found) {
        const auto& captured = dhcp::test::kScapyClient4[i++];
        SCOPED_TRACE(captured.name);
        EXPECT_EQ(record->pkt(), bytesOf(captured.hex));
        const CDHCPPacketPtr rebuilt = record->rebuild();
        auto* four = dynamic_cast<CDHCP4Packet*>(rebuilt.get());
        ASSERT_NE(four, nullptr);
        EXPECT_EQ(four->hardwareAddress().string(), "00-11-22-33-44-55");
        // The text holds the rebuilt packet's options after the keys and reads back.
        const std::string text = record->string();
        EXPECT_NE(text.find("pkt_type=" + std::string(captured.name) + "\n"), std::string::npos);
        auto copy = packet();
        copy->string(text);
        EXPECT_EQ(copy->pkt(), record->pkt());
        delete record;
    }
    found->clear();
    const auto first = load<CPrstPkt, CPrstPkt>(keys[0]);
    const CDHCPPacketPtr discover = first->rebuild();
    EXPECT_EQ(discover->clientIdentifier().string(), "01-00-11-22-33-44-55");
    const std::string discoverText = load<CPrstPkt, CPrstPkt>(keys[0])->string();
    EXPECT_NE(discoverText.find("host-a"), std::string::npos) << discoverText;

    EXPECT_EQ(types(proto.selectByPrimaryIDAndType("request", CHexStore("01-00-11-22-33-44-55"),
                                                   qel::kPrstDBMode, 50)),
              "request");
    EXPECT_EQ(
        types(proto.selectBySecondaryID(CHexStore("00-11-22-33-44-66"), qel::kPrstDBMode, 50)), "");
    EXPECT_EQ(types(proto.selectBySubscriberID("o'brien; --", qel::kPrstDBMode, 50)).substr(0, 8),
              "discover");
    EXPECT_EQ(
        types(proto.selectByRemoteID(CHexStore("65-74-68-30"), qel::kPrstDBMode, 50)).substr(0, 8),
        "discover");
    EXPECT_EQ(types(proto.selectByCircuitID(CHexStore("00-12"), qel::kPrstDBMode, 50)), "");
    const auto spec = proto.querySpec();
    EXPECT_EQ(spec->kind(), 135);
}

TEST_F(CPrstPkt4Test, RefusesTextsWithTheirReasons) {
    const std::string failed = "Failed to set a packet record from text.";
    const struct {
        std::string text, reason;
    } cases[] = {
        {"pkt_type=ack\nprimary_id=01", "Missing 'pkt' key."},
        {"pkt=01-02\nprimary_id=01", "Missing 'pkt_type' key."},
        {"pkt=01-02\npkt_type=ack", "Missing 'primary_id' or 'secondary_id' key."},
        {"pkt=01-02\npkt_type=ack\nprimary_id=01\nmod_time=later",
         "Invalid date 'later' for key 'mod_time'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto record = packet();
        expectFailure([&] { record->string(c.text); }, failed, c.reason);
    }
    auto record = packet();
    record->string("pkt=01-02\npkt_type=ack\nsecondary_id=00-11");
    EXPECT_TRUE(record->primaryID().isEmpty());
    EXPECT_THROW(record->string("pkt=0x01\npkt_type=ack\nprimary_id=01"), qel::CException);
    expectFailure([&] { record->string("pkt=01\npkt_type=ack\nprimary_id=01\nsource_account=x"); },
                  "Cannot find OID of record x of type account.", "No such record.");
    record->setAccountOID(-4);
    EXPECT_EQ(record->accountOID(), 0);
    EXPECT_EQ(record->sqlColumn("remote_id"), "T.RID");
    EXPECT_EQ(record->sqlColumn("pkt"), "T.pkt");
    record->setPktType("ack\nprimary_id=FF");
    expectFailure([&] { (void)record->string(); }, "Cannot write a packet record as text.",
                  "The value of 'pkt_type' holds a line break.");
}

TEST_F(CPrstPkt4Test, APacketOfTheSameTypeAndIdsIsRefusedAndTheIndexBacksTheCheck) {
    struct Row {
        const char* type;
        const char* primary;
        const char* secondary;
        bool stored;
    };
    // Each row after a stored one with the same three values is a duplicate; the fields are
    // kept apart, so moving an id from one field to the other is another packet.
    const Row rows[] = {
        {"ack", "01-02", "00-11", true},   {"ack", "01-02", "00-11", false},
        {"ack", "01-02", "00-12", true},   {"offer", "01-02", "00-11", true},
        {"x", "01", "", true},             {"x", "", "01", true},
        {"x", "01", "", false},            {"request/ack", "", "00-11", true},
        {"request/ack", "", "00-11", false},
    };
    std::vector<std::unique_ptr<CPrstPkt>> kept;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + row.primary + " " + row.secondary);
        auto record = packet();
        record->string(std::string("pkt=01-02-03\npkt_type=") + row.type +
                       "\nprimary_id=" + row.primary + "\nsecondary_id=" + row.secondary);
        if (row.stored) {
            record->commit(qel::kPrstArgument, qel::kPrstDBMode);
            EXPECT_EQ(record->pktKey(), CPrstPkt::keyOf(row.type, record->primaryID(),
                                                        record->secondaryID()));
            kept.push_back(std::move(record));
            continue;
        }
        const std::string oid = std::to_string(record->oid());
        expectFailure([&] { record->commit(qel::kPrstArgument, qel::kPrstDBMode); },
                      "Cannot commit record " + oid + " of class CPrstPkt.",
                      std::string("A packet of type '") + row.type + "' with primary id '" +
                          row.primary + "' and secondary id '" + row.secondary +
                          "' exists already.");
    }
    // A stored packet changed and committed again is no duplicate of itself.
    kept[0]->setSubscriberID("changed");
    kept[0]->commit(qel::kPrstArgument, qel::kPrstDBMode);
    const std::string key = kept[0]->pktKey();
    EXPECT_EQ(key.size(), 40u);
    kept.clear();
    EXPECT_EQ(tableRows("SELECT COUNT(DISTINCT PKT_KEY), COUNT(*) FROM dhcp_pkts4"),
              std::vector<std::string>{"6|6"});
    // What slips past the check (another session at the same moment) the unique index stops.
    const std::string out = isql("INSERT INTO dhcp_pkts4 (PK, OID, PKT_TYPE, PKT_KEY) VALUES "
                                 "(999999, 999999, 'ack', '" + key + "');\nCOMMIT;");
    EXPECT_NE(out.find("duplicate value"), std::string::npos) << out;
    EXPECT_NE(out.find("DHCP_PKTS4_KEY"), std::string::npos) << out;
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM dhcp_pkts4"), std::vector<std::string>{"6"});
}

class CPrstPkt6Test : public LeaseFirebirdTest {
protected:
    CPrstPkt6Test() : LeaseFirebirdTest(6) {}
};

TEST_F(CPrstPkt6Test, DHCPv6CapturesRebuildIntoDHCPv6Packets) {
    for (const auto& captured : dhcp::test::kScapy6) {
        SCOPED_TRACE(captured.name);
        auto record = fresh<CPrstPkt, CPrstPkt>();
        record->setPkt(bytesOf(captured.hex));
        record->setPktType(captured.name);
        record->setPrimaryID(CHexStore("00-01-02"));
        record->commit(qel::kPrstArgument, qel::kPrstDBMode);
    }
    open();
    auto list =
        prototype<CPrstPkt>().selectByPrimaryID(CHexStore("00-01-02"), qel::kPrstDBMode, 50);
    ASSERT_EQ(list->size(), std::size(dhcp::test::kScapy6));
    size_t i = 0;
    for (CPrstPkt* record : *list) {
        SCOPED_TRACE(dhcp::test::kScapy6[i++].name);
        EXPECT_NE(record->rebuild().get(), nullptr);
        EXPECT_NO_THROW((void)record->string());
        delete record;
    }
    list->clear();
}

} // namespace
