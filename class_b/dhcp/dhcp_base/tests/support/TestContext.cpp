// class_b/dhcp/dhcp_base/tests/support/TestContext.cpp
#include "class_b/dhcp/dhcp_base/tests/support/TestContext.h"

using namespace qel;

namespace dhcp::test {

TestContext::TestContext(int family, CMasterController* controller)
    : CDHCPContext(controller, family == 6 ? "test-dhcpv6" : "test-dhcpv4"),
      provider(this, family) {}

COptionAttributesPtr TestContext::define(const std::string& record) {
    COptionAttributesPtr definition(new COptionAttributes());
    definition->string(record);
    COptionLookup::Definitions map;
    map[COptionLookupHelper(definition->tagPath(), definition->vendorID())] = definition;
    provider.lookup->add(map);
    return definition;
}

COptionAttributesPtr TestContext::define(const std::string& path, const std::string& type,
                                         const std::string& name, const std::string& more) {
    return define("tagpath=" + path + "\ntype=" + type + "\nname=" + name + "\n" + more);
}

void TestContext::vendor(const std::string& vendorClass, int32_t enterprise) {
    CVendorLookup::Definitions map;
    map[vendorClass] = CVendorAttributesPtr(
        new CVendorAttributes(CVendorID(enterprise), "vendor", vendorClass, ""));
    provider.vendors->add(map);
}

COptionPtr TestContext::store(const std::string& name, const std::string& prefix) {
    return provider.factory->createStore(name, prefix);
}

COptionPtr TestContext::create(uint32_t tag, COption* parent, int32_t vendor) {
    return provider.factory->createByTag(static_cast<int32_t>(tag), CVendorID(vendor), parent,
                                         true);
}

} // namespace dhcp::test
