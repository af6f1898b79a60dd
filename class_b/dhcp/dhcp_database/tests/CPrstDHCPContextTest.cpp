#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qel;

namespace {

class TestPrstContext : public CPrstDHCPContext {
public:
    explicit TestPrstContext(int family)
        : CPrstDHCPContext(nullptr, family == 6 ? "dhcpv6" : "dhcpv4"), provider(nullptr, family) {}
    CIDHCPFamilyProvider* familyProvider() const override {
        return const_cast<dhcp::test::TestProvider*>(&provider);
    }
    dhcp::test::TestProvider provider;
};

// Stand-ins: the context only keeps the pointers.
qel::CPrstController* fakeController(uintptr_t n) {
    return reinterpret_cast<qel::CPrstController*>(n);
}
qel::CPrstDBSession* fakeSession(uintptr_t n) {
    return reinterpret_cast<qel::CPrstDBSession*>(n);
}

TEST(CPrstDHCPContextParts, FreshContextHasNoControllerOrSession) {
    TestPrstContext context(4);
    qel::CPrstContext& part = context.prstContext();
    EXPECT_EQ(part.controller(), nullptr);
    EXPECT_EQ(part.session(), nullptr);
    EXPECT_FALSE(part.flag());
    EXPECT_EQ(part.owner(), static_cast<qel::CProtocolContext*>(&context));
    EXPECT_EQ(CPrstDHCPContext::fromPrstContext(&part), &context);
    EXPECT_EQ(CPrstDHCPContext::fromPrstContext(nullptr), nullptr);
    EXPECT_EQ(context.protocolFamily(), CProtocolFamily(4));
    EXPECT_EQ(TestPrstContext(6).protocolFamily(), CProtocolFamily(6));
    qel::CPrstContext other(nullptr);
    EXPECT_EQ(CPrstDHCPContext::fromPrstContext(&other), nullptr);
}

TEST(CPrstDHCPContextParts, EachThreadSeesOnlyItsOwnControllerAndSession) {
    TestPrstContext context(6);
    qel::CPrstContext& part = context.prstContext();
    part.setController(fakeController(8));
    part.setSession(fakeSession(16));
    bool seen[2] = {false, false};
    auto work = [&](int i) {
        seen[i] = part.controller() == nullptr && part.session() == nullptr;
        for (int round = 0; round < 1000; ++round) {
            part.setController(fakeController(32 * (i + 1)));
            part.setSession(fakeSession(64 * (i + 1)));
            if (part.controller() != fakeController(32 * (i + 1)) ||
                part.session() != fakeSession(64 * (i + 1)))
                seen[i] = false;
        }
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    EXPECT_TRUE(seen[0]);
    EXPECT_TRUE(seen[1]);
    EXPECT_EQ(part.controller(), fakeController(8));
    EXPECT_EQ(part.session(), fakeSession(16));
}

} // namespace
