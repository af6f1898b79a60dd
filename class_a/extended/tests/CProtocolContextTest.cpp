// class_a/extended/tests/CProtocolContextTest.cpp
#include "class_a/extended/CProtocolContext.h"

#include "class_a/extended/tests/support/TestController.h"

#include <gtest/gtest.h>

using namespace qel;

using qel::CProtocolContext;

namespace {

class SixContext : public CProtocolContext {
public:
    using CProtocolContext::CProtocolContext;
    CProtocolFamily protocolFamily() const override { return CProtocolFamily(6); }
};

TEST(CProtocolContext, BaseFamilyIsUnspecified) {
    qel::test::TestController controller;
    CProtocolContext context(&controller, "dhcp-main");
    EXPECT_EQ(context.protocolFamily(), 0);
    EXPECT_EQ(context.protocolFamily().text(), "");
    EXPECT_EQ(context.name(), "dhcp-main");
    EXPECT_EQ(context.controller(), &controller);
}

TEST(CProtocolContext, DerivedContextsGiveTheirFamilyThroughTheBase) {
    SixContext six(nullptr, "v6");
    const CProtocolContext& base = six;
    EXPECT_EQ(base.protocolFamily(), 6);
    EXPECT_EQ(base.name(), "v6");
}

} // namespace
