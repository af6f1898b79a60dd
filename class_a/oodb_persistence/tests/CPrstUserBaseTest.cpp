// class_a/oodb_persistence/tests/CPrstUserBaseTest.cpp
#include "class_a/oodb_persistence/CPrstUserBase.h"
#include "class_a/oodb_persistence/PrstModes.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstSTRegistrationPolicy.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace qel;
using namespace qel::test;

namespace {

/// A multi-level class without attributes of its own.
class Bare : public CPrstUserBase {
public:
    explicit Bare(CPrstContext* context)
        : CPrstUserBase(context, "Bare", true, std::string(topTable()), true) {}
    Bare(const Bare& other) : CPrstUserBase(other) {}
    void string(const std::string&) override {}
    std::string string() const override { return std::string(); }
    void load() override {}
    std::string tableName() const override { return "Bare"; }
};

class CPrstUserBaseTest : public PersistenceTest {
protected:
    void SetUp() override {
        addScriptedPlugin();
        setUpPersistence();
        facade->calls.clear();
    }
    /// A new test object with its records made.
    std::unique_ptr<TestThing> made() {
        auto thing = std::make_unique<TestThing>(context.get());
        thing->_postConstruction(1);
        facade->calls.clear();
        attributeJournal().clear();
        return thing;
    }
    std::vector<std::string> journal(const std::string& column) const {
        std::vector<std::string> lines;
        for (const std::string& line : attributeJournal())
            if (line.compare(0, column.size() + 1, column + " ") == 0)
                lines.push_back(line.substr(column.size() + 1));
        return lines;
    }
};

TEST_F(CPrstUserBaseTest, AttributesRegisterUnderTheirTableAndColumnAndMakeTheirTablesLevels) {
    TestThing thing(context.get());
    EXPECT_EQ(CPrstUserBase::_attrKey("prst_top", "TOP_NAME"), "prst_top\\TOP_NAME");
    EXPECT_EQ(CPrstUserBase::_attrKey("a\\b", ""), "a\\b\\");
    std::vector<std::string> keys;
    for (const auto& entry : thing.attributes())
        keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"prst_base\\BASE_NAME", "prst_base\\EXPIRES",
                                              "prst_top\\TOP_COUNT", "prst_top\\TOP_NAME"}));
    EXPECT_TRUE(thing.topName.isRegistered());
    EXPECT_EQ(thing.attr("prst_top\\TOP_NAME"), &thing.topName);
    EXPECT_EQ(thing.id().simpleID().prototype(), "prst_top");
    EXPECT_EQ(thing.id().levels().size(), 1u);
    EXPECT_EQ(thing.id()[baseTable()].pk(), -1);
    EXPECT_EQ(thing.levelClassNames(),
              (CPrstUserBase::LevelClassNames{{"prst_base", "TestThing"}}));
    EXPECT_EQ(thing.dbSession()->proxyNamesText(), "prst_base, prst_top");
    EXPECT_EQ(thing.dbSession()->abstractFactory(), root->abstractFactory());
    EXPECT_EQ(thing.parentSession(), root.get());
    EXPECT_EQ(thing.controller(), meta->controller());
    EXPECT_EQ(thing.userClassName(), "TestThing");
    EXPECT_EQ(thing.instanceMode(), 1);
    EXPECT_EQ(thing.sqlColumn("PK"), "T.PK");
    EXPECT_EQ(thing.referenceCount(), 0);
    const auto e = expectFailure<CPrstException<14>>([&] { thing.attr("prst_top\\NOPE"); },
                                                     "Cannot find persistent attribute "
                                                     "'prst_top\\NOPE'.",
                                                     "No such attribute.");
    EXPECT_EQ(e.method(), "CPrstUserBase::attr");
    EXPECT_EQ(e.object(), &thing);
}

TEST_F(CPrstUserBaseTest, AnObjectNeedsASetUpToBeMadeIn) {
    CPrstContext empty(nullptr);
    for (CPrstContext* where : {&empty, static_cast<CPrstContext*>(nullptr)}) {
        const auto e = expectFailure<CPrstException<3>>(
            [&] { Bare bare(where); }, "Unable to initialize persistent object of type 'Bare'.",
            "The persistence set-up has no session to create it in.");
        EXPECT_EQ(e.method(), "CPrstUserBase::CPrstUserBase");
    }
    CPrstController* controller = meta->controller();
    controller->setDBSession(nullptr);
    expectFailure<CPrstException<3>>([&] { TestThing thing(controller, CPrstID()); },
                                     "Unable to initialize persistent object of type ''.",
                                     "The persistence set-up has no session to create it in.");
    controller->setDBSession(root.get());
}

