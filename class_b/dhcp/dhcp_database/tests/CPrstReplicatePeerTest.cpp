// class_b/dhcp/dhcp_database/tests/CPrstReplicatePeerTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CPrstReplicatePeer.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_database/CPrstSyncDeserializer.h"
#include "class_b/dhcp/dhcp_database/tests/support/DHCPFirebirdTest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qel;
using namespace qel::test;

namespace {

using Peer = std::unique_ptr<CPrstReplicatePeer>;

// Fixture for replication peer records kept in a Firebird test database. Tests call start() first,
// build records with fresh() or stored(), and call start() again where the reads that follow have
// to come from the database through a new session. No test holds a Peer across a second start():
// records are reset, leave their scope or live only as temporaries before it.
class CPrstReplicatePeerTest : public DHCPFirebirdTest {
protected:
    // The list names the classes this suite persists. Calling it again within a test begins a new
    // session on the same data; family selects 4 or 6.
    void start(int family = 4) {
        setUpPersistence({"CPrstSecuredObjectImpl", "CPrstKeyValue", "CPrstReplicatePeer"}, family);
    }
    // The base class name is needed here: this fresh() hides the base template of the same name,
    // so an unqualified fresh<...> would not find it.
    Peer fresh() { return DHCPFirebirdTest::fresh<CPrstReplicatePeer>(CPrstReplicatePeer::peersTable()); }
    // Sets a new record from text and commits it, so a text that string() refuses throws before
    // anything is stored. The caller owns the result; stored(text)->oid() is enough where only the
    // stored row matters.
    Peer stored(const std::string& text) {
        Peer made = fresh();
        made->string(text);
        made->commit(kPrstArgument, kPrstDBMode);
        return made;
    }
};

// The two console keys that string() requires. The value ends in a newline and is appended to
// other keys, so the text before it has to end in a newline too.
const char* const kCredentials = "console_user=sync\nconsole_pass=Pa55-w0rd!\n";

// One text given to string() and the text expected back, both right after setting it and after a
// reload. The expected text has its keys in alphabetical order and includes those the input left
// out.
struct TextCase {
    const char* name;
    const char* text;
    // The domains are left out as well; the tests add them with withDomains().
    const char* made; // without "oid" and "mod_time"
};
// Without a "logdir" key the folder comes from the target: each character other than a letter,
// digit, '.', '_' or '-' becomes '_', so "t' OR 1=1 --" gives "t__OR_1_1_--". "enabled" is true
// for "TRUE" but false for "1". The mask is written even for an empty password, so the text does
// not tell whether one is set.
const TextCase kTexts[] = {
    {"the required keys",
     "classes=\ntarget=10.0.0.2\nconsole_user=sync\nconsole_pass=Pa55-w0rd!\n",
     "classes=\nconsole_pass=**********\nconsole_user=sync\ndescription=\nenabled=false\n"
     "hb_monitor=\nlogdir=10.0.0.2\ntarget=10.0.0.2\n"},
    {"every key",
     "classes=replicate_peer, !keyvalue,*\ntarget=peer.example\nlogdir=peer-b_1\n"
     "console_user=u\nconsole_pass=p\ndescription=the second server\nenabled=TRUE\n"
     "hb_monitor=10.0.0.2:6767,10.0.0.3\n",
     "classes=replicate_peer, !keyvalue,*\nconsole_pass=**********\nconsole_user=u\n"
     "description=the second server\nenabled=true\nhb_monitor=10.0.0.2:6767,10.0.0.3\n"
     "logdir=peer-b_1\ntarget=peer.example\n"},
    {"a target that is no safe folder name",
     "classes=all\ntarget=../../etc/fe80::1%eth0\nconsole_user=u\nconsole_pass=\n",
     "classes=all\nconsole_pass=**********\nconsole_user=u\ndescription=\nenabled=false\n"
     "hb_monitor=\nlogdir=.._.._etc_fe80__1_eth0\ntarget=../../etc/fe80::1%eth0\n"},
    {"an enabled flag other than true",
     "classes=\ntarget=t\nconsole_user=\nconsole_pass=only-a-password\nenabled=1\n",
     "classes=\nconsole_pass=**********\nconsole_user=\ndescription=\nenabled=false\n"
     "hb_monitor=\nlogdir=t\ntarget=t\n"},
    {"quotes and SQL in values",
     "classes=\ntarget=t' OR 1=1 --\nconsole_user=o'hara\nconsole_pass=x'; DROP TABLE qel_rep_peers\n"
     "description=; DELETE FROM qel_rep_peers\n",
     "classes=\nconsole_pass=**********\nconsole_user=o'hara\n"
     "description=; DELETE FROM qel_rep_peers\nenabled=false\nhb_monitor=\nlogdir=t__OR_1_1_--\n"
     "target=t' OR 1=1 --\n"},
};

TEST_F(CPrstReplicatePeerTest, TextsSurviveACommitAndAReloadInANewSession) {
    start();
    // The pointers refer to entries of the constant table, so they stay valid across the second
    // start(); the records themselves end with each pass of the loop.
    std::vector<std::pair<int32_t, const TextCase*>> kept;
    for (const TextCase& c : kTexts) {
        SCOPED_TRACE(c.name);
        Peer r = fresh();
        r->string(c.text);
        EXPECT_EQ(withoutOidAndTime(r->string()), withDomains(c.made, "Administrators,Observers"));
        EXPECT_EQ(r->securedObject().securedMemberships().domainIds().count(1), 1u);
        r->commit(kPrstArgument, kPrstDBMode);
        kept.emplace_back(r->oid(), &c);
    }
    // From here on byOID() has to read what was committed, as the records of the first session are
    // gone.
    start();
    for (const auto& [oid, c] : kept) {
        SCOPED_TRACE(c->name);
        Peer back = byOID<CPrstReplicatePeer>(oid);
        // An assertion that ends the test, because the lines below dereference the record.
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(withoutOidAndTime(back->string()), withDomains(c->made, "Administrators,Observers"));
        // The comparison above strips the oid, so it is checked separately here.
        EXPECT_NE(back->string().find("oid=" + std::to_string(oid) + "\n"), std::string::npos);
        // The text made back sets the record to what it was: the mask keeps the password.
        const std::string password = back->consolePass();
        back->string(back->string());
        EXPECT_EQ(withoutOidAndTime(back->string()), withDomains(c->made, "Administrators,Observers"));
        EXPECT_EQ(back->consolePass(), password);
        // One half of the credentials may be blank: one case has no user and another has an empty
        // password. string() refuses a record with both blank.
        EXPECT_FALSE(password.empty() && back->consoleUser().empty());
    }
}

// A text that string() refuses, with the two parts of the exception: the message says which
// operation failed, the reason says why.
struct BadCase {
    const char* text;
    const char* message;
    const char* reason;
};
const char* const kFailed = "Failed to set a replication peer record from text.";
// The wording differs from kFailed on purpose of the comparison: failures of the console keys
// carry this message, failures of the other keys the one above, so the two constants cannot be
// merged.
const char* const kFailedConsole = "Failed to set replicate peer record from text.";
// Expected from string() and from setLogDir() alike.
const char* const kFolder =
    "A log folder is one name of letters, digits, '.', '_' or '-', neither '.' nor '..'.";
// Each text has a single fault, so the reason is unambiguous. The mask counts as no password on a
// new record, so with a blank user it fails like an empty one. A "logdir" given outright is
// refused when it breaks the folder rule ("../up"), whereas a folder derived from the target is
// rewritten to fit.
const BadCase kBadTexts[] = {
    {"target=t\nconsole_user=u\nconsole_pass=p\n", kFailed, "Missing 'classes' key."},
    {"classes=\nconsole_user=u\nconsole_pass=p\n", kFailed, "Missing 'target' key."},
    {"classes=\ntarget=t\nconsole_pass=p\n", kFailedConsole, "Missing 'console_user' key."},
    {"classes=\ntarget=t\nconsole_user=u\n", kFailedConsole, "Missing 'console_pass' key."},
    {"classes=\ntarget=t\nconsole_user=\nconsole_pass=\n", kFailedConsole,
     "The peer has no console credentials."},
    {"classes=\ntarget=t\nconsole_user=\nconsole_pass=**********\n", kFailedConsole,
     "The peer has no console credentials."},
    {"classes=\ntarget=t\nlogdir=..\nconsole_user=u\nconsole_pass=p\n", kFailed, kFolder},
    {"classes=\ntarget=t\nlogdir=.\nconsole_user=u\nconsole_pass=p\n", kFailed, kFolder},
    {"classes=\ntarget=t\nlogdir=../up\nconsole_user=u\nconsole_pass=p\n", kFailed, kFolder},
    {"classes=\ntarget=t\nlogdir=/etc\nconsole_user=u\nconsole_pass=p\n", kFailed, kFolder},
    {"classes=\ntarget=t\nlogdir=a b\nconsole_user=u\nconsole_pass=p\n", kFailed, kFolder},
    {"classes=\ntarget=t\nlogdir=a\\b\nconsole_user=u\nconsole_pass=p\n", kFailed, kFolder},
    {"oid=12x\nclasses=\ntarget=t\nconsole_user=u\nconsole_pass=p\n", kFailed,
     "Invalid value of key 'oid'."},
    {"classes=\ntarget=t\nconsole_user=u\nconsole_pass=p\nmod_time=yesterday\n", kFailed,
     "Invalid date in key 'mod_time'."},
};

TEST_F(CPrstReplicatePeerTest, RefusesBadTextsWithTheirReasons) {
    start();
    for (const BadCase& c : kBadTexts) {
        // A new record for each case, because a refused text can leave its earlier keys applied.
        Peer r = fresh();
        const CException e = expectFailure([&] { r->string(c.text); }, c.message, c.reason);
        EXPECT_EQ(e.module(), "dhcp_database") << c.text;
        // The method is the same for both messages, so console failures are also reported as
        // coming from string().
        EXPECT_EQ(e.method(), "CPrstReplicatePeer::string") << c.text;
    }
    Peer r = fresh();
    // The setter applies the folder rule without any text being parsed. An empty name is refused
    // as well, and so is one with a line break, which would split the "logdir" line of the
    // record's text.
    for (const char* bad : {"", ".", "..", "a/b", "x\ny"})
        expectFailure([&] { r->setLogDir(bad); },
                      "Cannot set the log folder of a replication peer record.", kFolder);
}

TEST_F(CPrstReplicatePeerTest, ClassesMustBeRegisteredTypeNames) {
    start();
    struct ClassCase {
        const char* classes;
        bool valid;
    };
    // Blanks before a name are skipped but a blank after it makes the list invalid, as
    // "replicate_peer ,keyvalue" shows. Several '!' in a row and an empty last item are accepted.
    // Names are matched by case and are the registered type names, not C++ class names. "policy"
    // and "rule" are valid although start() lists no classes for them.
    const ClassCase cases[] = {
        {"*", true},
        {"all", true},
        {" !keyvalue,replicate_peer", true},
        {"!!replicate_peer", true},
        {"CPrstReplicatePeer", false},
        {"replicate_peer ,keyvalue", false},
        {"Keyvalue", false},
        {"keyvalue,", true},
        {"address_binding,policy,rule", true},
    };
    for (const auto& c : cases) {
        Peer r = fresh();
        EXPECT_EQ(r->validClasses(c.classes), c.valid) << c.classes;
    }
    // The reason lists every registered type name in order; the keys before stay applied.
    std::vector<std::string> names(session()->classNames().begin(), session()->classNames().end());
    // The expected message needs alphabetical order, so the test sorts the names instead of
    // relying on the order the session gives them in.
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string& n : names)
        list += (list.empty() ? "" : ", ") + n;
    // Two known neighbours pin the order and the separator, so an empty or unsorted list cannot
    // pass by matching itself.
    EXPECT_NE(list.find("address_binding, address_pending"), std::string::npos) << list;
    Peer r = fresh();
    // "oid" and "description" stand before the bad "classes" value, which makes it visible how far
    // string() got.
    const std::string text =
        "oid=4000\ndescription=first\nclasses=CPrstPool\ntarget=t\n" + std::string(kCredentials);
    expectFailure([&] { r->string(text); }, kFailed,
                  "Classes must be a set of '" + list + "', '*' or ''.");
    // expectFailure() compares the texts; this checks the exception's type. The same text fails
    // again on the record that is already partly set.
    EXPECT_THROW(r->string(text), CPrstException<15>);
    // A refused text is not rolled back: a caller that catches the exception holds a record with
    // oid 4000 and the new description.
    EXPECT_EQ(r->oid(), 4000);
    EXPECT_EQ(r->description(), "first");
}

