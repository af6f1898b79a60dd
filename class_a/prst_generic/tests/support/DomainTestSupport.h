// class_a/prst_generic/tests/support/DomainTestSupport.h
#pragma once
// Domains and domain groups on the host's Firebird plug-in with the host's catalogue, the
// built-in groups and domains stored first.
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/CPrstDomainGroup.h"
#include "class_a/prst_generic/CPrstGenericInitializer.h"
#include "class_a/prst_generic/tests/support/GenericSessionTest.h"

#include <memory>
#include <string>

namespace qel::test {

/// The built-in groups and domains the session's registry holds, stored unless there; for
/// set-ups made without an initializer.
inline void storeBuiltInDomains(CPrstContext& context, CPrstDBSession* session) {
    CPrstGenericInitializer::storeBuiltIns(&context, session);
}

class DomainFirebirdTest : public GenericSessionTest {
protected:
    using Domain = std::unique_ptr<CPrstDomain>;
    using Group = std::unique_ptr<CPrstDomainGroup>;

    void SetUp() override {
        writeHostCatalogues(_dir);
        GenericFirebirdTest::SetUp();
        set("system.storage.path", _dir.path());
    }
    void closeSetUps() override { _initializer.reset(); }
    /// A new set-up (the objects of the last one let go of first).
    void setUpPersistence() {
        openSession({"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDomainGroup"}, false);
    }

    Domain newDomain() {
        return Domain(CPrstUserClassFactory<CPrstDomain>(session()).createNew(
            CPrstDomain::prstClassName(), CPrstDomain::domainsTable(), 0,
            new CPrstDomain(&_context)));
    }
    Group newGroup() {
        return Group(CPrstUserClassFactory<CPrstDomainGroup>(session()).createNew(
            CPrstDomainGroup::prstClassName(), CPrstDomainGroup::groupsTable(), 0,
            new CPrstDomainGroup(&_context)));
    }
    /// The three built-in groups, then the three built-in domains, stored.
    void storeBuiltIns() {
        setUpPersistence();
        storeBuiltInsHere();
    }
    /// The same in the set-up that is open.
    void storeBuiltInsHere() {
        ASSERT_EQ(_initializer->storeBuiltIns(), 6);
    }
    Domain storedDomain(const std::string& text) {
        Domain d = newDomain();
        d->string(text);
        d->commit(kPrstArgument, kPrstDBMode);
        return d;
    }
    template <class T, class LIST>
    static std::unique_ptr<T> first(LIST list) {
        std::unique_ptr<T> found;
        if (list != nullptr && !list->empty()) {
            found.reset(list->front());
            list->pop_front();
        }
        if (list != nullptr)
            for (T* other : *list)
                delete other;
        return found;
    }
    Domain domainNamed(const std::string& name) {
        CPrstDomain probe(&_context,
                          CPrstID(CPrstDomain::prstClassName(), 0,
                                  CPrstSimpleID(CPrstDomain::domainsTable(), -1)),
                          true);
        return first<CPrstDomain>(probe.selectByName(name, kPrstDBMode, 50));
    }
    Group groupNamed(const std::string& name) {
        CPrstDomainGroup probe(&_context,
                               CPrstID(CPrstDomainGroup::prstClassName(), 0,
                                       CPrstSimpleID(CPrstDomainGroup::groupsTable(), -1)),
                               true);
        return first<CPrstDomainGroup>(probe.selectByName(name, kPrstDBMode, 50));
    }
    long long count(const std::string& query) {
        const auto rows = tableRows(query);
        return rows.size() == 1 ? std::stoll(rows[0]) : -1;
    }
};

} // namespace qel::test
