// class_a/prst_generic/tests/CPrstDeviceAccessControlTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDeviceAccessControl.h"

#include "class_a/prst_generic/CPrstBatch.h"
#include "class_a/prst_generic/tests/support/DomainTestSupport.h"
#include "class_a/security/CSecurityException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

using Entry = std::unique_ptr<CPrstDeviceAccessControl::Base>;
using Account = std::unique_ptr<CPrstDeviceAccount>;

// The fixture stores two domains, lab and office, and the tests grant them to device accounts
// through the account's "acl" text or through single entries. Most checks go through a new session
// or straight to the table, so they see what was stored and not what an object still holds.
class CPrstDeviceAccessControlTest : public DomainFirebirdTest {
protected:
    void SetUp() override {
        DomainFirebirdTest::SetUp();
        // A return inside the base SetUp leaves only that function, so a skip or fatal failure
        // there has to be checked again before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The built-in records go in before the session is opened and the two domains are stored.
        // Their oids are kept because entries refer to domains by id.
        storeBuiltIns();
        open();
        _lab = storedDomain("name=lab\n")->oid();
        _office = storedDomain("name=office\n")->oid();
    }
    // The list names the classes the session knows. CPrstDeviceAccessControl has to be among them
    // for the "acl" keys to work; the last test opens a session without it.
    void open() {
        openSession({"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDomainGroup",
                     "CPrstDomainNameID", "CPrstDeviceAccount", "CPrstDeviceAccessControl"},
                    false);
    }
    Account newAccount() {
        // The factory returns the base type, so the result is cast back to the device account
        // before the Account pointer takes ownership.
        CPrstAccount* made = CPrstUserClassFactory<CPrstAccount>(session()).createNew(
            CPrstDeviceAccount::prstClassName(), CPrstDeviceAccount::accountsTable(), 0,
            new CPrstDeviceAccount(&_context));
        return Account(dynamic_cast<CPrstDeviceAccount*>(made));
    }
    Account storedAccount(const std::string& text) {
        Account a = newAccount();
        a->string(text);
        a->commit(kPrstArgument, kPrstDBMode);
        return a;
    }
    Account accountNamed(const std::string& name) {
        // The probe serves only to run the query. The class is fixed to "device", so an account of
        // the same name in another class, such as device6, is not found.
        CPrstDeviceAccount probe(&_context, true);
        CPrstBatch<CPrstAccount> found(probe.selectByNameClass(name, "device", 1));
        // release(0) takes the record out of the batch, so it outlives the batch and belongs to
        // the caller. No match gives a null pointer.
        return Account(found.empty() ? nullptr
                                     : dynamic_cast<CPrstDeviceAccount*>(found.release(0)));
    }
    Entry newEntry() {
        return Entry(CPrstUserClassFactory<CPrstDeviceAccessControl::Base>(session()).createNew(
            CPrstDeviceAccessControl::prstClassName(),
            CPrstDeviceAccessControl::accessControlTable(), 0,
            new CPrstDeviceAccessControl(&_context)));
    }
    // An empty condition counts the whole table.
    int32_t entries(const std::string& where = "") {
        return static_cast<int32_t>(count("SELECT COUNT(*) FROM qel_access_control" +
                                          (where.empty() ? "" : " WHERE " + where)));
    }
    std::string ofDomain(int32_t domain) { return "DOMAIN_ID = " + std::to_string(domain); }

    int32_t _lab = -1;
    int32_t _office = -1;
};