TEST_F(CPrstReplicatePeerTest, ThePasswordIsStoredEncryptedAndNeverShown) {
    start();
    const std::string secret = "Pa55-w0rd!";
    Peer a = stored("classes=*\ntarget=a\n" + std::string(kCredentials));
    // A masked text gives a new record no password.
    Peer masked = fresh();
    // This record is not committed, so the query below finds just the rows of a and b.
    masked->string("classes=*\ntarget=m\nconsole_user=sync\nconsole_pass=**********\n");
    EXPECT_EQ(masked->consolePass(), "");
    masked.reset();
    // The same password as a under another target, since two peers cannot share one. The stored
    // values of both are compared below.
    Peer b = stored("classes=*\ntarget=b\n" + std::string(kCredentials));
    const int32_t oid = a->oid();
    EXPECT_EQ(a->consolePass(), secret);
    EXPECT_EQ(a->consolePassword(), secret);
    // Neither the record's text nor its description may contain the clear password, although both
    // accessors above return it.
    EXPECT_EQ(a->string().find(secret), std::string::npos);
    EXPECT_EQ(a->describe().find(secret), std::string::npos);
    // The mask leaves the password; a new one replaces it.
    a->string("classes=*\ntarget=a\nconsole_user=sync\nconsole_pass=**********\n");
    EXPECT_EQ(a->consolePass(), secret);
    a.reset();
    b.reset();

    // Each row comes back as "NAME=value", hence the column name in the prefix checked below.
    const auto columns = rows("SELECT CONSOLE_PASS FROM qel_rep_peers ORDER BY PK");
    ASSERT_EQ(columns.size(), 2u);
    for (const std::string& c : columns) {
        EXPECT_EQ(c.find(secret), std::string::npos) << c;
        // rfind() with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(c.rfind("CONSOLE_PASS=enc:", 0), 0u) << c;
    }
    // Equal passwords store differently.
    EXPECT_NE(columns[0], columns[1]);
    // Covers what was logged up to this point, including the setting and committing of both peers.
    for (const LogEntry& entry : _master.recorder.entries)
        EXPECT_EQ(entry.text.find(secret), std::string::npos) << entry.text;

    // The key file is the owner's alone, and a new session reads the password with it.
    struct stat info {};
    ASSERT_EQ(::stat(_dir.path("private_key.bin").c_str(), &info), 0);
    // The mask drops the file type bits of st_mode; 0600 leaves read and write to the owner and
    // nothing to group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    start();
    EXPECT_EQ(byOID<CPrstReplicatePeer>(oid)->consolePass(), secret);
    // Without the key file the stored password is refused naming it; no new key replaces it.
    const std::string key = _dir.path("private_key.bin");
    // The key is moved aside, not deleted, because the value stored with it has to be readable
    // again further down.
    ASSERT_EQ(::rename(key.c_str(), (key + ".kept").c_str()), 0);
    // Loading and reading both happen inside the lambda, so the test does not fix which of the two
    // throws.
    expectFailure([&] { byOID<CPrstReplicatePeer>(oid)->consolePass(); },
                  "Cannot open blowfish key file '" + key + "'.",
                  qel::CException::systemErrorText(ENOENT));
    // access() fails while the file is absent, which shows that the refused read did not create a
    // key.
    EXPECT_NE(::access(key.c_str(), F_OK), 0);
    ASSERT_EQ(::rename((key + ".kept").c_str(), key.c_str()), 0);
    // Reading works again in the same session once the file is back, so the failure is not
    // remembered.
    EXPECT_EQ(byOID<CPrstReplicatePeer>(oid)->consolePass(), secret);
    // A damaged stored value is an error, not an empty password.
    closeSetUps();
    // The value keeps the "enc:" prefix, so it is taken as an encrypted one; without the prefix it
    // would count as a clear password. isql() has to print nothing, so an SQL error would show up
    // as a difference.
    EXPECT_EQ(isql("UPDATE qel_rep_peers SET CONSOLE_PASS = 'enc:00zz' WHERE OID = " +
                   std::to_string(oid) + ";"),
              "");
    start();
    // Loaded outside the lambda: a damaged password does not stop the record from loading, only
    // consolePass() fails.
    Peer damaged = byOID<CPrstReplicatePeer>(oid);
    expectFailure([&] { damaged->consolePass(); }, "Cannot read a stored peer password.",
                  "The stored value is damaged.");
}

