// class_a/prst_generic/tests/CPrstCapabilityTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstCapability.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/prst_generic/tests/RoleTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

using Capability = std::unique_ptr<CPrstCapability>;

// Records come from fresh(), load() or byRole() as owning pointers, tied to the shared context and
// session. Nothing made by fresh() reaches the database until a test commits it.
class CPrstCapabilityTest : public RoleFirebirdTest {
protected:
    static const std::string& table() { return CPrstCapability::capabilityTable(); }
    // The factory creates the record under its class name and table. Until text or setters change
    // it, it has the defaults that ANewCapabilityHasNoTargetNoRightsAndNoRole checks.
    Capability fresh() {
        return Capability(CPrstUserClassFactory<CPrstCapability>(session()).createNew(
            CPrstCapability::prstClassName(), table(), 0, new CPrstCapability(&_context)));
    }
    // The id combines the class name with the table and key, and it must be the same in the lookup
    // and in the object handed over.
    Capability load(int32_t key) {
        const CPrstID id(CPrstCapability::prstClassName(), 0, CPrstSimpleID(table(), key));
        return Capability(CPrstUserClassFactory<CPrstCapability>(session()).create(
            CPrstCapability::prstClassName(), id, new CPrstCapability(&_context, id, true)));
    }
    // The selection returns raw pointers that the caller has to free, so each one is moved into an
    // owning pointer before the list goes away.
    std::vector<Capability> byRole(int32_t role) {
        // The select functions are static and take an existing object to work through. The probe
        // is never committed, so it adds no row.
        CPrstCapability probe(&_context, true);
        std::vector<Capability> found;
        const auto list = CPrstCapability::selectByRole(probe, CDomainID(role), kPrstDBMode, 50);
        for (CPrstCapability* c : *list)
            found.emplace_back(c);
        return found;
    }
};

struct TextCase {
    const char* name;
    const char* text;
    const char* made; // without "mod_time" and "oid"
};
// The expected texts show the normal form: keys in byte order, "all" written out as the four
// rights, no rights as "none", and unknown rights left out. Without a domains key the record is in
// Administrators; given domains are added to that one and sorted, so "Observers, All devices"
// becomes "Administrators,All devices,Observers".
const TextCase kTexts[] = {
    {"a type name and two rights", "target_class=domain\nrights=read,write\nrole_id=7\n",
     "description=\ndomains=Administrators\nrights=read,write\nrole_id=7\ntarget_class=domain\n"},
    {"every type", "target_class=*\nrights=all\nrole_id=-1\ndescription=all of it\n",
     "description=all of it\ndomains=Administrators\nrights=read,write,execute,create\nrole_id=-1\ntarget_class=*\n"},
    {"an empty target and empty rights", "target_class=\nrights=\nrole_id=0\n",
     "description=\ndomains=Administrators\nrights=none\nrole_id=0\ntarget_class=\n"},
    {"rights named in any case, unknown skipped", "target_class=user_role\nrights=READ, bogus,"
                                                  " Create\nrole_id=2147483647\n",
     "description=\ndomains=Administrators\nrights=read,create\nrole_id=2147483647\ntarget_class=user_role\n"},
    {"domains given", "target_class=*\nrights=read\nrole_id=3\ndomains=Observers, All devices\n",
     "description=\ndomains=Administrators,All devices,Observers\nrights=read\nrole_id=3\n"
     "target_class=*\n"},
    {"a quote in the description", "target_class=sql_query\nrights=none\nrole_id=3\n"
                                   "description=it's ' OR 1=1 --\n",
     "description=it's ' OR 1=1 --\ndomains=Administrators\nrights=none\nrole_id=3\ntarget_class=sql_query\n"},
};

// Each text is read and written, and the result is read and written again. The second pass must
// change nothing, which shows that the written form is stable and can be read back.
TEST_F(CPrstCapabilityTest, WritesBackTheTextItWasSetFrom) {
    for (const TextCase& c : kTexts) {
        SCOPED_TRACE(c.name);
        Capability r = fresh();
        r->string(c.text);
        // The oid and the modification time are not part of the expected text, so they are taken
        // out before comparing.
        EXPECT_EQ(withoutOidAndTime(r->string()), c.made);
        Capability again = fresh();
        again->string(withoutOidAndTime(r->string()));
        EXPECT_EQ(withoutOidAndTime(again->string()), c.made);
    }
}