TEST_F(CPrstUserBaseTest, ASecondRegistrationOfAKeyIsAlwaysRefused) {
    TestThing thing(context.get());
    const auto e = expectFailure<CPrstException<14>>(
        [&] { TestAttr<int32_t> twice(&thing, topTable(), "TOP_COUNT", "[__DB_TYPE_LONG__]", 0); },
        "Cannot register attribute 'prst_top\\TOP_COUNT' in object of type 'TestThing'.",
        "Attribute is already registered.");
    EXPECT_EQ(e.method(), "CPrstUserBase::registerAttr");
    EXPECT_EQ(thing.attr("prst_top\\TOP_COUNT"), &thing.topCount);
    EXPECT_EQ(thing.attributes().size(), 4u);
    // A table without proxy fails the registration and leaves the registry as it was.
    expectFailure<CPrstException<11>>(
        [&] { TestAttr<int32_t> stray(&thing, "prst_nowhere", "X", "[__DB_TYPE_LONG__]", 0); },
        "Unable to find a database proxy for prototype 'prst_nowhere'.", "No such proxy.");
    EXPECT_EQ(thing.attributes().size(), 4u);
    EXPECT_FALSE(thing.id().hasPrototype("prst_nowhere"));
    EXPECT_EQ(thing.unregisterAttr("prst_top\\NOPE"), 0u);
    // A present key is removed once, the others stay.
    EXPECT_EQ(thing.unregisterAttr("prst_top\\TOP_COUNT"), 1u);
    EXPECT_EQ(thing.unregisterAttr("prst_top\\TOP_COUNT"), 0u);
    EXPECT_FALSE(thing.hasAttr("prst_top\\TOP_COUNT"));
    EXPECT_EQ(thing.attributes().size(), 3u);
}

TEST_F(CPrstUserBaseTest, AnAttributeThatGoesTakesOnlyItsOwnEntry) {
    TestThing thing(context.get());
    const std::string key = "prst_top\\BASE_REF";
    auto first = std::make_unique<CPrstAttr<int32_t>>("BASE_REF", CDBFieldType::dbTypeLong(),
                                                      topTable(), &thing);
    // The owner lets the key go and another attribute takes it.
    EXPECT_EQ(thing.unregisterAttr(key), 1u);
    CPrstAttr<int32_t> second("BASE_REF", CDBFieldType::dbTypeLong(), topTable(), &thing);
    first.reset();
    EXPECT_EQ(thing.attr(key), &second);
    EXPECT_EQ(thing.attributes().size(), 5u);
    {
        CPrstAttr<std::string> third("BASE_REF_CL", CDBFieldType::dbTypeString(), topTable(),
                                     &thing);
        EXPECT_EQ(thing.attributes().size(), 6u);
    }
    EXPECT_FALSE(thing.hasAttr("prst_top\\BASE_REF_CL"));
    EXPECT_EQ(thing.attr(key), &second);
    EXPECT_EQ(thing.attributes().size(), 5u);
}

TEST_F(CPrstUserBaseTest, AColumnNameFoundInTwoTablesNamesNoAttribute) {
    TestThing thing(context.get());
    EXPECT_EQ(thing.attrByColumn("BASE_NAME"), &thing.baseName);
    EXPECT_EQ(thing.attrByColumn("NOPE"), nullptr);
    TestAttr<std::string> twin(&thing, baseTable(), "TOP_NAME", "[__DB_TYPE_STRING__]", "");
    EXPECT_EQ(thing.attrByColumn("TOP_NAME"), nullptr);
}

TEST_F(CPrstUserBaseTest, AnAttributeKeepsTheTypeTagItWasGivenWhateverBecomesOfTheCallersText) {
    TestThing thing(context.get());
    std::string known = "[__DB_TYPE_STRING__]";
    std::string other = "[__APP_COLOUR__]";
    TestAttr<std::string> typed(&thing, baseTable(), "X_TYPED", known, "");
    TestAttr<std::string> coloured(&thing, baseTable(), "X_COLOURED", other, "");
    known.assign("changed");
    other.assign("changed");
    EXPECT_EQ(typed.typeTag(), "[__DB_TYPE_STRING__]");
    EXPECT_EQ(&typed.typeTag(), &CDBFieldType::dbTypeString()) << "the field type's own tag";
    EXPECT_EQ(coloured.typeTag(), "[__APP_COLOUR__]");
    EXPECT_EQ(thing.attr("prst_base\\X_COLOURED")->typeTag(), "[__APP_COLOUR__]");
}

