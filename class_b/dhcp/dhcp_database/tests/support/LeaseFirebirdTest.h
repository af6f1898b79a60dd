// class_b/dhcp/dhcp_database/tests/support/LeaseFirebirdTest.h
#pragma once
// The lease, pool and packet records of one family on the host's Firebird plug-in: a DHCP
// context over test catalogues, its own registry of the generic and lease classes, and the
// statements the records run.
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstMetaAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstPrototypeFinder.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/prst_generic/CGenericDBProxyAbstractFactory.h"
#include "class_a/prst_generic/CPrstGenericInitializer.h"
#include "class_a/prst_generic/CPrstGenericObjectAbstractFactoryBase.h"
#include "class_a/prst_generic/CPrstSchemas.h"
#include "class_a/prst_generic/tests/support/DomainTestSupport.h"
#include "class_a/prst_generic/tests/support/GenericFirebirdTest.h"
#include "class_b/dhcp/dhcp_base/tests/support/PacketTestSupport.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstLeaseRegistrar.h"
#include "class_b/dhcp/dhcp_database/tests/support/LeaseStatements.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace lease::test {

/// A DHCP persistence context of family 4 or 6 over test catalogues.
class LeaseContext : public qel::CPrstDHCPContext {
public:
    LeaseContext(qel::CMasterController* master, int family)
        : qel::CPrstDHCPContext(master, family == 6 ? "dhcpv6" : "dhcpv4"),
          provider(nullptr, family) {
        provider.factory = qel::COptionFactoryPtr(new qel::COptionFactory(this));
        // The packet tests' catalogues, which know the fields and options of the captures.
        if (family == 4)
            provider.lookup = dhcp::test::V4Context().provider.lookup;
        else
            provider.lookup = dhcp::test::V6Context().provider.lookup;
    }
    void define(const std::string& record) {
        qel::COptionAttributesPtr definition(new qel::COptionAttributes());
        definition->string(record);
        qel::COptionLookup::Definitions map;
        map[qel::COptionLookupHelper(definition->tagPath(), definition->vendorID())] = definition;
        provider.lookup->add(map);
    }
    qel::CIDHCPFamilyProvider* familyProvider() const override {
        return const_cast<dhcp::test::TestProvider*>(&provider);
    }
    dhcp::test::TestProvider provider;
};

/// The generic registry with the lease classes of the context's family after it.
class LeaseObjectRegistry : public qel::CPrstGenericObjectAbstractFactoryBase {
public:
    LeaseObjectRegistry(qel::CPrstAbstractFactory* roof, ClassNames names,
                        qel::CPrstDHCPContext* dhcp)
        : CPrstGenericObjectAbstractFactoryBase(roof, names, &dhcp->prstContext()), _dhcp(dhcp) {}
    bool build() override {
        for (const std::string& name : classNames())
            if (!qel::CPrstLeaseRegistrar::registerClass(*this, _dhcp, name))
                _callFunc(name);
        for (const auto& [name, prototype] : prototypes())
            if (prototype->object() != nullptr)
                prototype->object()->setPersistent(true);
        return true;
    }

private:
    qel::CPrstDHCPContext* _dhcp;
};

class LeaseAbstractFactory : public qel::CPrstAbstractFactory {
public:
    LeaseAbstractFactory(const std::vector<qel::CPrstProxyArgs>& arguments,
                         const std::deque<std::string>& names, qel::CPrstDBSession* session,
                         qel::CPrstDHCPContext* dhcp)
        : CPrstAbstractFactory(session) {
        setProxyRegistry(std::make_unique<qel::CGenericDBProxyAbstractFactory>(
            arguments, 0, session, &dhcp->prstContext()));
        setObjectRegistry(std::make_unique<LeaseObjectRegistry>(this, names, dhcp));
    }
};

class LeaseMetaFactory : public qel::CPrstMetaAbstractFactory {
public:
    LeaseMetaFactory(qel::CMasterController* master, qel::CPrstDHCPContext* dhcp)
        : CPrstMetaAbstractFactory(master), _dhcp(dhcp) {}

protected:
    std::unique_ptr<qel::CPrstAbstractFactory>
    _makeAbstractFactory(const std::vector<qel::CPrstProxyArgs>& arguments,
                         const ClassNames& classes, int32_t, qel::CPrstDBSession* root) override {
        return std::make_unique<LeaseAbstractFactory>(arguments, classes, root, _dhcp);
    }

private:
    qel::CPrstDHCPContext* _dhcp;
};

