// class_a/prst_generic/tests/CPrstDomainMembershipsTest.cpp
// Domain lists of secured records on the host's Firebird plug-in with the host's catalogue:
// written with their records, counted with isql, read back in a new set-up.
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDomainMemberships.h"

#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/prst_generic/CPrstGenericInitializer.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/tests/support/GenericFirebirdTest.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace qel;
using namespace qel::test;

namespace {

using Record = std::unique_ptr<CPrstKeyValue>;

// Members are destroyed in reverse order of declaration, so the probe goes first, then the
// initializer, and the context they were both given goes last. Tests keep their records in inner
// blocks or reset them, so that no record outlives the set-up it was made in.
class CPrstDomainMembershipsTest : public GenericFirebirdTest {
protected:
    // The catalogues must lie in the directory before the base class sets up, while the storage
    // path is set on what that set-up has made ready.
    void SetUp() override {
        writeHostCatalogues(_dir);
        GenericFirebirdTest::SetUp();
        set("system.storage.path", _dir.path());
    }
    // The probe was built on the context while the initializer's session was open, so it goes
    // before the initializer. Calling this with nothing open does no harm, since resetting an
    // empty pointer does nothing; the first setUpPersistence() relies on that.
    void closeSetUps() override {
        _probe.reset();
        _initializer.reset();
    }
    // Any earlier set-up is closed first, then the context gets a new controller, the initializer
    // opens the session through that context, and the probe is made last. A second call in the
    // middle of a test therefore forces later loads to read what was committed.
    void setUpPersistence() {
        closeSetUps();
        _context.setController(new CPrstController(&_master));
        _initializer = std::make_unique<CPrstGenericInitializer>();
        _initializer->init(&_context, 2, 0, 30, false,
                           {"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstKeyValue"});
        _probe = std::make_unique<CPrstKeyValue>(&_context, true);
    }
    CPrstDBSession* session() { return _initializer->session(); }
    // The record is committed once before it is returned, so its first memberships are in the
    // database already and a test's own commit is an update. The class "c" and the absent subclass
    // match the arguments load() selects by.
    Record stored(const std::string& key) {
        Record made(CPrstUserClassFactory<CPrstKeyValue>(session()).createNew(
            CPrstKeyValue::prstClassName(), CPrstKeyValue::keyValuesTable(), 0,
            new CPrstKeyValue(&_context)));
        made->string("class=c\nkey=" + key + "\nvalue=v\n");
        made->commit(kPrstArgument, kPrstDBMode);
        return made;
    }
    // The list holds plain pointers. The front one is handed to the returned record and then
    // popped, so that it has a single owner.
    Record load(const std::string& key) {
        auto list = CPrstKeyValue::selectByClassSubclassKey(*_probe, "c", "", key, kPrstDBMode, 50);
        EXPECT_EQ(list->size(), 1u) << key;
        Record found(list->front());
        list->pop_front();
        return found;
    }
    // The reference belongs to the record's secured object, so the record must stay alive while it
    // is used.
    static CPrstDomainMemberships& of(CPrstKeyValue& record) {
        return record.securedObject().membershipsRecord();
    }
    // The argument is whatever follows FROM, so it may carry a WHERE clause. A result that is not
    // a single row gives -1, which no expected count equals.
    long long count(const std::string& where) {
        const auto rows = tableRows("SELECT COUNT(*) FROM " + where);
        return rows.size() == 1 ? std::stoll(rows[0]) : -1;
    }

