// host/dhcp/tests/support/ShippedContext.h
// Contexts read from the shipped definition files, with an option store to read areas into.
#pragma once
#include "host/dhcp/CHostDHCPContext.h"

#include "class_b/dhcp/dhcp_base/COptionStore.h"
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace dhcp::test {

inline std::unique_ptr<qel::host::CHostDHCPContext>
shipped(int family, qel::CMasterController* controller = nullptr) {
    const std::string folder = QEL_DHCP_SPEC_DIR;
    const std::string digit = std::to_string(family);
    return std::make_unique<qel::host::CHostDHCPContext>(
        controller, family, folder + "/options" + digit + ".specfile",
        folder + "/vendors" + digit + ".specfile");
}

inline qel::COptionPtr newStore(qel::CDHCPContext& context) {
    return context.familyProvider()->optionFactory()->createStore("test-options", "");
}

/// What the store writes, as hex pairs.
inline std::string written(const qel::COptionPtr& store) {
    std::vector<uint8_t> buffer(4096);
    qel::COptionOutputContext output(store.get());
    const uint8_t* end = store->valueOutput(buffer.data(), 4096, output);
    return hex(buffer.data(), static_cast<size_t>(end - buffer.data()));
}

} // namespace dhcp::test
