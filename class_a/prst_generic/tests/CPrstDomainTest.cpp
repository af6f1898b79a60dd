// class_a/prst_generic/tests/CPrstDomainTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/CPrstGenericInitializer.h"

#include "class_a/oodb_persistence/COIDTranslator.h"
#include "class_a/oodb_persistence/CPrstPrototypeMaps.h"

#include "class_a/prst_generic/tests/support/DomainTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <type_traits>

using namespace qel;
using namespace qel::test;

namespace {

using DomainTest = DomainFirebirdTest;

TEST_F(DomainTest, BuiltInRecordsHaveTheirFixedIdsAndNames) {
    storeBuiltIns();
    setUpPersistence();
    // The ids are fixed numbers that other code and texts can name directly, so they are compared
    // as constants and not read back from a stored record.
    const struct {
        const char* name;
        int32_t oid;
        int32_t type;
    } domains[] = {{"Administrators", 0, 0}, {"Observers", 1, 0}, {"All devices", 2, 0}};
    for (const auto& d : domains) {
        Domain found = domainNamed(d.name);
        ASSERT_NE(found, nullptr) << d.name;
        EXPECT_EQ(found->oid(), d.oid);
        EXPECT_EQ(found->nameID().name(), d.name);
        EXPECT_EQ(found->nameID().domainID().id(), d.oid);
        // Stored alike on every host: one time, and in the group "All" as a peer's record
        // of it puts it.
        EXPECT_EQ(found->modTime(), CPrstGenericInitializer::builtInTime()) << d.name;
        EXPECT_EQ(found->_groupsText(), "All") << d.name;
    }
    const struct {
        const char* name;
        int32_t oid;
    } groups[] = {{"All", 0}, {"Operators", 1}, {"Device Specific", 2}};
    for (const auto& g : groups) {
        Group found = groupNamed(g.name);
        ASSERT_NE(found, nullptr) << g.name;
        EXPECT_EQ(found->groupID().id(), g.oid);
        EXPECT_EQ(found->modTime(), CPrstGenericInitializer::builtInTime()) << g.name;
    }
    // Each built-in domain has one name row; the groups have none in this table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_domain_name_id"), 3);
    EXPECT_EQ(tableRows("SELECT NAME, DESCRIPTION FROM qel_domains ORDER BY OID"),
              (std::vector<std::string>{
                  "Administrators|Administrators",
                  "Observers|Members of this role have read-only access to a resource.",
                  "All devices|All devices on your network"}));
}

// Texts set on a new domain, committed, and the text the domain then writes (after a reload
// in a new set-up), without its id and time.
struct TextCase {
    const char* name;
    const char* text;
    const char* made;
};
// The first case shows the defaults: priority 1000, type device, group All, and membership in
// Administrators and Observers. A "domains" line replaces Observers but not Administrators. In the
// "Plus" case the lines give 0, 1 and 2 and then take 1 away; the later "+=" does not bring
// Observers back, so a removal wins whatever the order of the lines. The blank before that name is
// accepted.
const TextCase kTexts[] = {
    {"the name alone", "name=Branch\n",
     "description=\ndomains=Administrators,Observers\ngroups=All\nmdata=\nname=Branch\n"
     "priority=1000\ntype=device\n"},
    {"every key",
     "name=Ops\ndescription=night shift\nmdata=opaque=1\npriority=5\ntype=user_role\n"
     "groups=Operators\ndomains=All devices\n",
     "description=night shift\ndomains=Administrators,All devices\ngroups=Operators\n"
     "mdata=opaque=1\nname=Ops\npriority=5\ntype=user_role\n"},
    {"groups by name and by id, All kept beside them", "name=Both\ngroups=All,2\n",
     "description=\ndomains=Administrators,Observers\ngroups=All,Device Specific\nmdata=\n"
     "name=Both\npriority=1000\ntype=device\n"},
    {"an empty group list puts the domain into All", "name=Empty\ngroups=\n",
     "description=\ndomains=Administrators,Observers\ngroups=All\nmdata=\nname=Empty\n"
     "priority=1000\ntype=device\n"},
    {"domains added and removed by name and id",
     "name=Plus\ndomains=Observers,2\ndomains-=1\ndomains+= Observers\n",
     "description=\ndomains=Administrators,All devices\ngroups=All\nmdata=\nname=Plus\n"
     "priority=1000\ntype=device\n"},
    {"quotes and SQL in values",
     "name=x' OR 'a'<>'b' --\ndescription='; DROP TABLE qel_domains; --\n",
     "description='; DROP TABLE qel_domains; --\ndomains=Administrators,Observers\ngroups=All\n"
     "mdata=\nname=x' OR 'a'<>'b' --\npriority=1000\ntype=device\n"},
};

TEST_F(DomainTest, TextFormsSetAreWrittenBackAfterAReload) {
    // The texts refer to built-in domains and groups by name, so these have to be stored before
    // the first case.
    storeBuiltIns();
    for (const TextCase& c : kTexts) {
        SCOPED_TRACE(c.name);
        // The set-up is new for each case but the database is not, so every case uses a name of
        // its own.
        setUpPersistence();
        try {
            std::string name;
            {
                // The text is compared right after the commit and again after the reload, which
                // tells a wrong reading of the text from a wrong storing of it.
                Domain d = storedDomain(c.text);
                name = d->name();
                EXPECT_EQ(withoutOidAndTime(d->string()), c.made) << "before the reload";
            }
            setUpPersistence();
            Domain again = domainNamed(name);
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(withoutOidAndTime(again->string()), c.made);
            // The separate name record must carry the domain's own name and id, since ids are
            // turned into names through it.
            EXPECT_EQ(again->nameID().name(), name);
            EXPECT_EQ(again->nameID().domainID().id(), again->oid());
        } catch (CException& e) {
            // An exception is noted as a failure of its case, and the loop goes on with the next
            // one.
            ADD_FAILURE() << e.text();
        }
    }
}

} // namespace