TEST_F(CPrstDeviceAccessControlTest, AccountTextsStageTheirDomainsUntilTheCommit) {
    {
        // This account goes out of scope without a commit, so its list existed only in memory:
        // acl() already answers "lab", yet the table stays empty.
        Account never = newAccount();
        never->string("name=cm-0\nclass=device\nacl=lab\n");
        EXPECT_EQ(never->acl(), "lab");
    }
    EXPECT_EQ(entries(), 0) << "nothing is written before the commit";
    open();
    int32_t access = -1;
    {
        Account a = newAccount();
        // The blank after the comma is dropped: "lab, office" reads back as "lab,office".
        a->string("name=cm-1\nclass=device\nacl=lab, office\n");
        EXPECT_EQ(a->acl(), "lab,office");
        a->commit(kPrstArgument, kPrstDBMode);
        // The access id is copied out because the account is gone by the time the rows are
        // counted.
        access = a->accessID().id();
    }
    EXPECT_EQ(entries("ACCESS_ID = " + std::to_string(access)), 2);
    // Ordered by key, the rows show that the entries were written in the order of the text, lab
    // before office.
    EXPECT_EQ(tableRows("SELECT DOMAIN_ID FROM qel_access_control ORDER BY PK"),
              (std::vector<std::string>{std::to_string(_lab), std::to_string(_office)}));
    open();
    Account loaded = accountNamed("cm-1");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(CStringMap(loaded->string()).get("acl"), "lab,office");
    std::list<CDomainID> ids;
    loaded->aclDomainIDs(ids);
    EXPECT_EQ(ids, (std::list<CDomainID>{CDomainID(_lab), CDomainID(_office)}));
    // The context flag switches acl() from names to ids, so the same list now reads as the two
    // domain numbers. It is set back right after the check.
    _context.setFlag(true);
    EXPECT_EQ(loaded->acl(), std::to_string(_lab) + "," + std::to_string(_office));
    _context.setFlag(false);
}

// One change to a stored list. The text is applied to an account whose list is "office", so the
// expected value is read against that start.
struct AclCase {
    const char* name;
    const char* text;
    const char* acl; // what the stored list reads afterwards
};
// "acl" replaces the list, "acl+" adds and "acl-" removes. Adding lab to "office" gives
// "lab,office", since the result is sorted by bytes and not by time of adding. Adding a domain
// already present, or removing one that is absent, leaves the list alone without an error.
const AclCase kAclChanges[] = {
    {"replaced", "acl=office\n", "office"},
    {"added in byte order", "acl+=lab\n", "lab,office"},
    {"added twice stays once", "acl+=office,office\n", "office"},
    {"removed", "acl-=office\n", ""},
    {"removing what is absent", "acl-=lab\n", "office"},
    {"emptied", "acl=\n", ""},
};

// The cases share one account name, so each stores cm-2, changes it, checks it and removes it
// again. Without the removal the next case would find an account of that name and class already
// there.
TEST_F(CPrstDeviceAccessControlTest, ChangesTheListByTextKeys) {
    for (const AclCase& c : kAclChanges) {
        SCOPED_TRACE(c.name);
        open();
        storedAccount("name=cm-2\nclass=device\nacl=office\n");
        open();
        {
            // The change goes through a loaded account and not the one just stored, so the "+" and
            // "-" keys work on the list that came from the database.
            Account a = accountNamed("cm-2");
            a->string(std::string("name=cm-2\nclass=device\n") + c.text);
            a->commit(kPrstArgument, kPrstDBMode);
        }
        open();
        // Read again in a new session, the list must come from the stored rows.
        EXPECT_EQ(accountNamed("cm-2")->acl(), c.acl);
        {
            Account gone = accountNamed("cm-2");
            // remove() only marks the account; the rows go with the commit that follows.
            gone->remove();
            gone->commit(kPrstArgument, kPrstDBMode);
        }
        EXPECT_EQ(entries(), 0) << "a removed account takes its entries with it";
    }
}

// A list with one item that cannot be resolved, and the reason it must give.
struct BadItem {
    const char* text;
    const char* reason;
};
// The items begin with the valid lab, so a list applied item by item would leave lab behind when
// the second item fails. The reasons show how an item is read: digits such as 999984 are looked up
// as an id, while "-5" and the empty text between two commas are treated as names.
const BadItem kBadItems[] = {
    {"acl=lab,nowhere\n", "Value 'nowhere' is not a valid domain name."},
    {"acl=lab,999984\n", "Value '999984' is not a valid domain ID."},
    {"acl=lab,-5\n", "Value '-5' is not a valid domain name."},
    {"acl=lab,,office\n", "Value '' is not a valid domain name."},
};

TEST_F(CPrstDeviceAccessControlTest, ABadItemChangesNothing) {
    storedAccount("name=cm-3\nclass=device\nacl=office\n");
    for (const BadItem& c : kBadItems) {
        SCOPED_TRACE(c.text);
        open();
        {
            Account a = accountNamed("cm-3");
            // The account is committed after the refused text on purpose. If the failure had left
            // part of the list staged, this commit would write it.
            expectFailure([&] { a->string(std::string("name=cm-3\nclass=device\n") + c.text); },
                          "Cannot set account record from text.", c.reason);
            a->commit(kPrstArgument, kPrstDBMode);
        }
        // The table must still hold the single office entry from before the loop.
        EXPECT_EQ(tableRows("SELECT DOMAIN_ID FROM qel_access_control"),
                  std::vector<std::string>{std::to_string(_office)});
    }
}

