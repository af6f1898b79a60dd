// class_b/dhcp/dhcp_base/tests/DHCPContextTest.cpp
// The DHCP context's classification of tags, the trusted-id type and the JSON policy.
#include "class_b/dhcp/dhcp_base/CDHCPTIDType.h"
#include "class_b/dhcp/dhcp_base/CJSONPolicy.h"
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;

using namespace dhcp::test;
using qel::test::expectFailure;

namespace {

// Rows sit on both sides of each limit. In family 4 the site-specific tags are 128 to 254, so 255
// is out, and the server control tags are 1000 to 2999. In family 6 the ranges are 65280 to 65534
// and 100000 to 102999. Tag 100000 appears under both families because it is a control tag in
// family 6 only.
TEST(CDHCPContextTags, ClassifiesSiteSpecificAndServerControlTagsPerFamily) {
    TestContext v4(4), v6(6);
    struct Case {
        CDHCPContext* context;
        uint32_t tag;
        bool site;
        bool control;
    } const cases[] = {
        {&v4, 127, false, false},    {&v4, 128, true, false},     {&v4, 254, true, false},
        {&v4, 255, false, false},    {&v4, 999, false, false},    {&v4, 1000, false, true},
        {&v4, 2999, false, true},    {&v4, 3000, false, false},   {&v4, 100000, false, false},
        {&v6, 65279, false, false},  {&v6, 65280, true, false},   {&v6, 65534, true, false},
        {&v6, 65535, false, false},  {&v6, 99999, false, false},  {&v6, 100000, false, true},
        {&v6, 102999, false, true},  {&v6, 103000, false, false},
    };
    // Both questions are asked of each row, so a tag that slipped into the wrong class fails as
    // well as one missing from its own.
    for (const auto& c : cases) {
        EXPECT_EQ(c.context->isSiteSpecificOption(c.tag), c.site) << c.tag;
        EXPECT_EQ(c.context->isServerControlOption(c.tag), c.control) << c.tag;
    }
}

// A path counts only with at least one level below the vendor option: 43/1 does and 43 alone does
// not. For 125 in family 4 and 17 in family 6 the second level must be 2, so 125/2/1 passes while
// 125/2 and 125/1/1 fail.
TEST(CDHCPContextTags, VendorSpecificPathsLieBelowTheVendorOptions) {
    TestContext v4(4), v6(6);
    struct Case {
        CDHCPContext* context;
        const char* path;
        bool vendor;
    } const cases[] = {
        {&v4, "43", false},   {&v4, "43/1", true},     {&v4, "125/2", false},
        {&v4, "125/2/1", true}, {&v4, "125/1/1", false}, {&v4, "17/2/1", false},
        {&v6, "17/2", false}, {&v6, "17/2/1", true},   {&v6, "17/2/1/4", true},
        {&v6, "17/1/1", false}, {&v6, "43/1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.context->isVendorSpecificOption(CTagPath(c.path)), c.vendor) << c.path;
}

TEST(CDHCPContextTags, OtherFamiliesCannotClassify) {
    for (int family : {0, 1}) {
        TestContext context(4);
        // The context is built as family 4 and then switched, which keeps its 1-byte widths and
        // changes just the family number that the classification looks at.
        context.familyObject()._family = family;
        EXPECT_EQ(context.family().value(), family);
        // Tag 5 lies in neither family's site range, yet the call must throw instead of answering
        // false.
        expectFailure([&] { context.isSiteSpecificOption(5); },
                      "Cannot determine if option 5 is a site-specific option.",
                      "Unknown protocol family.");
        expectFailure([&] { context.isServerControlOption(1000); },
                      "Cannot determine if option 1000 is a server control option.",
                      "Unknown protocol family.");
        expectFailure([&] { context.isVendorSpecificOption(CTagPath("43/1")); },
                      "Cannot determine if option 43/1 is a vendor-specific option.",
                      "Unknown protocol family.");
    }
}

TEST(CDHCPContextState, StartsWithPolicyNoneAndAClearFlag) {
    TestContext context(6);
    EXPECT_EQ(context.jsonPolicy().text(), "none");
    EXPECT_FALSE(context.flag());
    context.setJsonPolicy(CJSONPolicy(2));
    EXPECT_TRUE(context.jsonPolicy().isJSON());
    EXPECT_EQ(context.protocolFamily().value(), 6);
    EXPECT_EQ(CDHCPContext::familyKeyPrefix(CProtocolFamily(4)), "ip4.dhcp4");
    EXPECT_EQ(CDHCPContext::familyKeyPrefix(CProtocolFamily(6)), "ip6.dhcp6");
    // The key prefix has a form without digits for family 0, so this call returns where the
    // classifications above throw.
    EXPECT_EQ(CDHCPContext::familyKeyPrefix(CProtocolFamily(0)), "ip.dhcp");
}

TEST(CDHCPTIDTypeText, NamesAndValidatesTrustedIdTypes) {
    CDHCPTIDType type;
    EXPECT_EQ(type.text(), "unknown");
    // Names are read in any case, as "HOSTNAME" and "Unknown" show, while text() gives lower case.
    type = std::string("HOSTNAME");
    EXPECT_EQ(type.value(), 5);
    type = std::string("Unknown");
    EXPECT_EQ(type.value(), 0);
    expectFailure([&] { type = std::string("host"); }, "Cannot set trusted id type.",
                  "Invalid trusted id value 'host'.");
    // Number 5 is reached by name above, so 6 is the first number past it.
    expectFailure([] { CDHCPTIDType t(6); }, "Cannot set trusted id type.",
                  "Invalid trusted id type value '6'.");
    // The number is reported as unsigned 32-bit, where -1 becomes 4294967295, so one upper limit
    // also catches negative input.
    expectFailure([] { CDHCPTIDType t(-1); }, "Cannot set trusted id type.",
                  "Invalid trusted id type value '4294967295'.");
}

TEST(CJSONPolicyText, NamesAndValidatesPolicies) {
    CJSONPolicy policy;
    EXPECT_FALSE(policy.isJSON());
    policy = std::string("Options");
    EXPECT_EQ(policy.value(), 1);
    policy = std::string("ALL");
    EXPECT_EQ(policy.value(), 2);
    // Policy 2 counts as JSON, while the default policy does not.
    EXPECT_TRUE(policy.isJSON());
    expectFailure([&] { policy = std::string("json"); }, "Cannot set json policy.",
                  "Invalid or unknown value 'json'.");
    expectFailure([] { CJSONPolicy p(3); }, "Cannot set json policy.",
                  "Invalid or unknown value '3'.");
}

} // namespace