TEST_F(CPrstCapabilityTest, ANewCapabilityHasNoTargetNoRightsAndNoRole) {
    Capability r = fresh();
    // A role_id of -1 stands for no role here, and the empty target differs from "*", which means
    // every type.
    EXPECT_EQ(withoutOidAndTime(r->string()),
              "description=\ndomains=Administrators\nrights=none\nrole_id=-1\ntarget_class=\n");
    const std::string text = r->string();
    // The keys come in byte order, each line ended.
    EXPECT_EQ(text.rfind("description=", 0), 0u);
    EXPECT_EQ(text.back(), '\n');
}

// The names are listed in alphabetical order and compared as one text, so a change to the set of
// available classes needs the same change here.
std::string availableList() {
    return "Target classes must be a set of 'access_control, account, capability, domain, "
           "domain_group, keyvalue, snmp_query, snmp_query_group, sql_query, sql_query_group, "
           "user_access_control, user_account, user_role', '*' or ''.";
}

struct BadCase {
    const char* text;
    const char* message;
    const char* reason; // null: the list of available class names
};
// Keys and target names are matched by exact case, so "Target_class" counts as missing and
// "Domain" as unknown. The C++ class name is no substitute for the type name either. In the last
// row all keys of the capability itself are good and only the domain fails.
const BadCase kBadTexts[] = {
    {"rights=read\nrole_id=1\n", "Failed to set a rights record from text.",
     "Missing 'target_class' key."},
    {"Target_class=domain\nrights=read\nrole_id=1\n", "Failed to set a rights record from text.",
     "Missing 'target_class' key."},
    {"target_class=domain\nrole_id=1\n", "Failed to set rights record from text.",
     "Missing 'rights' key."},
    {"target_class=domain\nrights=read\n", "Failed to set role_id record from text.",
     "Missing 'role_id' key."},
    {"target_class=Domain\nrights=read\nrole_id=1\n", "Failed to set a rights record from text.",
     nullptr},
    {"target_class=CPrstDomain\nrights=read\nrole_id=1\n",
     "Failed to set a rights record from text.", nullptr},
    {"target_class=domain\nrights=read\nrole_id=1\ndomains=Nowhere\n",
     "Cannot serialize secured object from text.", "Domain 'Nowhere' does not exist."},
};

TEST_F(CPrstCapabilityTest, RefusesBadTextsWithTheirReason) {
    for (const BadCase& c : kBadTexts) {
        SCOPED_TRACE(c.text);
        Capability r = fresh();
        // A null reason stands for the long list, which keeps the table readable.
        const std::string reason = c.reason != nullptr ? c.reason : availableList();
        const CException e = expectFailure([&] { r->string(c.text); }, c.message, reason);
        EXPECT_EQ(e.module(), "prst_generic");
        // The unknown domain fails with a message of the secured object and not of the capability,
        // so the method name is checked only for messages that begin with "Failed to set".
        if (std::string(c.message).rfind("Failed to set", 0) == 0) {
            EXPECT_EQ(e.method(), "CPrstCapability::string");
        }
        EXPECT_EQ(e.severity(), CException::Error);
    }
    // A target that is not available is a persistence failure of its own kind.
    Capability r = fresh();
    // The loop above checks only the general exception. Here the specific type is pinned, so that
    // callers can catch this case by itself.
    expectFailure<CPrstException<15>>([&] { r->string("target_class=x\nrights=\nrole_id=1\n"); },
                                      "Failed to set a rights record from text.", availableList());
}

// Keys are applied one by one and a failure does not roll back. Here description, target and
// rights are already set when the missing role_id is found, so a caller that needs all or nothing
// must drop the object after an exception.
TEST_F(CPrstCapabilityTest, KeepsWhatWasSetBeforeAFailingKey) {
    Capability r = fresh();
    expectFailure([&] { r->string("description=d\ntarget_class=domain\nrights=write\n"); },
                  "Failed to set role_id record from text.", "Missing 'role_id' key.");
    EXPECT_EQ(r->description(), "d");
    EXPECT_EQ(r->targetClass(), "domain");
    EXPECT_EQ(r->grantedRights().value(), CAccessRights::Write);
    // Numbers out of the 32-bit range are refused, not wrapped.
    for (const char* bad : {"role_id=2147483648", "role_id=0x10", "role_id=1e3"})
        EXPECT_THROW(r->string(std::string("target_class=*\nrights=read\n") + bad + "\n"),
                     CException)
            << bad;
    // The first value is one above the largest 32-bit number, and the other two are not plain
    // decimals. None of them changed the role, not even to the leading digits 0 or 1.
    EXPECT_EQ(r->roleID().id(), -1);
}

