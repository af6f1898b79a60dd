// class_a/prst_generic/tests/CPrstDomainRemovalTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstCapability.h"
#include "class_a/prst_generic/tests/RoleTestSupport.h"
#include "class_a/security/CSecurityException.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

class CPrstDomainRemovalTest : public RoleFirebirdTest {
protected:
    // A secured record that is a member of the domains named.
    void member(const std::string& domains) {
        // The factory makes the record in the open session, and the pointer frees it on return, so
        // just the committed rows remain. The names in the list are turned into domain ids when
        // the text is read, so those domains must be stored beforehand.
        std::unique_ptr<CPrstCapability> c(
            CPrstUserClassFactory<CPrstCapability>(session()).createNew(
                CPrstCapability::prstClassName(), CPrstCapability::capabilityTable(), 0,
                new CPrstCapability(&_context)));
        c->string("target_class=*\nrights=read\nrole_id=1\ndomains=" + domains + "\n");
        c->commit(kPrstArgument, kPrstDBMode);
    }
};

TEST_F(CPrstDomainRemovalTest, RemovesTheDomainWithEveryMembershipOfItsIdOrNothing) {
    // The id is copied out of a temporary record that is gone at the end of the line.
    const int32_t lab = storedDomain("name=lab\n")->oid();
    storedDomain("name=lab2\n");
    // With the member of both domains below, 56 records belong to "lab".
    for (int i = 0; i < 55; ++i)
        member("lab");
    member("lab,lab2");
    const std::string ofLab = "qel_domain_id WHERE DOMAIN_ID = " + std::to_string(lab);
    EXPECT_EQ(count("SELECT COUNT(*) FROM " + ofLab), 56);
    // Without the write right nothing changes.
    open();
    {
        Domain d = domainNamed("lab");
        // remove() by itself deletes nothing. The commit does the work and checks the rights, so
        // clearing them in between makes it throw with all 56 membership rows still there.
        d->remove();
        d->clearRights();
        EXPECT_THROW(d->commit(kPrstArgument, kPrstDBMode), CSecurityException);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM " + ofLab), 56);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_domains WHERE NAME = 'lab'"), 1);
    // The refused removal is left behind with its set-up, and the second attempt starts from the
    // stored domain.
    open();
    {
        Domain d = domainNamed("lab");
        d->remove();
        d->commit(kPrstArgument, kPrstDBMode);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM " + ofLab), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_domains WHERE NAME = 'lab'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_domain_name_id WHERE NAME = 'lab'"), 0);
    // The record that was in both domains loses its link to "lab" but keeps the one to "lab2".
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_domain_id D JOIN qel_domains N ON N.OID = "
                    "D.DOMAIN_ID WHERE N.NAME = 'lab2'"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_capability"), 56) << "the members stay";
}

} // namespace
