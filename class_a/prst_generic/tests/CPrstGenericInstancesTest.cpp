// class_a/prst_generic/tests/CPrstGenericInstancesTest.cpp
// The class prototypes, factories, pointers and object prototypes of the generic classes:
// every member compiled, then what a session's registration puts in the registry.
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstObjectPrototype.h"
#include "class_a/oodb_persistence/CPrstPrototypeMaps.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.inl"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/prst_generic/CPrstCapability.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/CPrstDomainGroup.h"
#include "class_a/prst_generic/CPrstDomainMemberships.h"
#include "class_a/prst_generic/CPrstDomainNameID.h"
#include "class_a/prst_generic/CPrstGenericInitializer.h"
#include "class_a/prst_generic/CPrstGenericObjectAbstractFactoryBase.h"
#include "class_a/prst_generic/CPrstIPAddress.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/CPrstRole.h"
#include "class_a/prst_generic/CPrstSNMPQuery.h"
#include "class_a/prst_generic/CPrstSNMPQueryGroup.h"
#include "class_a/prst_generic/CPrstSQLQuery.h"
#include "class_a/prst_generic/CPrstSQLQueryGroup.h"
#include "class_a/prst_generic/CPrstSecuredObjectImpl.h"
#include "class_a/prst_generic/CPrstUserAccessControl.h"
#include "class_a/prst_generic/CPrstUserAccount.h"
#include "class_a/prst_generic/tests/support/GenericFirebirdTest.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qel {

// The class prototypes of each level of the generic classes (the query classes' own are
// compiled with their instance tests).
template class CPrstUserClassPrototype<CPrstAccount, CPrstDeviceAccount>;
template class CPrstUserClassPrototype<CPrstDeviceAccount, CPrstDeviceAccount>;
template class CPrstUserClassPrototype<CPrstAccount, CPrstUserAccount>;
template class CPrstUserClassPrototype<CPrstUserAccount, CPrstUserAccount>;
template class CPrstUserClassPrototype<CPrstUserAccessControl::Base, CPrstUserAccessControl>;
template class CPrstUserClassPrototype<CPrstUserAccessControl, CPrstUserAccessControl>;
template class CPrstUserClassPrototype<CPrstRole, CPrstRole>;
template class CPrstUserClassPrototype<CPrstDomainNameID, CPrstDomainNameID>;
template class CPrstUserClassPrototype<CPrstDomain, CPrstDomain>;
template class CPrstUserClassPrototype<CPrstDomainGroup, CPrstDomainGroup>;
template class CPrstUserClassPrototype<CPrstDomainMemberships, CPrstDomainMemberships>;
template class CPrstUserClassPrototype<CPrstSecuredObjectImpl, CPrstSecuredObjectImpl>;
template class CPrstUserClassPrototype<CPrstKeyValue, CPrstKeyValue>;
template class CPrstUserClassPrototype<CPrstCapability, CPrstCapability>;
template class CPrstUserClassPrototype<CPrstIPAddress, CPrstIPAddress>;
template class CPrstUserClassPrototype<CPrstDomainID, CPrstDomainID>;

// The class factories that find them.
template class CPrstUserClassFactory<CPrstDomainID>;
template class CPrstUserClassFactory<CPrstUserAccessControl::Base>;
template class CPrstUserClassFactory<CPrstDomainNameID>;
template class CPrstUserClassFactory<CPrstCapability>;
template class CPrstUserClassFactory<CPrstDeviceAccount>;
template class CPrstUserClassFactory<CPrstUserAccount>;
template class CPrstUserClassFactory<CPrstUserAccessControl>;
template class CPrstUserClassFactory<CPrstRole>;
template class CPrstUserClassFactory<CPrstDomainGroup>;
template class CPrstUserClassFactory<CPrstDomainMemberships>;
template class CPrstUserClassFactory<CPrstKeyValue>;
template class CPrstUserClassFactory<CPrstIPAddress>;
// The security record's, the domain's and the account's are compiled in the framework.

// The persistent pointers the classes are held by, and the object prototypes around the
// default objects.
template class CPrstUserClassPtr<CPrstDomainID>;
template class CPrstUserClassPtr<CPrstDomainNameID>;
template class CPrstUserClassPtr<CPrstCapability>;
template class CPrstUserClassPtr<CPrstUserAccessControl>;
template class CPrstUserClassPtr<CPrstDomainGroup>;
template class CPrstUserClassPtr<CPrstRole>;
template class CPrstUserClassPtr<CPrstDeviceAccount>;
template class CPrstUserClassPtr<CPrstUserAccount>;
template class CPrstUserClassPtr<CPrstKeyValue>;
// The security record's and the domain's are compiled in the framework.
template class CPrstObjectPrototype<CPrstAccount>;
template class CPrstObjectPrototype<CPrstUserAccessControl::Base>;
template class CPrstObjectPrototype<CPrstRole>;
template class CPrstObjectPrototype<CPrstDomainNameID>;
template class CPrstObjectPrototype<CPrstDomain>;
template class CPrstObjectPrototype<CPrstDomainGroup>;
template class CPrstObjectPrototype<CPrstDomainMemberships>;
template class CPrstObjectPrototype<CPrstSecuredObjectImpl>;
template class CPrstObjectPrototype<CPrstKeyValue>;
template class CPrstObjectPrototype<CPrstCapability>;
template class CPrstObjectPrototype<CPrstIPAddress>;
template class CPrstObjectPrototype<CPrstDomainID>;

} // namespace qel