    CPrstContext _context{nullptr};
    std::unique_ptr<CPrstGenericInitializer> _initializer;
    std::unique_ptr<CPrstKeyValue> _probe;
};

TEST_F(CPrstDomainMembershipsTest, AreWrittenWithTheirRecordAndReadBackInANewSetUp) {
    setUpPersistence();
    int32_t key = -1;
    {
        // The block ends the record's life before the set-up it belongs to is closed and replaced.
        Record r = stored("k");
        key = r->id().simpleID().pk();
        // A new secured record starts out linked to the ids 0 and 1 without being asked.
        EXPECT_EQ(of(*r).domainIds(), (std::set<int32_t>{0, 1}));
        // In the rows read below the type is a number, 0 for Device and 1 for UserRole. The row
        // "3|1" therefore shows that the second call for id 3 left its user role in place.
        of(*r).addMembership(7, CDomainID::Device);
        of(*r).addMembership(3, CDomainID::UserRole);
        of(*r).addMembership(3, CDomainID::Device); // linked already: type kept
        // The record's own value changes too, so the commit writes the new links along with a
        // changed record.
        r->setValue("changed");
        r->commit(kPrstArgument, kPrstDBMode);
    }
    // The ids 0, 1, 3 and 7 give four id rows and four link rows, while the memberships object
    // that holds them is one row.
    EXPECT_EQ(count("qel_domain_id"), 4);
    EXPECT_EQ(count("qel_domain_mships_links"), 4);
    EXPECT_EQ(count("qel_domain_mships"), 1);
    // Every entry names its owner's row: "<id>_qel_keyvalues" and the row's key.
    EXPECT_EQ(tableRows("SELECT DOMAIN_ID, DOMAIN_TYPE, SRC_PK, SRC_TABLE FROM qel_domain_id "
                        "ORDER BY DOMAIN_ID"),
              (std::vector<std::string>{"0|1|" + std::to_string(key) + "|0_qel_keyvalues",
                                        "1|1|" + std::to_string(key) + "|1_qel_keyvalues",
                                        "3|1|" + std::to_string(key) + "|3_qel_keyvalues",
                                        "7|0|" + std::to_string(key) + "|7_qel_keyvalues"}));
    setUpPersistence();
    {
        Record r = load("k");
        EXPECT_EQ(of(*r).domainIds(), (std::set<int32_t>{0, 1, 3, 7}));
        // Id 7 is linked as a device, so it is missing here although domainIds() lists it.
        EXPECT_EQ(of(*r).userRoleDomains(),
                  (std::set<CDomainID>{CDomainID(0), CDomainID(1), CDomainID(3)}));
        EXPECT_TRUE(of(*r).contains(CDomainID(7)));
        EXPECT_EQ(of(*r).find(7)->type(), CDomainID::Device) << "the set follows the links";
        // Of {0, 1, 3, 7} the unforced calls take away 3 but leave 0, without raising an error for
        // it. That makes {0, 1, 7} after the reload.
        of(*r).removeMembership(3, false);
        of(*r).removeMembership(0, false); // Administrators stays without force
        r->setValue("again");
        r->commit(kPrstArgument, kPrstDBMode);
    }
    // Removing a membership deletes both its id row and its link row at commit, so each count
    // drops from 4 to 3.
    EXPECT_EQ(count("qel_domain_id"), 3);
    EXPECT_EQ(count("qel_domain_mships_links"), 3);
    setUpPersistence();
    Record r = load("k");
    EXPECT_EQ(of(*r).domainIds(), (std::set<int32_t>{0, 1, 7}));
}

TEST_F(CPrstDomainMembershipsTest, ClearsWithAndWithoutForceAndRefusesUnlinkedIds) {
    setUpPersistence();
    {
        Record r = stored("k");
        CPrstDomainMemberships& m = of(*r);
        for (int32_t id : {5, 6, 9})
            m.addMembership(id, CDomainID::Device);
        // Before this call the set is {0, 1, 5, 6, 9}. Without force only 0 survives; the other
        // default, 1, goes like the added ones.
        m.clearMemberships(false);
        EXPECT_EQ(m.domainIds(), (std::set<int32_t>{0}));
        EXPECT_NE(m.find(0), m.end());
        // Removing an id that was never linked is an error, unlike the unforced removal of 0. The
        // size 1 in the message is the one entry left, id 0.
        const CException e =
            expectFailure<CPrstException<11>>([&] { m.removeMembership(42, false); },
                                              "Unable to find element 42 in cache with size 1.",
                                              "Element deleted or index out of bounds.");
        EXPECT_EQ(m.domainIds(), (std::set<int32_t>{0}));
        // The result tells whether a link was made. The second call returns false even though it
        // names another type.
        EXPECT_TRUE(m.addMembershipIfAbsent(CDomainID(4), CDomainID::UserRole));
        EXPECT_FALSE(m.addMembershipIfAbsent(CDomainID(4), CDomainID::Device));
        // With force even 0 goes, and iteration over the set is then empty.
        m.clearMemberships(true);
        EXPECT_TRUE(m.domainIds().empty());
        EXPECT_EQ(m.begin(), m.end());
        r->setValue("cleared");
        r->commit(kPrstArgument, kPrstDBMode);
    }
    // The rows of 0 and 1, written when the record was first stored, are deleted by the commit.
    // The ids 5, 6, 9 and 4 were added and cleared in between, so they leave no rows.
    EXPECT_EQ(count("qel_domain_id"), 0);
    EXPECT_EQ(count("qel_domain_mships_links"), 0);
}

TEST_F(CPrstDomainMembershipsTest, WriteDomainNamesWhereOneNameRecordExists) {
    setUpPersistence();
    {
        Record r = stored("k");
        for (int32_t id : {3, 7, 9})
            of(*r).addMembership(id, id == 3 ? CDomainID::UserRole : CDomainID::Device);
        r->setValue("named");
        r->commit(kPrstArgument, kPrstDBMode);
    }
    // The names are inserted by isql while no set-up is open, and the next set-up then finds them
    // in place.
    closeSetUps();
    ASSERT_EQ(isql("INSERT INTO qel_domain_name_id (PK, DOMAIN_ID, NAME) VALUES (1, 3, "
                   "'Branch');\nINSERT INTO qel_domain_name_id (PK, DOMAIN_ID, NAME) VALUES (2, 1, "
                   "'Observers');\nCOMMIT;"),
              "");
    setUpPersistence();
    Record r = load("k");
    // Ids with one name row are written by name: 3 as Branch and 1 as Observers. The others keep
    // their numbers. Lines are sorted by the text written, so id 1 comes last here.
    EXPECT_EQ(of(*r).string(), "0=user_role\n7=device\n9=device\nBranch=user_role\n"
                               "Observers=user_role\n");
    // With the flag set, the numbers are written even for ids that have a name.
    _context.setFlag(true);
    EXPECT_EQ(of(*r).string(), "0=user_role\n1=user_role\n3=user_role\n7=device\n9=device\n");
    _context.setFlag(false);
    // The record was made in the set-up that is closed next, so it has to go first.
    r.reset();
    closeSetUps();
    ASSERT_EQ(isql("INSERT INTO qel_domain_name_id (PK, DOMAIN_ID, NAME) VALUES (3, 9, 'a');\n"
                   "INSERT INTO qel_domain_name_id (PK, DOMAIN_ID, NAME) VALUES (4, 9, 'b');\n"
                   "COMMIT;"),
              "");
    setUpPersistence();
    r = load("k");
    // Two names for id 9 do not hinder loading the record. Writing it as text fails, because
    // neither name is preferred over the other.
    expectFailure<CPrstException<14>>([&] { of(*r).string(); }, "Cannot serialize domain to text.",
                                      "Database inconsistency with 2 matches for domain id 9.");
}

struct TextCase {
    const char* text;
    std::set<int32_t> ids;
};
// Id 0 is in each result whether or not the text names it, and an empty type as in "5=" is
// accepted. Negative ids and the largest 32-bit value are read as numbers.
const TextCase kTexts[] = {
    {"", {0}},
    {"4=device\n12=user_role\n", {0, 4, 12}},
    {"0=device\n5=\n", {0, 5}},
    {"2147483647=device\n-5=device\n", {-5, 0, 2147483647}},
};
// An empty message means that the test accepts any CException; the reason and the ids left are
// then not compared.
struct BadText {
    const char* text;
    std::set<int32_t> left; // what the lines before the bad one linked
    const char* message;
    const char* reason;
};
// The number must fill the whole part before the '=': "1x" has a tail, "-" has no digit, and
// 4294967295 does not fit into a signed 32-bit id.
const BadText kBadTexts[] = {
    {"4=device\n5=admin\n", {0, 4}, "Illegal domain type 'admin'.", "Domain type not defined."},
    {"1x=device\n", {0}, "", ""},
    {"4=device\n-=device\n", {0}, "", ""},
    {"4294967295=device\n", {0}, "", ""},
};

TEST_F(CPrstDomainMembershipsTest, ReadTheirNumberedTextAndRefuseBadLines) {
    setUpPersistence();
    Record r = stored("k");
    CPrstDomainMemberships& m = of(*r);
    for (const TextCase& c : kTexts) {
        // Id 99 is in no expected set, so each case also shows that the text replaces the earlier
        // memberships instead of adding to them.
        m.addMembership(99, CDomainID::Device);
        m.string(c.text);
        EXPECT_EQ(m.domainIds(), c.ids) << c.text;
    }
    for (const BadText& c : kBadTexts) {
        SCOPED_TRACE(c.text);
        // A refused text is not undone as a whole. For "4=device" followed by "5=admin" the old
        // memberships are gone and 4 is linked by the time the second line fails, which leaves {0,
        // 4}.
        try {
            m.string(c.text);
            ADD_FAILURE() << "accepted";
        } catch (CException& e) {
            if (*c.message != '\0') {
                EXPECT_EQ(e.message().text(), c.message);
                EXPECT_EQ(e.reason().text(), c.reason);
            }
        }
        if (!c.left.empty() && *c.message != '\0')
            EXPECT_EQ(m.domainIds(), c.left);
    }
}

} // namespace