TEST_F(CPrstUserBaseTest, AttributesAddTheirConstraintsInKeyOrderUnlessInternal) {
    TestThing thing(context.get());
    thing.topName.constraint = "qel_name_links";
    thing.baseName.constraint = "qel_base_links";
    std::string where;
    thing._addConstraints(where);
    EXPECT_EQ(where, "qel_base_links,qel_name_links");
    thing.setInternal(true);
    std::string internal = "kept";
    thing._addConstraints(internal);
    EXPECT_EQ(internal, "kept");
}

TEST_F(CPrstUserBaseTest, TheCascadeFlagReachesEveryAttribute) {
    TestThing thing(context.get());
    EXPECT_TRUE(thing.expires.cascade()) << "set by the class's constructor";
    thing.setCascade(false);
    for (const auto& [key, attribute] : thing.attributes())
        EXPECT_FALSE(attribute->cascade()) << key;
}

TEST_F(CPrstUserBaseTest, NewObjectsNeedACommitUntilTheFirstOneAndThenOnlyWhenChanged) {
    auto thing = made();
    EXPECT_TRUE(thing->commitsUnchanged());
    EXPECT_TRUE(thing->needsCommit());
    EXPECT_FALSE(thing->isModified());
    thing->commit(kPrstArgument, kPrstDBMode);
    EXPECT_FALSE(thing->needsCommit());
    thing->topName.set("changed");
    EXPECT_TRUE(thing->isModified());
    EXPECT_TRUE(thing->needsCommit());

    // An object made from an existing identity waits for a change from the start.
    TestThing known(meta->controller(), thing->id());
    EXPECT_FALSE(known.commitsUnchanged());
    EXPECT_FALSE(known.needsCommit());
    EXPECT_EQ(known.parentSession(), root.get());
    EXPECT_EQ(known.context(), nullptr);
    known.expires.set(CTimeT(5));
    EXPECT_TRUE(known.needsCommit());
    known.setPrototypeInstance();
    EXPECT_TRUE(known.isPrototypeInstance());
    EXPECT_FALSE(known.needsCommit());
}