TEST_F(CPrstCapabilityTest, ReadsTheModificationTimeAsUTCAndJunkAsZero) {
    Capability r = fresh();
    r->string("target_class=*\nrights=read\nrole_id=1\nmod_time=Thu Jan 01 00:01:40 1970\n");
    // One minute and forty seconds after the epoch is 100 seconds. A reading in local time would
    // shift this by the zone's offset.
    EXPECT_EQ(r->modTime().value(), 100);
    r->string("target_class=*\nrights=read\nrole_id=1\nmod_time=later\n");
    // The unreadable time replaces the 100 set before; it does not leave it in place.
    EXPECT_EQ(r->modTime().value(), 0);
    // The setter accepts the line break and only writing refuses it. The text form has one key per
    // line, so "lines" would otherwise be read back as a line of its own.
    r->setDescription("two\nlines");
    expectFailure([&] { r->string(); }, "Cannot write a rights record as text.",
                  "The value of 'description' holds a line break.");
}

TEST_F(CPrstCapabilityTest, StoresRightsAndRoleAndFindsThemByRole) {
    // A negative key means that none has been taken yet, so the loop keeps the key of the first
    // record, the one for "domain".
    int32_t key = -1;
    for (const char* text : {"target_class=domain\nrights=read,write\nrole_id=5\n",
                             "target_class=sql_query\nrights=execute\nrole_id=5\n",
                             "target_class=*\nrights=all\nrole_id=-5\n"}) {
        Capability c = fresh();
        c->string(text);
        c->commit(kPrstArgument, kPrstDBMode);
        if (key < 0)
            key = c->id().simpleID().pk();
    }
    Capability loaded = load(key);
    EXPECT_EQ(loaded->targetClass(), "domain");
    // Rights are stored as a sum of bits: read and write give 1 + 2 = 3, execute alone is 4, and
    // all four rights give 15.
    EXPECT_EQ(loaded->grantedRights().value(), 3);
    EXPECT_EQ(loaded->roleID().id(), 5);
    loaded.reset();

    auto found = byRole(5);
    ASSERT_EQ(found.size(), 2u);
    // The two records of role 5 come back in the order they were stored, so the second one is that
    // for sql_query.
    EXPECT_EQ(found[1]->targetClass(), "sql_query");
    // Negative role ids are stored and found like others, so -5 and 5 remain different roles.
    EXPECT_EQ(byRole(-5).at(0)->grantedRights().value(), 15);
    EXPECT_TRUE(byRole(6).empty());
    {
        CPrstCapability probe(&_context, true);
        const auto one =
            CPrstCapability::selectByRoleAndClass(probe, "sql_query", CDomainID(5), kPrstDBMode, 1);
        ASSERT_EQ(one->size(), 1u);
        EXPECT_EQ(one->front()->grantedRights().value(), CAccessRights::Execute);
        // This list is used directly and not through byRole(), so its single object has to be
        // deleted by hand.
        delete one->front();
        // The quote and the SQL after it are taken as part of the class name, which no record has.
        // Were they run as SQL, the condition would match rows. The list is empty, so there is
        // nothing to delete.
        EXPECT_TRUE(CPrstCapability::selectByRoleAndClass(probe, "domain' OR 1=1 --", CDomainID(5),
                                                          kPrstDBMode, 50)
                        ->empty());
    }
    // The loaded objects are released before the table is read directly.
    found.clear();
    EXPECT_EQ(tableRows("SELECT TARGET_CLASS, RIGHTS, ROLE_ID FROM qel_capability ORDER BY PK"),
              (std::vector<std::string>{"domain|3|5", "sql_query|4|5", "*|15|-5"}));
}

// The attribute names of the text form map to columns with the alias T, so a query that uses the
// result must give the table that alias.
TEST_F(CPrstCapabilityTest, TranslatesOnlyItsOwnColumns) {
    Capability r = fresh();
    const std::pair<const char*, const char*> columns[] = {
        {"target_class", "T.TARGET_CLASS"}, {"rights", "T.RIGHTS"}, {"role_id", "T.ROLE_ID"},
        {"description", "T.DESCRIPTION"},   {"oid", "T.OID"},       {"mod_time", "T.MOD_TIME"}};
    for (const auto& [attribute, column] : columns)
        EXPECT_EQ(r->sqlColumn(attribute), column);
    // Only the exact lower-case names are known. Anything else raises an exception and is not
    // passed through, so text from outside cannot reach a statement by this way.
    for (const char* bad : {"TARGET_CLASS", "rights; DROP TABLE qel_capability", ""})
        expectFailure([&] { r->sqlColumn(bad); },
                      "Cannot translate attribute '" + std::string(bad) + "' of a rights record.",
                      "No such attribute.");
    // The session's factory knows the class under the same name that the object reports for
    // itself.
    EXPECT_TRUE(session()->abstractFactory()->hasPrototype("CPrstCapability"));
    EXPECT_EQ(r->userClassName(), "CPrstCapability");
}

} // namespace