namespace {

TEST_F(CPrstDomainMembershipsTest, AreReplacedOnlyByAnotherMembershipsRecord) {
    setUpPersistence();
    Record first = stored("first");
    Record second = stored("second");
    of(*second).addMembership(7, CDomainID::Device);
    CPrstSecuredObjectImpl& record = first->securedObject();
    EXPECT_EQ(record.membershipsRecord().domainIds(), (std::set<int32_t>{0, 1}));
    // The plain base class carries no stored record, so it is refused before anything changes, and
    // the old ids are still there afterwards.
    const CException e = expectFailure<CPrstException<18>>(
        [&] { record.setMemberships(CDomainMemberships()); },
        "Cannot set secured object domain memberships.", "Wrong subclass.");
    EXPECT_EQ(e.method(), "CPrstSecuredObjectImpl::domainMemberships");
    EXPECT_EQ(record.membershipsRecord().domainIds(), (std::set<int32_t>{0, 1}));
    // The cached memberships follow the replacement.
    record.setMemberships(of(*second));
    // The addresses are equal: the record now refers to the very object of the second record, not
    // to a copy of it.
    EXPECT_EQ(&record.membershipsRecord(), &of(*second));
    // This second way to the memberships must show id 7 too, or it would still be answering from
    // the replaced object.
    EXPECT_EQ(record.securedMemberships().domainIds(), (std::set<int32_t>{0, 1, 7}));
}

} // namespace