TEST_F(CPrstUserBaseTest, CommitStoresEveryAttributeAndWritesEveryRecordWithTheHooksAround) {
    auto thing = made();
    thing->topName.set("front door");
    thing->expires.set(CTimeT(4102444800));
    thing->commit(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(journal("TOP_NAME"), (std::vector<std::string>{"commit 2 6", "beforeWrite 6",
                                                             "afterWrite 2 6", "afterCommit 2 6"}));
    EXPECT_EQ(attributeJournal().front(), "BASE_NAME commit 2 6") << "in key order";
    EXPECT_EQ(facade->calls,
              (std::vector<std::string>{"commitClone 6 prst_top:0", "commitClone 6 prst_base:0"}));
    const CDBClonePtr top = thing->id().recordOf(topTable());
    const CDBClonePtr base = thing->id().recordOf(baseTable());
    EXPECT_EQ(top->get("TOP_NAME"), "front door");
    EXPECT_EQ(top->get("TOP_COUNT"), "0");
    EXPECT_EQ(base->get("EXPIRES"), "4102444800");
    EXPECT_TRUE(top->isModified()) << "a dirty attribute marks its record";
    EXPECT_TRUE(top->isLoaded());
    EXPECT_FALSE(thing->isModified());

    // Nothing dirty: every record is written all the same.
    facade->calls.clear();
    thing->commit(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(facade->calls.size(), 2u);
}

TEST_F(CPrstUserBaseTest, ACommitThatStoredNewRecordsGivesTheIdentityTheirKeys) {
    auto thing = made();
    CDBClonePtr top = thing->id().recordOf(topTable());
    CDBClonePtr base = thing->id().recordOf(baseTable());
    thing->commit(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(thing->id().simpleID().pk(), -1) << "the scripted facade stores nothing";
    // What the database does to a record it stores for the first time.
    top->setPrimaryKey(41);
    base->setPrimaryKey(142);
    thing->commit(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(thing->id().simpleID().pk(), 41);
    EXPECT_EQ(thing->id()[baseTable()].pk(), 142);
    base->setPrimaryKey(143);
    thing->commitClone(baseTable());
    EXPECT_EQ(thing->id()[baseTable()].pk(), 143);
    thing->remove();
    top->setPrimaryKey(44);
    thing->commit(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(thing->id().simpleID().pk(), 41) << "a deleted record keeps the key it had";
}

TEST_F(CPrstUserBaseTest, AnInternalCommitRunsNoHooks) {
    auto thing = made();
    auto known = std::make_unique<TestThing>(meta->controller(), thing->id());
    known->setInternal(true);
    attributeJournal().clear();
    known->commit(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(journal("TOP_NAME"), (std::vector<std::string>{"commit 2 6"}));
    EXPECT_FALSE(known->commitsUnchanged()) << "internal commits do not change the rule";
    known->refresh(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(journal("TOP_NAME"), (std::vector<std::string>{"commit 2 6", "refresh 2 6"}));
}

TEST_F(CPrstUserBaseTest, RefreshKeepsDirtyValuesAndRollbackDropsThem) {
    auto thing = made();
    CDBClonePtr top = thing->id().recordOf(topTable());
    (*top)["TOP_NAME"] = "stored";
    (*top)["TOP_COUNT"] = "7";
    thing->topName.set("typed");
    thing->refresh(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(thing->topName.value, "typed");
    EXPECT_EQ(thing->topCount.value, 7);
    EXPECT_EQ(journal("TOP_NAME"), (std::vector<std::string>{"refresh 2 6", "load 0 2"}));
    thing->rollback(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(thing->topName.value, "stored");
    EXPECT_FALSE(thing->topName.isDirty());
    EXPECT_EQ(facade->calls, (std::vector<std::string>{
                                 "refreshClone 6 prst_top:0", "refreshClone 6 prst_base:0",
                                 "rollbackClone 6 prst_top:0", "rollbackClone 6 prst_base:0"}));
    // A record that is not refreshable is left as it is; commit writes it still.
    thing->id().recordOf(baseTable())->setRefreshable(false);
    facade->calls.clear();
    thing->refresh(kPrstArgument, kPrstDBMode);
    thing->rollback(kPrstArgument, kPrstDBMode);
    thing->commit(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(facade->calls,
              (std::vector<std::string>{"refreshClone 6 prst_top:0", "rollbackClone 6 prst_top:0",
                                        "commitClone 6 prst_top:0", "commitClone 6 prst_base:0"}));
}

TEST_F(CPrstUserBaseTest, RemoveMarksTheRecordsDeletedAndWritesNothing) {
    auto thing = made();
    thing->remove();
    EXPECT_TRUE(thing->isDeleted());
    EXPECT_TRUE(thing->id().recordOf(topTable())->isDeleted());
    EXPECT_TRUE(thing->id().recordOf(baseTable())->isDeleted());
    EXPECT_TRUE(thing->id().recordOf(baseTable())->isModified());
    EXPECT_TRUE(facade->calls.empty());
    EXPECT_EQ(journal("BASE_NAME"), (std::vector<std::string>{"remove"}));
    thing->_resetClones();
    EXPECT_FALSE(thing->id().recordOf(topTable())->isDeleted());
    EXPECT_FALSE(thing->id().recordOf(baseTable())->isModified());
    EXPECT_TRUE(thing->isDeleted()) << "the object's own flag stays";
}

TEST_F(CPrstUserBaseTest, OneClassLevelIsCommittedRefreshedOrRolledBackAlone) {
    auto thing = made();
    thing->baseName.set("base");
    thing->topName.set("top");
    thing->commitClone(baseTable());
    EXPECT_EQ(facade->calls, (std::vector<std::string>{"commitClone 5 prst_base:0"}));
    EXPECT_EQ(journal("BASE_NAME"), (std::vector<std::string>{"afterWrite 2 5"}));
    EXPECT_TRUE(journal("TOP_NAME").empty());
    EXPECT_FALSE(thing->topName.isDirty()) << "every table's dirty flags are cleared";
    EXPECT_TRUE(thing->id().recordOf(baseTable())->isModified());

    facade->calls.clear();
    attributeJournal().clear();
    thing->refreshClone(topTable());
    thing->rollbackClone(topTable());
    EXPECT_EQ(facade->calls, (std::vector<std::string>{"refreshClone 5 prst_top:0",
                                                       "rollbackClone 5 prst_top:0"}));
    EXPECT_EQ(journal("TOP_NAME"), (std::vector<std::string>{"refresh 2 5", "rollback 2 5"}));
    EXPECT_TRUE(journal("BASE_NAME").empty());
    const auto e = expectFailure<CPrstException<14>>([&] { thing->commitClone("prst_other"); },
                                                     "Cannot refresh, rollback or commit a clone.",
                                                     "Unable to find prototype 'prst_other'.");
    EXPECT_EQ(e.method(), "CPrstUserBase::_callClone");
}

TEST_F(CPrstUserBaseTest, TableWorkIsToldInNotificationModeOneAndFailuresAlways) {
    auto thing = made();
    thing->_beforeTableWork(0, false);
    thing->_afterTableWork();
    thing->_afterReload();
    thing->_afterTableFailure();
    root->setNotifyMode(0);
    thing->_beforeTableWork(0, false);
    thing->_afterTableWork();
    thing->_afterReload();
    thing->_afterTableFailure();
    EXPECT_EQ(facade->calls,
              (std::vector<std::string>{"beforeTableWork prst_top 0 0", "signalTable prst_top 2",
                                        "signalTable prst_top 5", "afterTableFailure prst_top",
                                        "afterTableFailure prst_top"}));
}

TEST_F(CPrstUserBaseTest, SequenceNumbersComeFromTheTopLevelsGenerator) {
    auto thing = made();
    thing->_setSequenceNumber(5000000000);
    EXPECT_EQ(thing->_nextSequenceNumber(), 1);
    EXPECT_EQ(facade->calls, (std::vector<std::string>{"setSequence 5000000000 prst_top",
                                                       "nextSequence prst_top"}));
}

TEST_F(CPrstUserBaseTest, ACopyRegistersNothingOfItsOwnAndLivesInTheControllersSession) {
    Bare bare(context.get());
    EXPECT_EQ(bare.parentSession(), root.get());
    bare.remove();
    bare.setInstanceMode(0);
    bare.setPersistent(false);
    const Bare copy(bare);
    EXPECT_TRUE(copy.attributes().empty());
    EXPECT_EQ(copy.parentSession(), meta->controller()->dbSession());
    EXPECT_EQ(copy.context(), context.get());
    EXPECT_TRUE(copy.isDeleted());
    EXPECT_FALSE(copy.isPersistent());
    EXPECT_EQ(copy.instanceMode(), 1);
    EXPECT_NE(copy.dbSession(), bare.dbSession());
    EXPECT_TRUE(copy.id().equal(bare.id()));

    TestThing thing(context.get());
    thing.topName.set("x");
    const TestThing thingCopy(thing);
    EXPECT_EQ(thingCopy.attributes().size(), 4u) << "the members register themselves";
    EXPECT_EQ(thingCopy.attr("prst_top\\TOP_NAME"), &thingCopy.topName);
}

TEST_F(CPrstUserBaseTest, DescriptionsNameTheLevelsAndTheAttributes) {
    auto thing = made();
    thing->topName.set("door");
    EXPECT_EQ(thing->describe(),
              "Class = 'TestThing' is a complex class, where top level record is: <'prst_top:-1>\n"
              " Remaining prototypes are: <'<'prst_base', '-1'>");
    TestSimple simple(context.get());
    EXPECT_EQ(simple.describe(),
              "Class = 'TestSimple' is a simple class, where top level record is: "
              "<'prst_simple:-1>");
    EXPECT_EQ(thing->describeAttributes(),
              "<'prst_base\\BASE_NAME' = '[__DB_TYPE_STRING__]'> of type '[__DB_TYPE_STRING__]' "
              "and defined in proto "
              "'prst_base'\n, <'prst_base\\EXPIRES' = '0'> of type '[__DB_TYPE_TIME_STAMP__]' and "
              "defined in proto 'prst_base'\n, <'prst_top\\TOP_COUNT' = '0'> of type "
              "'[__DB_TYPE_LONG__]' and defined in proto 'prst_top'\n, <'prst_top\\TOP_NAME' = "
              "'door'> of type '[__DB_TYPE_STRING__]' and defined in proto 'prst_top'\n");
    EXPECT_EQ(thing->describeAll(), thing->describe() + "\n" + thing->describeAttributes());
}

// Held by one thread, the guard keeps neither that thread (a second guard) nor another out.
TEST_F(CPrstUserBaseTest, TheSingleThreadedRegistrationPolicyGuardsNothing) {
    const auto policy = std::make_shared<CPrstSTRegistrationPolicy>();
    policy->guard();
    policy->guard();
    std::promise<void> through;
    std::future<void> done = through.get_future();
    // Detached, so that a guard that did block fails the test rather than hanging it.
    std::thread([policy, through = std::move(through)]() mutable {
        policy->guard();
        policy->unguard();
        through.set_value();
    }).detach();
    EXPECT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    policy->unguard();
    policy->unguard();
}

} // namespace
