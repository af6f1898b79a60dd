// class_b/dhcp/bindprobe/tests/CBindprobeFactoryTest.cpp
#include "class_b/dhcp/bindprobe/CBindprobeFactory.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/bindprobe/tests/support/BindprobeTestSupport.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

// Builds the factory directly, without loading a library, and checks what it reports of itself,
// which protocol families it refuses, and that its handlers do not share configuration. In the
// last test a function supplies the records, so both handlers read the same bindings while each
// keeps its own list of allowed sources.
TEST(CBindprobeFactory, DescribesItselfAsTheHostExpects) {
    CBindprobeFactory factory;
    EXPECT_EQ(factory.name(), "Bindprobe");
    EXPECT_EQ(factory.typeCode(), 1);
    EXPECT_EQ(factory.interfaces(), "CIBindprobeFactory,CPlugin");
    EXPECT_EQ(factory.requiredInterfaces(), "CIDatabaseInit,CISystemBusFactory");
    EXPECT_TRUE(factory.canLoad({}));
    EXPECT_EQ(factory.initialize(), 0);
    EXPECT_EQ(factory.runOrder(), 0);
}

TEST(CBindprobeFactory, RefusesFamiliesOtherThanFourAndSix) {
    CBindprobeFactory factory;
    for (int32_t family : {0, 1}) {
        SCOPED_TRACE(family);
        FamilyOnlyContext context(nullptr, family);
        expectFailure([&] { factory.instance(&context); }, "Cannot create lease query instance.",
                      "Unknown protocol family.");
    }
}

TEST(CBindprobeFactory, GivesEveryRequestAHandlerOfItsOwn) {
    LeaseQueryBed bed(4);
    CBindprobeFactory factory([&](CDHCPContext*) { return bed.records; });
    CIBindprobePtr one = factory.instance(&bed.context);
    CIBindprobePtr two = factory.instance(&bed.context);
    ASSERT_NE(one.get(), nullptr);
    EXPECT_NE(one.get(), two.get());
    // A configuration read by one handler leaves the other as it was.
    bed.controller.settings().set("ipv4.dhcpv4.lq.sources.allowed", "192.0.2.7");
    one->reconfigure();
    bed.records->add4("10.0.0.5", "01-00-11-22-33-44-55", 100);
    EXPECT_FALSE(bed.ask4(*one.get(), "127.0.0.1", bed.byAddress("10.0.0.5")).sent);
    EXPECT_TRUE(bed.ask4(*two.get(), "127.0.0.1", bed.byAddress("10.0.0.5")).sent);
}