namespace {

// The message and reason are those of the part that refused the text, so they differ between a bad
// name, type, number, group or domain. An empty reason is not compared.
struct BadText {
    const char* text;
    const char* message;
    const char* reason;
};
// Group lists are split at commas and the blanks kept, so "Operators, All" looks for a group
// called " All". A signed number such as "+1" is not taken as an id, and ids that do not exist are
// refused like unknown names.
const BadText kBadTexts[] = {
    {"description=x\n", "Failed to set a domain record from text.", "Missing key 'name'."},
    {"name=\n", "Failed to set a domain record from text.", "Missing key 'name'."},
    {"name=A,B\n", "Cannot set the name of a domain record.",
     "A name holds no ',', '=' or control character."},
    {"name=T\ntype=admin\n", "Illegal domain type 'admin'.", "Domain type not defined."},
    {"name=T\npriority=high\n", "Cannot deserialize number 'high' from text.", ""},
    {"name=T\ngroups=Nowhere\n", "Cannot find domain group with id 'Nowhere'.",
     "No such domain group."},
    {"name=T\ngroups=-1\n", "Cannot find domain group with id '-1'.", "No such domain group."},
    {"name=T\ngroups=77\n", "Cannot find domain group with id '77'.", "No such domain group."},
    {"name=T\ngroups=Operators, All\n", "Cannot find domain group with id ' All'.",
     "No such domain group."},
    {"name=T\ndomains=Nowhere\n", "Cannot serialize secured object from text.",
     "Domain 'Nowhere' does not exist."},
    {"name=T\ndomains=+1\n", "Cannot serialize secured object from text.",
     "Domain '+1' does not exist."},
    {"name=T\ndomains+=Observers,99999\n", "Cannot serialize secured object from text.",
     "Domain '99999' does not exist."},
};

TEST_F(DomainTest, RefusesBadTextsWithTheFailingPartsWords) {
    storeBuiltIns();
    setUpPersistence();
    for (const BadText& c : kBadTexts) {
        SCOPED_TRACE(c.text);
        // A new domain for each case keeps values set before a failure from reaching the next
        // case.
        Domain d = newDomain();
        try {
            d->string(c.text);
            ADD_FAILURE() << "accepted";
        } catch (CException& e) {
            EXPECT_EQ(e.message().text(), c.message);
            if (*c.reason != '\0')
                EXPECT_EQ(e.reason().text(), c.reason);
            // The parts the text delegates to keep their own module.
            const std::string module = e.module();
            EXPECT_TRUE(module == "prst_generic" || module == "security" || module == "standard")
                << module;
        }
    }
    Domain d = newDomain();
    d->string("name=T\n");
    // The setter accepts a line break, but the text form gives each key one line. Writing
    // therefore fails, as the text could not be read back to the same value.
    d->setDescription("two\nlines");
    expectFailure([&] { d->string(); }, "Cannot write a domain record as text.",
                  "The value of 'description' holds a line break.");
}

TEST_F(DomainTest, NamesAreUniqueForDomainsAndGroups) {
    storeBuiltIns();
    setUpPersistence();
    const int32_t first = storedDomain("name=Branch\n")->oid();
    // A second domain may take the name in memory; the clash is found at commit. The -1 in the
    // message is the id of a record that has not been stored yet.
    Domain twin = newDomain();
    twin->string("name=Branch\n");
    const CException e = expectFailure([&] { twin->commit(kPrstArgument, kPrstDBMode); },
                                       "Cannot commit record -1 of class CPrstDomain.",
                                       "A domain named 'Branch' exists already.");
    EXPECT_EQ(e.method(), "CPrstDomain::commit");
    Group group = newGroup();
    group->string("name=Operators\n");
    expectFailure([&] { group->commit(kPrstArgument, kPrstDBMode); },
                  "Cannot commit record -1 of class CPrstDomainGroup.",
                  "A domain group named 'Operators' exists already.");
    // Both refused records still belong to the open set-up, so they are freed before it is closed.
    twin.reset();
    group.reset();
    // The database refuses a duplicate written behind the classes' back as well.
    closeSetUps();
    // This update goes straight to the table and past the check in commit. The database answers
    // with the name of its own unique index, and the count below stays at 1.
    const std::string out = isql("UPDATE qel_domains SET NAME = 'Branch' WHERE OID = 1;\n");
    EXPECT_NE(out.find("QEL_DOMAINS_NAME"), std::string::npos) << out;
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_domains WHERE NAME = 'Branch'"), 1);
    setUpPersistence();
    EXPECT_EQ(domainNamed("Branch")->oid(), first);
}

TEST_F(DomainTest, GroupLinksAgreeFromBothSidesAfterAReload) {
    storeBuiltIns();
    setUpPersistence();
    int32_t a = -1;
    int32_t b = -1;
    {
        a = storedDomain("name=A\ngroups=All,Operators\n")->oid();
        b = storedDomain("name=B\ngroups=Operators\n")->oid();
        Group g = newGroup();
        g->string("name=G\ndescription=g\n");
        g->commit(kPrstArgument, kPrstDBMode);
        // The group is committed once before it gets members and once more to store the links. The
        // links are made from the group's side here, while A and B set theirs through their
        // "groups" text.
        g->_members("A,B", true);
        EXPECT_EQ(g->_membersText(), "A,B");
        g->commit(kPrstArgument, kPrstDBMode);
    }
    // Five links of A, B and G, and the three built-in domains' links to "All".
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_bi_domgrp_links"), 8);
    // A link row points to both records by PK and also holds a copy of each one's OID. The count
    // equals all 8 links only if both copies agree with the records the PKs lead to.
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_bi_domgrp_links L JOIN qel_domain_groups G ON "
                    "G.PK = L.BI_SRC_REF JOIN qel_domains D ON D.PK = L.BI_DEST_REF WHERE "
                    "L.DEST_EXT_SEQ_KEY = G.OID AND L.DEST_SEQ_KEY = D.OID"),
              8);
    setUpPersistence();
    {
        Group operators = groupNamed("Operators");
        EXPECT_EQ(operators->size(), 2u);
        EXPECT_TRUE(operators->hasDomain(CDomainID(a)));
        EXPECT_TRUE(operators->hasDomain(CDomainID(b)));
        EXPECT_EQ(operators->_membersText(), "A,B");
        Group g = groupNamed("G");
        EXPECT_EQ(g->_membersText(), "A,B");
        Domain da = domainNamed("A");
        // The group G never appeared in A's own text, so finding it here shows that links made by
        // a group are seen from the domain.
        EXPECT_EQ(da->_groupsText(), "All,Operators,G");
        EXPECT_TRUE(da->isInGroup(CDomainGroupID::operators()));
        // A domain leaves its groups from its own side and from a group's side.
        da->string("name=A\ngroups=G\n");
        EXPECT_EQ(da->_groupsText(), "All,G") << "All comes back: A is in neither 1 nor 2";
        da->commit(kPrstArgument, kPrstDBMode);
        // This is the other direction: B is taken out by the group, and no record of B is loaded
        // or committed for it.
        g->removeDomain(CDomainID(b), true);
        g->commit(kPrstArgument, kPrstDBMode);
    }
    // A lost its link to Operators and G lost its link to B, which leaves 6 of 8. The link from A
    // to All was kept.
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_bi_domgrp_links"), 6);
    // The three built-in domains and A and B make five.
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_domains"), 5) << "no domain record goes";
    setUpPersistence();
    EXPECT_EQ(groupNamed("G")->_membersText(), "A");
    // A was taken out of Operators through its own text alone, and the group sees the change after
    // the reload.
    EXPECT_EQ(groupNamed("Operators")->_membersText(), "B");
    EXPECT_EQ(domainNamed("B")->_groupsText(), "Operators");
    // With the flag set, groups are listed by id: 0 for All, then the id that G was given.
    _context.setFlag(true);
    EXPECT_EQ(domainNamed("A")->_groupsText(), "0," + std::to_string(groupNamed("G")->oid()));
    _context.setFlag(false);
}

