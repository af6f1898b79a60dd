// class_b/dhcp/dhcp_base/tests/CNodeContextTest.cpp
// The node context of a request and its provisioning state: accessors, copies, reset and text.
#include "class_b/dhcp/dhcp_base/CNodeContext.h"

#include "class_a/extended/CAppEvent.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace qel;

using namespace dhcp::test;
using qel::CAccessRights;
using qel::CAppEvent;
using qel::CDeviceAccessToken;
using qel::CDomainID;
using qel::CHexStore;
using qel::CIPAddress;
using qel::test::expectFailure;

namespace {

const char kEmptyProvisioned[] =
    "provisioned = account_name=\naccount_oid=-1\nroles=\ntoken=[domain_rights=]\n\n";

class NodeContext : public ::testing::Test {
protected:
    NodeContext() : context(4) {
        context.define("3", "ipaddress", "routers", "max_instances=0");
        context.define("12", "string", "host-name");
    }
    COptionPtr store(const std::string& text, const std::string& name = "s") {
        COptionPtr s = context.store(name, "option ");
        s->string(text);
        return s;
    }
    TestContext context;
    int handleTarget = 0;
};

TEST_F(NodeContext, FromAHandleAloneEverythingIsUnsetAndTheTextFails) {
    const CNodeContext node(&handleTarget);
    EXPECT_EQ(node.handle(), &handleTarget);
    EXPECT_EQ(node.options().get(), nullptr);
    EXPECT_TRUE(node.optionList().empty());
    EXPECT_EQ(node.localAddress().family(), CIPAddress::UNKNOWN);
    EXPECT_EQ(node.peerAddress().family(), CIPAddress::UNKNOWN);
    EXPECT_TRUE(node.clientId().isEmpty());
    EXPECT_TRUE(node.duid().isEmpty());
    EXPECT_EQ(node.provisioned().accountOid(), -1);
    EXPECT_EQ(node.provisioned().accountName(), "");
    EXPECT_TRUE(node.provisioned().roles().empty());
    EXPECT_TRUE(node.provisioned().events().empty());
    EXPECT_EQ(node.token().string(), "[domain_rights=]");
    expectFailure([&] { (void)node.string(); }, "Cannot dereference pointer.", "Pointee is null.");
}

TEST_F(NodeContext, TextOfAnOtherwiseEmptyNodeListsUnsetFieldsThenTheOptions) {
    CNodeContext node(nullptr);
    node.setOptions(store("option routers = 10.0.0.1\n"));
    EXPECT_EQ(node.string(), std::string("localaddr = \npeeraddr = \nclientid = \nduid = \n") +
                                 kEmptyProvisioned + "option routers = 10.0.0.1\n");
    EXPECT_EQ(node.toString(), node.string());
    node.fromString("localaddr = 10.0.0.9\n"); // not read from text
    EXPECT_FALSE(node.localAddress().isSet());
}

TEST_F(NodeContext, TextOfAFilledNodeHasEveryFieldAndEachListedOption) {
    CNodeContext::OptionList list{store("option host-name = \"a\"\n", "l1"),
                                  store("option routers = 10.0.0.2\n", "l2")};
    CNodeContext node(&handleTarget, store("option routers = 10.0.0.1\n"), list,
                      CIPAddress("192.0.2.1"), CIPAddress("2001:db8::5"));
    node.setClientId(CHexStore("01:00:1a:2b:3c:4d:5e", ":"));
    node.setDuid(CHexStore("00-03-00-01-aa-bb"));
    node.provisioned().setAccountOid(42);
    node.provisioned().accountName() = "lab";
    node.provisioned().roles().insert(CDomainID(7, CDomainID::UserRole));
    node.provisioned().roles().insert(CDomainID(3));
    node.setToken(CDeviceAccessToken(CDomainID(2), CAccessRights(1)));
    EXPECT_EQ(node.string(), "localaddr = 192.0.2.1\n"
                             "peeraddr = 2001:db8::5\n"
                             "clientid = 01-00-1A-2B-3C-4D-5E\n"
                             "duid = 00-03-00-01-AA-BB\n"
                             "provisioned = account_name=lab\naccount_oid=42\n"
                             "roles=id=3\ntype=device\n,id=7\ntype=user_role\n\n"
                             "token=[domain_rights=2:read]\n\n"
                             "option routers = 10.0.0.1\n"
                             "option host-name = \"a\"\n"
                             "option routers = 10.0.0.2\n");

    node.optionList().push_back(COptionPtr());
    expectFailure([&] { (void)node.string(); }, "Cannot dereference pointer.", "Pointee is null.");
}

TEST_F(NodeContext, ResetEmptiesEverythingButTheHandleAndKeepsTheOptionObject) {
    COptionPtr options = store("option routers = 10.0.0.1\noption host-name = x\n");
    CNodeContext node(&handleTarget, options,
                      {store("option routers = 10.0.0.3\n"), store("option routers = 10.0.0.4\n"),
                       store("option routers = 10.0.0.5\n")},
                      CIPAddress("10.1.1.1"), CIPAddress("10.1.1.2"));
    node.setClientId(CHexStore("01-02"));
    node.setDuid(CHexStore("03-04"));
    node.provisioned().setAccountOid(5);
    node.provisioned().accountName() = "acct";
    node.provisioned().roles().insert(CDomainID(1));
    node.token().grantAccess(CDomainID(9), CAccessRights::All);
    node.provisioned().events().push(qel::CGeneralPtr<CAppEvent>(new CAppEvent(0, "add", "x", 1)));

    node.reset();
    EXPECT_EQ(node.handle(), &handleTarget);
    EXPECT_EQ(node.options().get(), options.get());
    EXPECT_EQ(options->valueCount(), 0u);
    EXPECT_TRUE(node.optionList().empty());
    EXPECT_EQ(node.localAddress().family(), CIPAddress::UNKNOWN);
    EXPECT_EQ(node.peerAddress().family(), CIPAddress::UNKNOWN);
    EXPECT_TRUE(node.clientId().isEmpty());
    EXPECT_TRUE(node.duid().isEmpty());
    EXPECT_TRUE(node.provisioned().events().empty());
    EXPECT_TRUE(node.token().domains().empty());
    EXPECT_EQ(node.string(),
              std::string("localaddr = \npeeraddr = \nclientid = \nduid = \n") + kEmptyProvisioned);

    CNodeContext bare(nullptr);
    bare.reset(); // no options pointer: nothing to empty
    EXPECT_EQ(bare.options().get(), nullptr);
}

TEST_F(NodeContext, CopiesShareOptionsAndCopyListsIdentifiersAndState) {
    CNodeContext source(&handleTarget, store("option routers = 10.0.0.1\n"),
                        {store("option routers = 10.0.0.2\n")}, CIPAddress("10.0.0.7"),
                        CIPAddress("10.0.0.8"));
    source.setClientId(CHexStore("AA-BB"));
    source.setDuid(CHexStore("CC"));
    source.provisioned().accountName() = "n";

    const CNodeContext copy(source);
    CNodeContext assigned(nullptr);
    assigned.setClientId(CHexStore("01-02-03-04"));
    assigned = source;
    for (const CNodeContext* node : {&copy, static_cast<const CNodeContext*>(&assigned)}) {
        EXPECT_EQ(node->handle(), &handleTarget);
        EXPECT_EQ(node->options().get(), source.options().get());
        ASSERT_EQ(node->optionList().size(), 1u);
        EXPECT_EQ(node->optionList().front().get(), source.optionList().front().get());
        EXPECT_EQ(node->clientId().string(), "AA-BB");
        EXPECT_EQ(node->duid().string(), "CC");
        EXPECT_EQ(node->string(), source.string());
    }
    // the copies' identifiers and lists are their own
    source.clientId().push_back(0x11);
    source.optionList().clear();
    EXPECT_EQ(copy.clientId().string(), "AA-BB");
    EXPECT_EQ(assigned.optionList().size(), 1u);

    assigned = assigned;
    EXPECT_EQ(assigned.optionList().size(), 1u);
    EXPECT_EQ(assigned.clientId().string(), "AA-BB");
    assigned.setOptionList(assigned.optionList());
    EXPECT_EQ(assigned.optionList().size(), 1u);
    assigned.setClientId(assigned.clientId());
    EXPECT_EQ(assigned.clientId().string(), "AA-BB");

    // an identifier taken from a store of another separator writes with "-"
    assigned.setDuid(CHexStore("0a:0b", ":"));
    EXPECT_EQ(assigned.duid().string(), "0A-0B");
}

TEST(CProvisionedText, WritesRoleRecordsInDomainOrderJoinedByCommas) {
    CProvisioned state;
    state.roles().insert(CDomainID(12, CDomainID::UserRole));
    state.roles().insert(CDomainID(-4));
    state.roles().insert(CDomainID(12)); // same id: the set keeps the first
    EXPECT_EQ(state.string(), "account_name=\naccount_oid=-1\n"
                              "roles=id=-4\ntype=device\n,id=12\ntype=user_role\n\n"
                              "token=[domain_rights=]\n");
}

TEST(CProvisionedCopy, SharesEventsAndResetClearsInOrder) {
    CProvisioned source;
    source.setAccountOid(3);
    source.accountName() = "a";
    source.roles().insert(CDomainID(1));
    source.token().grantAccess(CDomainID(0), CAccessRights::Read);
    qel::CGeneralPtr<CAppEvent> event(new CAppEvent(0, "add", "pool", 4));
    source.events().push(event);

    CProvisioned target;
    target = source;
    EXPECT_EQ(target.string(), source.string());
    ASSERT_EQ(target.events().size(), 1u);
    EXPECT_EQ(target.events().begin()->get(), event.get());
    EXPECT_EQ(target.events().time(), source.events().time());

    target = target;
    EXPECT_EQ(target.roles().size(), 1u);

    const CProvisioned copy(source);
    EXPECT_EQ(copy.string(), source.string());

    target.reset();
    EXPECT_EQ(target.accountOid(), -1);
    EXPECT_EQ(target.accountName(), "");
    EXPECT_TRUE(target.roles().empty());
    EXPECT_TRUE(target.events().empty());
    EXPECT_EQ(target.token().string(), "[domain_rights=]");
    // the source keeps its shared event
    EXPECT_EQ(source.events().size(), 1u);
    EXPECT_EQ(source.token().string(), "[domain_rights=0:read]");
}

} // namespace