using namespace qel;
using namespace qel::test;

namespace {

// One class prototype: the level's map holds it under the concrete class's name.
struct Binding {
    std::string name;
    std::string level;
    std::function<bool(CPrstAbstractFactory&)> registered;
};

template <class L, class D> Binding binding() {
    Binding b{D::prstClassName(), typeName<L>(), nullptr};
    b.registered = [](CPrstAbstractFactory& registry) {
        auto* found = CPrstPrototypeMaps::prototype<L>(registry.prototypeMaps(), D::prstClassName());
        return dynamic_cast<CPrstUserClassPrototype<L, D>*>(found) != nullptr;
    };
    return b;
}

// The IP address's prototype comes with the DHCP sessions, whose address table the
// generic set-up lacks.
std::vector<Binding> bindings() {
    using UserEntry = CPrstUserAccessControl::Base;
    return {
        binding<CPrstAccount, CPrstDeviceAccount>(),
        binding<CPrstDeviceAccount, CPrstDeviceAccount>(),
        binding<CPrstAccount, CPrstUserAccount>(),
        binding<CPrstUserAccount, CPrstUserAccount>(),
        binding<UserEntry, CPrstUserAccessControl>(),
        binding<CPrstUserAccessControl, CPrstUserAccessControl>(),
        binding<CPrstRole, CPrstRole>(),
        binding<CPrstDomainNameID, CPrstDomainNameID>(),
        binding<CPrstDomain, CPrstDomain>(),
        binding<CPrstDomainGroup, CPrstDomainGroup>(),
        binding<CPrstSQLQuery, CPrstSQLQuery>(),
        binding<CPrstSNMPQuery, CPrstSNMPQuery>(),
        binding<CPrstSQLQueryGroup, CPrstSQLQueryGroup>(),
        binding<CPrstSNMPQueryGroup, CPrstSNMPQueryGroup>(),
        binding<CPrstDomainMemberships, CPrstDomainMemberships>(),
        binding<CPrstSecuredObjectImpl, CPrstSecuredObjectImpl>(),
        binding<CPrstKeyValue, CPrstKeyValue>(),
        binding<CPrstCapability, CPrstCapability>(),
    };
}

class CPrstGenericInstancesTest : public GenericFirebirdTest {
protected:
    void SetUp() override {
        writeHostCatalogues(_dir);
        GenericFirebirdTest::SetUp();
        set("system.storage.path", _dir.path());
        _context.setController(new CPrstController(&_master));
    }
    void closeSetUps() override { _initializer.reset(); }
    CPrstDBSession* init(CPrstGenericInitializer::ClassNames names) {
        _initializer = std::make_unique<CPrstGenericInitializer>();
        return _initializer->init(&_context, 2, 0, 30, false, std::move(names));
    }

    CPrstContext _context{nullptr};
    std::unique_ptr<CPrstGenericInitializer> _initializer;
};

const CPrstGenericInitializer::ClassNames kAllGeneric = {
    "CPrstSecuredObjectImpl", "CPrstDeviceAccount", "CPrstUserAccount", "CPrstDomain",
    "CPrstDomainGroup",       "CPrstUserAccessControl", "CPrstKeyValue", "CPrstSQLQuery",
    "CPrstSQLQueryGroup",     "CPrstSNMPQuery",     "CPrstSNMPQueryGroup", "CPrstCapability",
    "CPrstRole"};

TEST_F(CPrstGenericInstancesTest, EveryLevelOfEveryClassHoldsItsConcreteClassByName) {
    CPrstDBSession* session = init(kAllGeneric);
    CPrstAbstractFactory& registry = *session->abstractFactory();
    for (const Binding& b : bindings()) {
        SCOPED_TRACE(b.level + " / " + b.name);
        EXPECT_TRUE(b.registered(registry));
        EXPECT_TRUE(registry.hasPrototype(b.name));
    }
    // The account level holds both accounts; each access-control level only its own entry.
    auto& maps = registry.prototypeMaps();
    EXPECT_EQ(CPrstPrototypeMaps::prototypeMap<CPrstAccount>(maps).size(), 2u);
    EXPECT_EQ(CPrstPrototypeMaps::prototype<CPrstUserAccessControl::Base>(maps,
                                                                          "CPrstDeviceAccount"),
              nullptr);
    expectFailure<CPrstException<14>>(
        [&] {
            (void)CPrstUserClassFactory<CPrstUserAccessControl::Base>(session)._prototype(
                "CPrstDeviceAccessControl");
        },
        "Unable to find a factory for type 'CPrstDeviceAccessControl'.", "No such factory.");
    // A second registration keeps the first class prototype.
    auto* first = CPrstPrototypeMaps::prototype<CPrstDeviceAccount>(maps, "CPrstDeviceAccount");
    dynamic_cast<CPrstGenericObjectAbstractFactoryBase&>(*registry.objectRegistry())
        ._callFunc("CPrstDeviceAccount");
    EXPECT_EQ(CPrstPrototypeMaps::prototype<CPrstDeviceAccount>(maps, "CPrstDeviceAccount"), first);
    _initializer->close();
}

} // namespace