TEST_F(DomainTest, MovesBetweenGroupsAndRefusesWhatIsNotThere) {
    storeBuiltIns();
    setUpPersistence();
    const int32_t b = storedDomain("name=B\ngroups=Operators\n")->oid();
    setUpPersistence();
    {
        Domain d = domainNamed("B");
        // The source group is checked first. All exists but B is in Operators alone, so the domain
        // is what is reported missing.
        expectFailure([&] { d->move(CDomainGroupID(0), CDomainGroupID(2), true); },
                      "Cannot find domain B in domain group All.", "No such domain.");
        // Here the source group itself does not exist, and the message names the group instead of
        // the domain.
        expectFailure([&] { d->move(CDomainGroupID(55), CDomainGroupID(2), true); },
                      "Cannot find domain group 55.", "No such domain group.");
        Group operators = groupNamed("Operators");
        // The group is released from its first owner into a pointer tied to the session, the form
        // moveTo() takes for its target.
        CPrstDomainGroup::GroupPtr device(session(), groupNamed("Device Specific").release());
        // The group's own method reports an unknown member by number, and itself by name.
        expectFailure([&] { operators->moveTo(CDomainID(12345), device, true); },
                      "Cannot find domain 12345 in group 'Operators'.", "No such domain.");
    }
    (void)b;
}

