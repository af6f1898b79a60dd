// class_b/dhcp/dhcp_database/tests/CPrstFailoverPeerTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CPrstFailoverPeer.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_database/tests/support/DHCPFirebirdTest.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

using Peer = std::unique_ptr<CPrstFailoverPeer>;

class CPrstFailoverPeerTest : public DHCPFirebirdTest {
protected:
    void start(int family = 4) {
        setUpPersistence({"CPrstSecuredObjectImpl", "CPrstFailoverPeer"}, family);
    }
    Peer fresh() {
        return DHCPFirebirdTest::fresh<CPrstFailoverPeer>(
            CPrstFailoverPeer::peersTable(_context.get()));
    }
};

struct TextCase {
    const char* name;
    int family;
    const char* text;
    const char* made; // without "oid" and "mod_time"
};
const char* const kDefaults = "backup_percentage=40\ndescription=\nenabled=true\nmclt=60\n"
                              "partner_down_disconnect_timeout=0\n"
                              "partner_down_initial_connect_attempts=0\n";
const TextCase kTexts[] = {
    {"the required keys, DHCPv4 port", 4, "session_id=1\nrole=primary\ntarget=192.0.2.1\n",
     "role=PRIMARY\nsession_id=1\ntarget=192.0.2.1:647\n"},
    {"DHCPv6 port", 6, "session_id=2\nrole=SECONDARY\ntarget=2001:db8::1\n",
     "role=SECONDARY\nsession_id=2\ntarget=[2001:db8::1]:648\n"},
    {"an explicit port", 4, "session_id=3\nrole=Secondary\ntarget=192.0.2.9:7000\n",
     "role=SECONDARY\nsession_id=3\ntarget=192.0.2.9:7000\n"},
    {"undefined role", 4, "session_id=4\nrole=UNDEFINED_ROLE\ntarget=192.0.2.4\n",
     "role=UNDEFINED_ROLE\nsession_id=4\ntarget=192.0.2.4:647\n"},
};

TEST_F(CPrstFailoverPeerTest, TextsSurviveACommitAndAReloadInANewSession) {
    for (const int family : {4, 6}) {
        start(family);
        std::vector<std::pair<int32_t, const TextCase*>> kept;
        for (const TextCase& c : kTexts) {
            if (c.family != family)
                continue;
            SCOPED_TRACE(c.name);
            Peer p = fresh();
            p->string(c.text);
            const std::string made = kDefaults + std::string(c.made);
            // Keys come in key order: merge the two lists.
            CStringMap expected(made);
            EXPECT_EQ(withoutOidAndTime(p->string()), withDomains(expected.join("\n", true, ""), "Administrators,Observers"))
                << c.name;
            p->commit(kPrstArgument, kPrstDBMode);
            kept.emplace_back(p->oid(), &c);
        }
        start(family);
        for (const auto& [oid, c] : kept) {
            SCOPED_TRACE(c->name);
            Peer back = byOID<CPrstFailoverPeer>(oid);
            ASSERT_NE(back, nullptr);
            CStringMap expected(kDefaults + std::string(c->made));
            EXPECT_EQ(withoutOidAndTime(back->string()),
                      withDomains(expected.join("\n", true, ""), "Administrators,Observers"));
            Peer again = fresh();
            again->string(back->string());
            EXPECT_EQ(withoutOidAndTime(again->string()),
                      withDomains(expected.join("\n", true, ""), "Administrators,Observers"));
            Peer found = back->findBySessionID(back->sessionID());
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->oid(), oid);
        }
    }
}