TEST_F(CPrstDeviceAccessControlTest, EntriesReadAndWriteTheirTextByName) {
    // An entry's access_id is the oid of the account it belongs to, which is why the oid is kept
    // here and compared below.
    const int32_t account = storedAccount("name=cm-4\nclass=device\n")->oid();
    Entry e = newEntry();
    // Both keys accept names. They are resolved to ids while the text is read, before anything is
    // committed.
    e->string("access_id=cm-4\ndomain_id=lab\n");
    EXPECT_EQ(e->accessID().id(), account);
    EXPECT_EQ(e->domainID().id(), _lab);
    e->commit(kPrstArgument, kPrstDBMode);
    // The oid and modification time are taken out because they differ from run to run; what
    // remains must be the names again, not the ids.
    EXPECT_EQ(withoutOidAndTime(e->string()), "access_id=cm-4\ndomain_id=lab\n");
    // The full text carries the two keys left out above as well, and walking the map gives the
    // keys in this order.
    const CStringMap keys(e->string());
    std::vector<std::string> order;
    for (const auto& [key, value] : keys)
        order.push_back(key);
    EXPECT_EQ(order, (std::vector<std::string>{"access_id", "domain_id", "mod_time", "oid"}));
    // Numbers stand for ids when no record has that name.
    Entry byNumber = newEntry();
    byNumber->string("access_id=" + std::to_string(account) +
                     "\ndomain_id=" + std::to_string(_office) + "\n");
    // Although given as numbers, both ids are written back as names.
    EXPECT_EQ(withoutOidAndTime(byNumber->string()), "access_id=cm-4\ndomain_id=office\n");
    // A stored entry loads its domain through its reference.
    open();
    CPrstDeviceAccessControl probe(&_context);
    CPrstBatch<CPrstDeviceAccessControl::Base> found(
        probe.selectByAccessID(CAccessID(account), kPrstDBMode, 50));
    ASSERT_EQ(found.size(), 1u);
    // The entry holds a reference to its domain. _createIf() has to run before get(), so that
    // there is a loaded domain to ask for its name.
    CPrstUserClassPtr<CPrstDomain> domain = found.front()->domain();
    domain._createIf();
    ASSERT_NE(domain.get(), nullptr);
    EXPECT_EQ(domain.get()->name(), "lab");
    EXPECT_TRUE(domain.get()->isInGroup(CDomainGroupID::all()));
}

// An entry text that must be refused, with the message and reason that tell at which step it
// failed.
struct BadEntry {
    const char* text;
    const char* message;
    const char* reason;
};
// A missing key is reported before a lookup. For accounts, "nobody" and "-1" are looked up as
// names, whereas 999984 is taken as an id and gets a different message. For domains, an unknown
// name fails while being turned into an oid, but 999984 passes that step and fails when the domain
// attribute is set, with 0 matches.
const BadEntry kBadEntries[] = {
    {"domain_id=lab\n", "Failed to set an access control record from text.",
     "Missing 'access_id' key."},
    {"access_id=cm-5\n", "Failed to set an access control record from text.",
     "Missing 'domain_id' key."},
    {"access_id=nobody\ndomain_id=lab\n", "Cannot find account 'nobody'.",
     "Account doesn't exist."},
    {"access_id=-1\ndomain_id=lab\n", "Cannot find account '-1'.", "Account doesn't exist."},
    {"access_id=999984\ndomain_id=lab\n", "Cannot find account with id '999984'.",
     "No such account."},
    {"access_id=cm-5\ndomain_id=nowhere\n", "Cannot convert name 'nowhere' to an oid.",
     "No such record of type 'domain'."},
    {"access_id=cm-5\ndomain_id=999984\n", "Cannot set access control domain id attribute.",
     "Database inconsistency with 0 matches for domain id 999984."},
};