struct GroupText {
    const char* text;
    const char* made;
};
// The "domains" key of a group lists the domains the group record itself belongs to, not its
// members. An empty list still leaves Administrators. In the last case {0, 2} becomes {0, 1, 2} by
// the addition and {0, 1} by the removal.
const GroupText kGroupTexts[] = {
    {"name=G\n", "description=\ndomains=Administrators,Observers\nname=G\n"},
    {"name=G\ndescription=d\ndomains=\n", "description=d\ndomains=Administrators\nname=G\n"},
    {"name=G\ndomains=All devices\ndomains+=Observers\ndomains-=All devices\n",
     "description=\ndomains=Administrators,Observers\nname=G\n"},
};

TEST_F(DomainTest, GroupTextFormsRoundTripWithoutMembers) {
    storeBuiltIns();
    for (const GroupText& c : kGroupTexts) {
        SCOPED_TRACE(c.text);
        setUpPersistence();
        {
            Group g = newGroup();
            g->string(c.text);
            g->commit(kPrstArgument, kPrstDBMode);
            EXPECT_EQ(withoutOidAndTime(g->string()), c.made);
        }
        setUpPersistence();
        Group again = groupNamed("G");
        EXPECT_EQ(withoutOidAndTime(again->string()), c.made);
        EXPECT_EQ(again->querySpec()->kind(), 130);
        // All cases use the name G, and group names are unique, so the record has to be removed
        // before the next case can commit.
        again->remove();
        again->commit(kPrstArgument, kPrstDBMode);
    }
    setUpPersistence();
    Group g = newGroup();
    expectFailure([&] { g->string("description=x\n"); }, "Failed to set a domain record from text.",
                  "Missing key 'name'.");
    // Lists of names are joined with commas and keys end at '=', so a name holding either could
    // not be told apart when a text is read back.
    for (const char* name : {"a,b", "a=b", "tab\there"})
        expectFailure([&] { g->string(std::string("name=") + name + "\n"); },
                      "Cannot set the name of a domain group record.",
                      "A name holds no ',', '=' or control character.");
}

} // namespace