// A password written in clear (by SQL) is used as it is and stored encrypted at the next
// commit; a second peer of the same target is refused.
TEST_F(CPrstReplicatePeerTest, AClearPasswordIsEncryptedAfterOneLoadAndCommitAndTargetsAreUnique) {
    start();
    // The empty password is accepted because a console user is given.
    const int32_t oid = stored("classes=*\ntarget=clear\nconsole_user=sync\nconsole_pass=\n")->oid();
    closeSetUps();
    // No "enc:" prefix, which is what marks the value as clear text.
    EXPECT_EQ(isql("UPDATE qel_rep_peers SET CONSOLE_PASS = 'In-Clear-1' WHERE OID = " +
                   std::to_string(oid) + ";"),
              "");
    start();
    {
        Peer loaded = byOID<CPrstReplicatePeer>(oid);
        EXPECT_EQ(loaded->consolePassword(), "In-Clear-1");
        // The test changes nothing on the record: loading and committing is enough to rewrite the
        // column. The block ends the record before the next start().
        loaded->commit(kPrstArgument, kPrstDBMode);
    }
    const auto columns = rows("SELECT CONSOLE_PASS FROM qel_rep_peers");
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].rfind("CONSOLE_PASS=enc:", 0), 0u) << columns[0];
    EXPECT_EQ(columns[0].find("In-Clear-1"), std::string::npos);
    start();
    EXPECT_EQ(byOID<CPrstReplicatePeer>(oid)->consolePassword(), "In-Clear-1");
    Peer twin = fresh();
    // string() accepts the repeated target; the clash shows only at the commit.
    twin->string("classes=*\ntarget=clear\n" + std::string(kCredentials));
    EXPECT_THROW(twin->commit(kPrstArgument, kPrstDBMode), qel::CException);
    twin.reset();
    // The refused commit left no second row behind.
    EXPECT_EQ(rows("SELECT COUNT(*) AS N FROM qel_rep_peers"), (std::vector<std::string>{"N=1"}));
}

