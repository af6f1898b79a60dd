// class_b/dhcp/dhcp_base/tests/support/TestContext.h
#pragma once
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/tests/support/TestProvider.h"

#include <cstdint>
#include <string>

namespace dhcp::test {

/// A DHCP context of family 4 or 6 with its own catalogue, filled by define.
class TestContext : public qel::CDHCPContext {
public:
    explicit TestContext(int family, qel::CMasterController* controller = nullptr);
    qel::CIDHCPFamilyProvider* familyProvider() const override {
        return const_cast<TestProvider*>(&provider);
    }
    TestFamily& familyObject() { return provider.familyObject_; }

    /// Files a definition given as record text ("tagpath=...\ntype=...\nname=...").
    qel::COptionAttributesPtr define(const std::string& record);
    qel::COptionAttributesPtr define(const std::string& path, const std::string& type,
                                     const std::string& name, const std::string& more = "");
    void vendor(const std::string& vendorClass, int32_t enterprise);

    qel::COptionPtr store(const std::string& name = "test-options", const std::string& prefix = "");
    qel::COptionPtr create(uint32_t tag, qel::COption* parent = nullptr, int32_t vendor = 0);

    TestProvider provider;
};

} // namespace dhcp::test