namespace {

using DomainTranslator = COIDTranslator<CPrstDomain, CPrstDomain>;

TEST_F(DomainTest, DomainNamesTranslateToIdsAndBack) {
    storeBuiltIns();
    setUpPersistence();
    const int32_t oid = storedDomain("name=Branch\n")->oid();
    // The translator works on the context alone, so it looks names up through whatever set-up is
    // open.
    DomainTranslator translator(&_context);
    EXPECT_EQ(translator.toOID("Branch"), oid);
    EXPECT_EQ(translator.toOID("Observers"), 1);
    EXPECT_EQ(translator.toName(oid), "Branch");
    EXPECT_EQ(translator.toName(2), "All devices");
    // Callers check existence: a number no domain has stands for itself.
    EXPECT_EQ(translator.toOID("4711"), 4711);
    EXPECT_EQ(translator.toName(4711), "4711");
    // Names are matched with their case: "branch" does not find "Branch". Text that is neither a
    // stored name nor a number is an error, unlike an unknown number.
    expectFailure([&] { translator.toOID("branch"); }, "Cannot convert name 'branch' to an oid.",
                  "No such record of type 'domain'.");
    // The quotes are compared as part of the name, so the text matches no domain.
    expectFailure([&] { translator.toOID("Bra' OR ''='"); },
                  "Cannot convert name 'Bra' OR ''='' to an oid.",
                  "No such record of type 'domain'.");
    // With the flag set, the name is no longer used: an id translates to its own digits, and those
    // digits translate back to the id.
    _context.setFlag(true);
    EXPECT_EQ(translator.toName(oid), std::to_string(oid));
    EXPECT_EQ(translator.toOID(std::to_string(oid)), oid);
    _context.setFlag(false);
}

TEST_F(DomainTest, TheRegistryHoldsThePrototypesOfTheDomainRecordsAndTheirLinks) {
    setUpPersistence();
    // The factory is reached through the session, so the pointer is good only while the set-up is
    // open.
    CPrstAbstractFactory* roof = session()->abstractFactory();
    for (const char* name : {"CPrstDomain", "CPrstDomainGroup"}) {
        ASSERT_TRUE(roof->hasPrototype(name)) << name;
        std::unique_ptr<CPrstUserBase> made = roof->create(name, &_context);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(made->userClassName(), name);
    }
    // The registry hands out its records as the common base class. The cast shows that the object
    // really is a CPrstDomain and does not just report that class name.
    EXPECT_NE(dynamic_cast<CPrstDomain*>(roof->create("CPrstDomain", &_context).get()), nullptr);
    // Secured records made afterwards bring the class prototypes of their memberships.
    Domain d = newDomain();
    auto& maps = roof->prototypeMaps();
    // The null pointer passed in carries nothing but its type, from which the map is chosen, and
    // it is never followed. The lookup uses find(), so asking for a name does not add it to the
    // map.
    const auto has = [&](auto* type, const std::string& name) {
        using T = std::remove_pointer_t<decltype(type)>;
        auto& map = CPrstPrototypeMaps::prototypeMap<T>(maps);
        return map.find(name) != map.end();
    };
    EXPECT_TRUE(has(static_cast<CPrstDomainMemberships*>(nullptr), "CPrstDomainMemberships"));
    EXPECT_TRUE(has(static_cast<CPrstDomainID*>(nullptr), "CPrstDomainID"));
    EXPECT_TRUE(has(static_cast<CPrstDomainMemberships::Link*>(nullptr), "CPrstLink2OrderedMany"));
    EXPECT_TRUE(has(static_cast<CPrstDomainNameID*>(nullptr), "CPrstDomainNameID"));
    EXPECT_TRUE(has(static_cast<CPrstDomain::Groups::Row*>(nullptr), "CPrstBiLink2OrderedMany"));
    EXPECT_TRUE(
        has(static_cast<CPrstDomainGroup::Members::Row*>(nullptr), "CPrstBiLink2OrderedMany"));
    EXPECT_TRUE(has(static_cast<CPrstDomain*>(nullptr), "CPrstDomain"));
    EXPECT_TRUE(has(static_cast<CPrstDomainGroup*>(nullptr), "CPrstDomainGroup"));
    // Each record type has a map of its own, so the name of the group class is not found among the
    // domains.
    EXPECT_FALSE(has(static_cast<CPrstDomain*>(nullptr), "CPrstDomainGroup"));
}

} // namespace