TEST_F(CPrstFailoverPeerTest, ReadsEveryValueAndItsDefault) {
    start();
    Peer p = fresh();
    p->string("session_id=9\nrole=primary\ntarget=192.0.2.1:700\nenabled=false\nmclt=3600\n"
              "partner_down_disconnect_timeout=30\npartner_down_initial_connect_attempts=65535\n"
              "backup_percentage=100\ndescription=pair\n");
    EXPECT_FALSE(p->enabled());
    EXPECT_EQ(p->mclt().value(), 3600);
    EXPECT_EQ(p->disconnectTimeout().value(), 30);
    EXPECT_EQ(p->connectAttempts(), 65535);
    EXPECT_EQ(p->backupPercentage(), 100);
    EXPECT_EQ(p->target().port(), 700);
    // Absent keys: enabled stays, the numbers take their defaults.
    p->string("session_id=9\nrole=primary\ntarget=192.0.2.1\n");
    EXPECT_FALSE(p->enabled());
    EXPECT_EQ(p->mclt().value(), 60);
    EXPECT_EQ(p->backupPercentage(), 40);
    EXPECT_EQ(p->connectAttempts(), 0);
}

TEST_F(CPrstFailoverPeerTest, RefusesMissingKeysAndBadValues) {
    start();
    const char* const unable = "Unable to set failover peer object.";
    const struct {
        const char* text;
        const char* message;
        const char* reason;
    } bad[] = {
        {"role=primary\ntarget=192.0.2.1\n", unable, "Missing session ID number"},
        {"session_id=1\ntarget=192.0.2.1\n", unable, "Missing failover role"},
        {"session_id=1\nrole=primary\n", unable, "Missing target value."},
        {"session_id=x\nrole=primary\ntarget=192.0.2.1\n", unable,
         "Invalid value of key 'session_id'."},
        {"session_id=1\nrole=undefined_role\ntarget=192.0.2.1\n", "Cannot locate role 'undefined_role'.",
         "No such role."},
        {"session_id=1\nrole=2\ntarget=192.0.2.1\n", "Cannot locate role '2'.", "No such role."},
        {"session_id=1\nrole=primary\ntarget=192.0.2.1\nmclt=-1\n", unable,
         "Invalid value of key 'mclt'."},
        {"session_id=1\nrole=primary\ntarget=192.0.2.1\nbackup_percentage=101\n", unable,
         "Invalid value of key 'backup_percentage'."},
        {"session_id=1\nrole=primary\ntarget=192.0.2.1\npartner_down_initial_connect_attempts=65536\n",
         unable, "Invalid value of key 'partner_down_initial_connect_attempts'."},
        {"session_id=1\nrole=primary\ntarget=192.0.2.1\nmod_time=soon\n", unable,
         "Invalid date in key 'mod_time'."},
    };
    for (const auto& c : bad) {
        Peer p = fresh();
        expectFailure([&] { p->string(c.text); }, c.message, c.reason);
    }
    // The keys before a missing session id stay applied.
    Peer p = fresh();
    expectFailure([&] { p->string("oid=4000\ndescription=first\n"); }, unable,
                  "Missing session ID number");
    EXPECT_EQ(p->oid(), 4000);
    EXPECT_EQ(p->description(), "first");
}

TEST_F(CPrstFailoverPeerTest, MapsOnlyItsOwnAttributesToColumns) {
    start();
    Peer p = fresh();
    const std::pair<const char*, const char*> columns[] = {
        {"role", "T.FAILOVER_ROLE"},
        {"partner_down_disconnect_timeout", "T.DISCONNECT_TIMEOUT"},
        {"partner_down_initial_connect_attempts", "T.CONNECT_ATTEMPTS"},
        {"session_id", "T.SESSION_ID"},
        {"mclt", "T.MCLT"},
    };
    for (const auto& [attribute, column] : columns)
        EXPECT_EQ(p->sqlColumn(attribute), column);
    for (const char* bad : {"Role", "1=1; DROP TABLE qel_fail_peer4", ""})
        expectFailure([&] { p->sqlColumn(bad); },
                      "Cannot translate attribute '" + std::string(bad) +
                          "' of a failover peer record.",
                      "No such attribute.");
    EXPECT_EQ(p->findBySessionID(CFSessionID(77)), nullptr);
}

} // namespace