/// On a new database: a DHCP context of the family, an open session with the generic
/// secured-object and account classes and the listed DHCP classes registered.
class LeaseFirebirdTest : public qel::test::GenericFirebirdTest {
protected:
    explicit LeaseFirebirdTest(int family = 4) : _family(family) {
        _dir.write("sql_statements.spec", leaseStatements());
        _dir.write("sql_table_groups.spec", leaseTableGroups());
    }
    void SetUp() override {
        GenericFirebirdTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        set("system.storage.path", _dir.path());
        try {
            open();
            EXPECT_EQ(storeBuiltInDomains(), 6) << "a new database holds none";
        } catch (qel::CException& e) {
            FAIL() << e.text() << " at " << e.method() << ", " << e.location();
        }
    }
    /// The built-in domain groups and domains, which the records' domain texts name; how many
    /// were missing.
    int32_t storeBuiltInDomains() {
        return qel::CPrstGenericInitializer::storeBuiltIns(&context->prstContext(), root.get());
    }
    /// A session of its own on the context (the previous one closes first).
    void open() {
        closeSetUps();
        context = std::make_unique<LeaseContext>(&_master, _family);
        meta = std::make_unique<LeaseMetaFactory>(&_master, context.get());
        root = meta->createSession();
        root->open(30, false);
        std::vector<qel::CPrstProxyArgs> arguments;
        const std::string family = context->protocolFamily().text();
        for (const char* name :
             {"CPrstSecuredObjectImpl", "CPrstDeviceAccount", "CPrstDomain", "CPrstDomainGroup"})
            qel::CPrstSchemas::appendProxyArgs(name, "", _master.databasePath(),
                                               _master.storagePath(), root.get(), arguments);
        for (const char* name :
             {"CPrstAddressBinding", "CPrstNetworkBinding", "CPrstAddressPending",
              "CPrstNetworkPending", "CPrstPkt", "CPrstAddressPool", "CPrstNetworkPool",
              "CPrstFAddressBinding", "CPrstFNetworkBinding"})
            qel::CPrstSchemas::appendProxyArgs(name, family, _master.databasePath(),
                                               _master.storagePath(), root.get(), arguments);
        context->setController(meta->controller());
        context->setSession(root.get());
        std::deque<std::string> names{"CPrstSecuredObjectImpl", "CPrstDeviceAccount",
                                      "CPrstIPAddress", "CPrstDomain", "CPrstDomainGroup"};
        for (const std::string& name : qel::CPrstLeaseRegistrar::classNames(context.get()))
            names.push_back(name);
        meta->createAbstractFactory(arguments, names, 0, root.get());
    }
    void closeSetUps() override {
        if (meta != nullptr)
            meta->releaseAbstractFactory();
        if (root != nullptr)
            root->close();
        root.reset();
        meta.reset();
        context.reset();
    }
    /// The registered default object of the class, on which selections run.
    template <class C>
    C& prototype() {
        C* found = qel::CPrstPrototypeFinder<C, qel::CPrstAbstractFactory>(root->abstractFactory())
                       .prototype();
        EXPECT_NE(found, nullptr) << C::prstClassName();
        return *found;
    }
    /// A new record of the class, made through the class's factory.
    template <class LEVEL, class C>
    std::unique_ptr<C> fresh() {
        LEVEL* made =
            qel::CPrstUserClassFactory<LEVEL>(root.get())
                .createNew(C::prstClassName(), C::tableOf(context.get()), 0, new C(context.get()));
        return std::unique_ptr<C>(dynamic_cast<C*>(made));
    }
    /// The stored record of the key.
    template <class LEVEL, class C>
    std::unique_ptr<C> load(int32_t key) {
        const qel::CPrstID id(C::prstClassName(), 0,
                              qel::CPrstSimpleID(C::tableOf(context.get()), key));
        LEVEL* made = qel::CPrstUserClassFactory<LEVEL>(root.get())
                          .create(C::prstClassName(), id, new C(context.get(), id, true));
        return std::unique_ptr<C>(dynamic_cast<C*>(made));
    }

    int _family;
    std::unique_ptr<LeaseContext> context;
    std::unique_ptr<LeaseMetaFactory> meta;
    std::unique_ptr<qel::CPrstDBSession> root;
};

} // namespace lease::test
