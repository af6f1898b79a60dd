// class_b/dhcp/dhcp_database/tests/DHCPDefaultClassesTest.h
#pragma once
// Every DHCP class of the initializer's default list on a context of one family, over the
// host's catalogues; records are made and loaded by their class names through the session.
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPInitializer.h"
#include "class_b/dhcp/dhcp_database/tests/support/DHCPFirebirdTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qel::test {

class DHCPDefaultClassesTest : public DHCPFirebirdTest {
protected:
    // The host's catalogues, which hold the lease statements.
    void SetUp() override {
        DHCPFirebirdTest::SetUp();
        writeHostCatalogues(_dir);
    }
    // The initializer with every DHCP class of its default list on a context of the family.
    void setUpDefault(int family) {
        closeSetUps();
        _context = std::make_unique<DHCPTestContext>(&_master, family);
        // The options a new DHCPv4 pool writes.
        if (family == 4) {
            _context->define("1", "ipaddress", "subnet-mask");
            _context->define("51", "time", "dhcp-lease-time");
        }
        _family = family;
        _initializer = std::make_unique<CPrstDHCPInitializer>();
        try {
            // The records' memberships name domains.
            std::deque<std::string> names{"CPrstSecuredObjectImpl", "CPrstIPAddress", "CPrstDomain",
                                          "CPrstDomainGroup"};
            for (const std::string& name : CPrstDHCPInitializer::dhcpClassNames())
                names.push_back(name);
            _initializer->init(&_context->prstContext(), 2, 1, 30, false, names);
            _context->prstContext().setController(_initializer->controller());
            _initializer->storeBuiltIns();
        } catch (CException& e) {
            FAIL() << e.text() << " at " << e.method();
        }
    }
    /// A new record of the class, made by name and set from the text (when there is one).
    std::unique_ptr<CPrstUserBase> made(const std::string& className, const std::string& text) {
        std::unique_ptr<CPrstUserBase> record =
            session()->abstractFactory()->create(className, &_context->prstContext());
        if (record != nullptr && !text.empty())
            record->string(text);
        return record;
    }
    /// The stored record of the class with the key, loaded by name.
    std::unique_ptr<CPrstUserBase> loaded(const std::string& className, int32_t key) {
        return session()->abstractFactory()->load(className, key, &_context->prstContext());
    }
};

} // namespace qel::test