namespace {

TEST_F(DomainTest, GroupMemberListsTakeNamesOrUnsignedIds) {
    storeBuiltIns();
    setUpPersistence();
    const int32_t a = storedDomain("name=A\n")->oid();
    const int32_t b = storedDomain("name=B\n")->oid();
    const std::string ids = std::to_string(a);
    Group g = newGroup();
    g->string("name=G\n");
    g->commit(kPrstArgument, kPrstDBMode);
    // One group goes through all cases, and each call replaces the members the previous one left.
    // Names are linked one after another, so a failure keeps those before it: "A,,B" stops at the
    // empty name with A linked. The members are listed as "A,B" even when B was given first.
    const struct {
        std::string text;
        const char* members; // after the call
        const char* failing; // the token refused, or null
    } cases[] = {
        {"A,B", "A,B", nullptr},      {"", "", nullptr},        {" " + ids, "A", nullptr},
        {"B," + ids, "A,B", nullptr}, {"A,,B", "A", ""},        {"+" + ids, "", nullptr},
        {"-" + ids, "", nullptr},     {"Nobody", "", "Nobody"}, {"B,99999999", "B", "99999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A signed id is refused even though the number behind the sign exists. For the empty text
        // the first character reads as a null character, so that case counts as unsigned.
        const bool signedId = c.text[0] == '+' || c.text[0] == '-';
        if (c.failing == nullptr && !signedId) {
            g->_members(c.text, true);
        } else {
            // The signed cases build their token from an id known only at run time, so the table
            // leaves it null and the whole text is used instead.
            const std::string token = signedId ? c.text : std::string(c.failing);
            const CException e = expectFailure<CPrstException<14>>(
                [&] { g->_members(c.text, true); }, "Cannot find domain with id '" + token + "'.",
                "No such domain.");
            EXPECT_EQ(e.method(), "CPrstDomainGroup::_members");
        }
        // The members are compared after refused calls as well, because such a call still changes
        // the group.
        EXPECT_EQ(g->_membersText(), c.members);
    }
    (void)b;
}

} // namespace

namespace {

// Rollback and refresh read the stored record again with its group links, from either side,
// right after a commit or a reload, changed or not.
TEST_F(DomainTest, RollbackAndRefreshOfDomainsAndGroupsWithMembers) {
    storeBuiltIns();
    setUpPersistence();
    {
        Domain a = storedDomain("name=A\ndescription=a\n");
        Domain b = storedDomain("name=B\ndescription=b\ngroups=Operators\n");
        Group g = newGroup();
        g->string("name=G\ndescription=g\n");
        g->commit(kPrstArgument, kPrstDBMode);
        // Both domain records stay in memory while the group links them, so each must later pick
        // up a link it did not make itself.
        g->_members("A,B", true);
        g->commit(kPrstArgument, kPrstDBMode);
        // The first pass rolls back records with nothing to undo, right after their commit. The
        // second does it with changed descriptions, which must return to the stored "a" and "g".
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "unchanged" : "changed");
            if (pass == 1) {
                a->setDescription("a2");
                g->setDescription("g2");
            }
            a->rollback(kPrstArgument, kPrstDBMode);
            EXPECT_EQ(a->description(), "a");
            // A rollback reads the links again too: All is the default group, and G was added from
            // the group's side.
            EXPECT_EQ(a->_groupsText(), "All,G");
            g->rollback(kPrstArgument, kPrstDBMode);
            EXPECT_EQ(g->description(), "g");
            EXPECT_EQ(g->_membersText(), "A,B");
            // refresh() is used on the record that was not changed and has to give the same links
            // as a rollback.
            b->refresh(kPrstArgument, kPrstDBMode);
            EXPECT_EQ(b->_groupsText(), "Operators,G");
        }
    }
    // Nothing after this point is committed, so both counts must be the same at the end. A link
    // lost or written twice by a rollback or refresh would show there.
    const long long domains = count("SELECT COUNT(*) FROM qel_domains");
    const long long rows = count("SELECT COUNT(*) FROM qel_bi_domgrp_links");
    setUpPersistence();
    {
        Domain a = domainNamed("A");
        // The record has just been loaded and nothing has touched its groups yet, so the rollback
        // cannot rely on links read earlier by the test.
        a->rollback(kPrstArgument, kPrstDBMode);
        EXPECT_EQ(a->_groupsText(), "All,G");
        Group g = groupNamed("G");
        g->setDescription("other");
        g->rollback(kPrstArgument, kPrstDBMode);
        EXPECT_EQ(g->description(), "g");
        EXPECT_EQ(g->_membersText(), "A,B");
        // After its rollback the group is read once more and then the domain, so both ends of the
        // same link are renewed one after the other while both records are alive.
        g->refresh(kPrstArgument, kPrstDBMode);
        a->refresh(kPrstArgument, kPrstDBMode);
        Group all = groupNamed("All");
        all->rollback(kPrstArgument, kPrstDBMode);
        EXPECT_EQ(all->_membersText().find("A") != std::string::npos, true);
        // All has just been rolled back and shares a link with A, so the domain is read again from
        // its own side to show that the link still stands.
        a->rollback(kPrstArgument, kPrstDBMode);
        EXPECT_EQ(a->_groupsText(), "All,G");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_domains"), domains);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_bi_domgrp_links"), rows);
}

} // namespace