TEST_F(CPrstReplicatePeerTest, TheDeserializerLoadsTargetsWithUsablePasswords) {
    start();
    CPrstSyncDeserializer reader(&_master, session());
    // An empty table gives an empty list, not an error.
    EXPECT_TRUE(reader.load().empty());
    stored("classes=*,!keyvalue\ntarget=10.0.0.2\nenabled=true\nhb_monitor=10.0.0.2:6767\n" +
           std::string(kCredentials));
    stored("classes=replicate_peer\ntarget=../x\nconsole_user=u\nconsole_pass=p2\nenabled=false\n");
    // A user is needed here, as string() refuses a peer with both credentials blank. That state
    // can therefore only be made by the SQL update below.
    const int32_t bare = stored("classes=\ntarget=y\nconsole_user=u\nconsole_pass=\n")->oid();
    closeSetUps();
    // A row without credentials, as another writer may have left it, gives no target.
    EXPECT_EQ(isql("UPDATE qel_rep_peers SET CONSOLE_USER = '' WHERE OID = " +
                   std::to_string(bare) + ";"),
              "");
    start();
    CPrstSyncDeserializer again(&_master, session());
    const std::vector<CSyncTarget>& targets = again.load();
    // Ends the test on a wrong count, since the entries are indexed below. Of the three rows, the
    // one without credentials is left out.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].target(), "10.0.0.2");
    EXPECT_EQ(targets[0].consolePass(), "Pa55-w0rd!");
    EXPECT_TRUE(targets[0].enabled());
    EXPECT_TRUE(targets[0].replicates("replicate_peer"));
    // The exclusion wins over '*', which would otherwise include the type.
    EXPECT_FALSE(targets[0].replicates("keyvalue"));
    EXPECT_EQ(targets[0].hbMonitor(), "10.0.0.2:6767");
    EXPECT_EQ(targets[1].consolePass(), "p2");
    // A disabled peer is still loaded, so users of the list have to check enabled() themselves.
    EXPECT_FALSE(targets[1].enabled());
    // "../x" becomes ".._x", one plain name, so the folder checked next lies directly under the
    // sync folder.
    EXPECT_EQ(targets[1].logDir(), ".._x");
    EXPECT_EQ(targets[1].logFolder(&_master), CSyncTarget::syncFolder(&_master) + "/.._x");
    EXPECT_EQ(CSyncTarget::syncFolder(&_master), _master.storagePath() + "/sync");
    // The class rules travel with a copy. It is made before load() runs again, as targets refers
    // to the list that load() returned.
    const CSyncTarget copy = targets[0];
    EXPECT_FALSE(copy.replicates("keyvalue"));
    // A second load replaces the list: appending would give 4.
    EXPECT_EQ(again.load().size(), 2u);
}

// peersTable() takes no family, unlike the table of the rules, so an oid stored under family 4 has
// to be found under family 6.
TEST_F(CPrstReplicatePeerTest, BothFamiliesShareOneTable) {
    start(4);
    const int32_t oid = stored("classes=*\ntarget=four\n" + std::string(kCredentials))->oid();
    start(6);
    Peer seen = byOID<CPrstReplicatePeer>(oid);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->target(), "four");
}

} // namespace
