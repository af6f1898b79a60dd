#include "class_b/dhcp/dhcp_database/CPrstAttrPtr.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestSupport.h"
#include "class_a/oodb_persistence/tests/support/PrstTestClass.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace qel;
using namespace qel::test;
using dhcp::test::TestContext;

namespace {

using T = CDBFieldType;

class OptionThing : public PrstTestClass {
public:
    OptionThing(CPrstContext* context, COptionPtr store)
        : PrstTestClass(context, "OptionThing", true, CPrstSimpleID(topTable(), -1), true),
          options("V_TEXT", T::dbTypeCObject(), topTable(), store, this) {}
    OptionThing(const OptionThing& other, CPrstContext* context)
        : PrstTestClass(context, "OptionThing", true, CPrstSimpleID(topTable(), -1), true),
          options(other.options, this) {}

    CPrstAttrPtr<COptionPtr> options;
};

class CPrstAttrPtrTest : public PersistenceTest {
protected:
    CPrstAttrPtrTest() : dhcp(4) {
        dhcp.define("3", "ipaddress", "routers", "max_instances=0");
        dhcp.define("12", "string", "host-name");
    }
    void SetUp() override {
        _columns["V_TEXT"] = T::dbTypeString();
        addScriptedPlugin();
        setUpPersistence();
    }
    COptionPtr store(const std::string& text) {
        COptionPtr s = dhcp.store("binding-options", "option ");
        s->string(text);
        return s;
    }
    std::unique_ptr<OptionThing> made(const std::string& text) {
        auto thing = std::make_unique<OptionThing>(context.get(), store(text));
        thing->_postConstruction(1);
        return thing;
    }
    CDBClonePtr top(OptionThing& thing) { return thing.id().recordOf(topTable()); }

    TestContext dhcp;
};

TEST_F(CPrstAttrPtrTest, WritesTheStoreTextAndReadsIntoTheSameStore) {
    auto thing = made("option routers = 10.0.0.1\n");
    COption* const kept = thing->options.value().get();
    const std::string written = thing->options.text();
    EXPECT_NE(written.find("routers"), std::string::npos) << written;
    thing->commit(0, 0);
    EXPECT_EQ(top(*thing)->get("V_TEXT"), written);

    top(*thing)->set("V_TEXT", store("option host-name = \"node\"\n")->string());
    thing->options.rollback(0, 0);
    EXPECT_EQ(thing->options.value().get(), kept);
    EXPECT_NE(thing->options.text().find("host-name"), std::string::npos);
    EXPECT_EQ(thing->options.text().find("routers"), std::string::npos);
}

TEST_F(CPrstAttrPtrTest, NullColumnEmptiesTheExistingStore) {
    auto thing = made("option routers = 10.0.0.1\n");
    COption* const kept = thing->options.value().get();
    thing->commit(0, 0);
    top(*thing)->set("V_TEXT", T::dbTypeString());
    thing->options.rollback(0, 0);
    EXPECT_EQ(thing->options.value().get(), kept);
    EXPECT_EQ(thing->options.text(), "");
    // A record without the column reads the same way.
    top(*thing)->erase("V_TEXT");
    thing->options.value()->string("option routers = 10.0.0.2\n");
    thing->options.rollback(0, 0);
    EXPECT_EQ(thing->options.value().get(), kept);
    EXPECT_EQ(thing->options.text(), "");
}

TEST_F(CPrstAttrPtrTest, CopyForANewOwnerHasItsOwnStore) {
    auto thing = made("option routers = 10.0.0.1\n");
    OptionThing copy(*thing, context.get());
    EXPECT_NE(copy.options.value().get(), thing->options.value().get());
    EXPECT_EQ(copy.options.text(), thing->options.text());
    copy.options.value()->string("option host-name = \"x\"\n");
    EXPECT_NE(thing->options.text().find("routers"), std::string::npos);
    EXPECT_EQ(thing->options.text().find("host-name"), std::string::npos);
}

TEST_F(CPrstAttrPtrTest, RereadingTheSameColumnDoesNotDuplicateOptions) {
    auto thing = made("option routers = 10.0.0.1\n");
    thing->commit(0, 0);
    const std::string stored = top(*thing)->get("V_TEXT");
    for (int round = 0; round < 3; ++round)
        thing->options.rollback(0, 0);
    EXPECT_EQ(thing->options.text(), stored);
    thing->options.refresh(0, 0);
    EXPECT_EQ(thing->options.text(), stored);
}

TEST_F(CPrstAttrPtrTest, AnEmptyPointerWritesAnEmptyColumnAndReadsNothing) {
    auto thing = std::make_unique<OptionThing>(context.get(), COptionPtr());
    thing->_postConstruction(1);
    EXPECT_EQ(thing->options.text(), "");
    thing->commit(0, 0);
    EXPECT_EQ(top(*thing)->get("V_TEXT"), "");
    top(*thing)->set("V_TEXT", "option routers = 10.0.0.1\n");
    thing->options.rollback(0, 0);
    EXPECT_FALSE(thing->options.value().isValid());
    OptionThing copy(*thing, context.get());
    EXPECT_FALSE(copy.options.value().isValid());
}

} // namespace