TEST_F(CPrstDeviceAccessControlTest, RefusesBadEntryTexts) {
    // The domain cases need an account that exists, otherwise they would already stop at
    // access_id.
    storedAccount("name=cm-5\nclass=device\n");
    // An account of another family's class is not found by name.
    storedAccount("name=nobody\nclass=device6\n");
    for (const BadEntry& c : kBadEntries) {
        SCOPED_TRACE(c.text);
        Entry e = newEntry();
        expectFailure([&] { e->string(c.text); }, c.message, c.reason);
    }
}

TEST_F(CPrstDeviceAccessControlTest, EntriesNeedTheWriteRightOnTheirAccount) {
    // The account is stored with full rights first; they are cleared only on the object in memory.
    Account a = storedAccount("name=cm-6\nclass=device\n");
    a->clearRights();
    // The right is checked as soon as the list is set: setACL() itself throws, with the message of
    // a refused commit, and no commit() call is needed.
    expectFailure<CSecurityException>([&] { a->setACL("lab"); },
                                      "Cannot commit record " + std::to_string(a->oid()) +
                                          " of class CPrstDeviceAccount.",
                                      "Access denied.");
    a.reset();
    // Dropping the account after the refusal must not write the entry either.
    EXPECT_EQ(entries(), 0);
}

TEST_F(CPrstDeviceAccessControlTest, RemovingADomainRemovesEveryEntryOfItsIdOrNothing) {
    // More entries than one batch holds, and entries of another domain that must stay.
    std::string many = "office";
    // The list becomes office followed by 60 times lab. Set with "acl", repeated items are kept,
    // so cm-7 has 60 lab entries and one for office. With cm-8 that makes 61 for lab and 2 for
    // office.
    for (int i = 0; i < 60; ++i)
        many += ",lab";
    storedAccount("name=cm-7\nclass=device\nacl=" + many + "\n");
    storedAccount("name=cm-8\nclass=device\nacl=lab,office\n");
    EXPECT_EQ(entries(ofDomain(_lab)), 61);
    EXPECT_EQ(entries(ofDomain(_office)), 2);
    open();
    {
        Domain d = domainNamed("lab");
        // The rights are cleared after remove(), so the refusal comes from the commit, where the
        // cascade over the entries would otherwise start.
        d->remove();
        d->clearRights();
        EXPECT_THROW(d->commit(kPrstArgument, kPrstDBMode), CSecurityException);
    }
    EXPECT_EQ(entries(ofDomain(_lab)), 61) << "a refused removal changes nothing";
    open();
    {
        Domain d = domainNamed("lab");
        d->remove();
        // With the rights in place the same steps succeed: 61 entries go in one commit and the
        // domain goes with them.
        d->commit(kPrstArgument, kPrstDBMode);
    }
    EXPECT_EQ(entries(ofDomain(_lab)), 0);
    // The office entries of both accounts stay, although each account also had entries for the
    // removed domain.
    EXPECT_EQ(entries(ofDomain(_office)), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_domains WHERE NAME = 'lab'"), 0);
    open();
    // The remaining list is still readable: cm-8 had "lab,office" and now answers "office".
    EXPECT_EQ(accountNamed("cm-8")->acl(), "office");
}

} // namespace

namespace {

// Set-ups that do not register the entries (the lease tests, some plug-ins) keep the account's
// text form as it was and refuse the list keys rather than drop them.
TEST_F(CPrstDeviceAccessControlTest, WithoutTheEntryClassTheListIsLeftOutAndItsKeysRefused) {
    // The account is stored while the entry class is still registered, so a real lab entry exists
    // when the session without that class is opened.
    storedAccount("name=cm-9\nclass=device\nacl=lab\n");
    openSession({"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDomainGroup", "CPrstDomainNameID",
                 "CPrstDeviceAccount"},
                false);
    Account a = accountNamed("cm-9");
    ASSERT_NE(a, nullptr);
    // The key must be absent, not empty. An empty "acl" would claim that no domain is granted,
    // although the stored entry is still there.
    EXPECT_FALSE(CStringMap(a->string()).exists("acl"));
    // Dropping any of these keys silently would make the caller believe the list had changed, so
    // all three forms are refused by name.
    for (const char* key : {"acl", "acl+", "acl-"})
        expectFailure([&] { a->string(std::string("name=cm-9\nclass=device\n") + key + "=lab\n"); },
                      "Failed to set an account record from text.",
                      std::string("Key '") + key +
                          "' needs the access-control records, which are not " + "registered.");
}

} // namespace
