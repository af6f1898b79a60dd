// class_a/prst_generic/tests/RoleTestSupport.h
#pragma once
// Roles, capabilities, user accounts and their access entries over the built-in domains and
// groups, with the host's catalogue.
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstBatch.h"
#include "class_a/prst_generic/CPrstRole.h"
#include "class_a/prst_generic/CPrstUserAccessControl.h"
#include "class_a/prst_generic/CPrstUserAccount.h"
#include "class_a/prst_generic/tests/support/DomainTestSupport.h"

#include <memory>
#include <string>

namespace qel::test {

// Gives role and account tests a session on a database that already holds the built-in groups and
// domains. SetUp stores those through a set-up that knows just the domain classes, then opens the
// wider one that the helpers below work in. The helpers return owning pointers, and a look-up
// without a match gives null.
class RoleFirebirdTest : public DomainFirebirdTest {
protected:
    using Role = std::unique_ptr<CPrstRole>;
    using Account = std::unique_ptr<CPrstUserAccount>;

    void SetUp() override {
        DomainFirebirdTest::SetUp();
        // A skip or fatal assertion in the base returns from the base's function alone, so it has
        // to be tested here; otherwise the built-ins would be stored without a working database.
        if (IsSkipped() || HasFatalFailure())
            return;
        storeBuiltIns();
        open();
    }
    /// A new set-up with every class the roles and accounts need.
    void open() {
        openSession({"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDomainGroup", "CPrstCapability",
                     "CPrstRole", "CPrstUserAccount", "CPrstUserAccessControl",
                     "CPrstDomainNameID"},
                    false);
    }
    Role newRole() {
        return Role(CPrstUserClassFactory<CPrstRole>(session()).createNew(
            CPrstRole::prstClassName(), CPrstRole::rolesTable(), 0, new CPrstRole(&_context)));
    }
    Role storedRole(const std::string& text) {
        Role r = newRole();
        r->string(text);
        r->commit(kPrstArgument, kPrstDBMode);
        return r;
    }
    Role roleNamed(const std::string& name) {
        CPrstRole probe(&_context, CPrstProbe<CPrstRole>::fresh(CPrstRole::rolesTable()), true);
        return first<CPrstRole>(probe.selectByDomainName(name, 50));
    }
    Account newAccount() {
        // The factory works at the CPrstAccount level while the prototype is a CPrstUserAccount,
        // so the result needs the cast down.
        CPrstAccount* made = CPrstUserClassFactory<CPrstAccount>(session()).createNew(
            CPrstUserAccount::prstClassName(), CPrstUserAccount::userAccountsTable(), 0,
            new CPrstUserAccount(&_context));
        return Account(dynamic_cast<CPrstUserAccount*>(made));
    }
    Account storedAccount(const std::string& text) {
        Account a = newAccount();
        a->string(text);
        a->commit(kPrstArgument, kPrstDBMode);
        return a;
    }
    Account accountNamed(const std::string& name) {
        CPrstUserAccount probe(&_context, true);
        // The batch holds what was selected; release(0) takes the first account out of it for the
        // caller.
        CPrstBatch<CPrstAccount> found(probe.selectByName(name, 1));
        return Account(found.empty() ? nullptr
                                     : dynamic_cast<CPrstUserAccount*>(found.release(0)));
    }
};

} // namespace qel::test
