// class_a/oodb_persistence/tests/CPrstUserClassPrototypeTest.cpp
#include "class_a/oodb_persistence/CPrstUserClassPrototype.inl"
#include "class_a/oodb_persistence/PrstModes.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include "class_a/oodb_persistence/tests/support/PrstTestClass.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace qel;
using namespace qel::test;

namespace {

using T = CDBFieldType;

/// A two-level class (prst_top over prst_base) that the prototype can make on its own.
class ProtoThing : public PrstTestClass {
public:
    ProtoThing(CPrstController* controller, int)
        : PrstTestClass(controller, "ProtoThing", true, std::string(topTable()), true) {
        setCascade(true);
    }

    CPrstAttr<std::string> topName{"TOP_NAME", T::dbTypeString(), topTable(), this};
    CPrstAttr<int32_t> topCount{"TOP_COUNT", T::dbTypeLong(), topTable(), this};
    CPrstAttr<std::string> baseName{"BASE_NAME", T::dbTypeString(), baseTable(), this};
};

/// A class without a creation form.
class NoFormThing : public ProtoThing {
public:
    explicit NoFormThing(CPrstController* controller, const std::string&)
        : ProtoThing(controller, 0) {}
};

using Prototype = CPrstUserClassPrototype<ProtoThing, ProtoThing>;

class CPrstUserClassPrototypeTest : public PersistenceTest {
protected:
    void SetUp() override {
        addScriptedPlugin();
        setUpPersistence();
        prototype = std::make_unique<Prototype>(root.get(), "ProtoThing");
    }
    void TearDown() override {
        prototype.reset();
        PersistenceTest::TearDown();
    }
    /// A top record named with its key, followed by its base record.
    void addObject(CDBRecordBatch& batch, int32_t pk, bool withBase = true) {
        CDBClonePtr top = testRecord(topTable(), pk);
        top->set("TOP_NAME", "top" + std::to_string(pk));
        top->set("TOP_COUNT", std::to_string(pk * 10));
        top->setLoaded(true);
        batch.push_back(top);
        if (withBase) {
            CDBClonePtr base = testRecord(baseTable(), pk + 100);
            base->set("BASE_NAME", "base" + std::to_string(pk));
            base->setLoaded(true);
            top->foreignKeys()->find("BASE_REF").setRecord(base);
            batch.push_back(base);
        }
    }
    struct Owned {
        std::unique_ptr<Prototype::ObjectList> list;
        ~Owned() {
            if (list != nullptr)
                for (auto* o : *list)
                    delete o;
        }
    };

    std::unique_ptr<Prototype> prototype;
};

TEST_F(CPrstUserClassPrototypeTest, SelectCutsTheBatchIntoOneObjectPerMainRecord) {
    CDBRecordBatch batch;
    addObject(batch, 1);
    addObject(batch, 2);
    addObject(batch, 3);
    facade->batches.push_back(batch);
    Owned result;
    try {
        // A two-level class selects over its levels with a multi-level id.
        result.list = prototype->selectTraverse(
            CPrstID("ProtoThing", 1, CPrstSimpleID(topTable(), -1)), "", CPrstSelectArgs(), 1,
            nullptr, kPrstDBMode);
    } catch (CException& e) {
        FAIL() << e.text();
    }
    ASSERT_EQ(result.list->size(), 3u);
    for (int i = 0; i < 3; ++i) {
        ProtoThing& thing = *(*result.list)[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(thing.id().name(), "ProtoThing");
        EXPECT_EQ(thing.id().simpleID().pk(), i + 1);
        EXPECT_EQ(thing.topName.value(), "top" + std::to_string(i + 1));
        EXPECT_EQ(thing.topCount.value(), (i + 1) * 10);
        EXPECT_EQ(thing.baseName.value(), "base" + std::to_string(i + 1));
        EXPECT_TRUE(thing.isPersistent());
        EXPECT_FALSE(thing.topName.isDirty());
    }
    // The multi-level path leaves the selection id alone and runs a traversing select.
    EXPECT_EQ(prototype->selectionID().prototype(), "undefined");
    EXPECT_FALSE(facade->callsOf("selectTraverse").empty());
}

TEST_F(CPrstUserClassPrototypeTest, ASelectThroughTheMainTableGivesATwoLevelClassBothLevels) {
    CDBRecordBatch batch;
    addObject(batch, 1);
    addObject(batch, 2);
    facade->batches.push_back(batch);
    Owned result;
    try {
        result.list = prototype->select(CPrstSimpleID(topTable(), -1), "", CPrstSelectArgs(), 1,
                                        nullptr, kPrstDBMode, 50);
    } catch (CException& e) {
        FAIL() << e.text();
    }
    ASSERT_EQ(result.list->size(), 2u);
    for (int i = 0; i < 2; ++i) {
        ProtoThing& thing = *(*result.list)[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(thing.id().isMultiLevel());
        EXPECT_EQ(thing.id().simpleID().pk(), i + 1);
        EXPECT_EQ(thing.id()[baseTable()].pk(), i + 101);
        EXPECT_EQ(thing.baseName.value(), "base" + std::to_string(i + 1));
        EXPECT_EQ(thing.topName.value(), "top" + std::to_string(i + 1));
    }
}

TEST_F(CPrstUserClassPrototypeTest, EmptySelectionIsAnEmptyList) {
    Owned result{prototype->select(CPrstSimpleID(topTable(), -1), "", CPrstSelectArgs(), 0,
                                   nullptr, kPrstDBMode, 50)};
    ASSERT_NE(result.list, nullptr);
    EXPECT_TRUE(result.list->empty());
    Owned next{prototype->fastSelectNext(CPrstSimpleID(topTable(), -1), nullptr, 10)};
    EXPECT_TRUE(next.list->empty());
}

TEST_F(CPrstUserClassPrototypeTest, ContinuationsNeedTheirFirstSelection) {
    expectFailure([&] { prototype->selectNext(nullptr, 5); },
                  "Cannot find a database proxy for prototype 'undefined'.", "No such proxy.");
    // A failed fast select keeps the prototype as it was: nothing to continue.
    facade->refused.insert("fastSelect");
    EXPECT_ANY_THROW(prototype->fastSelect("FAST_SELECT_PK_GT", topTable(),
                                           CPrstSimpleID(topTable(), -1), CStringMap(false),
                                           nullptr, 5, kPrstDBMode, 2));
    EXPECT_EQ(prototype->fastSelectTable(), "");
    EXPECT_EQ(prototype->fastSelectTag(), "");
    facade->refused.clear();
    const size_t calls = facade->calls.size();
    Owned next{prototype->fastSelectNext(CPrstSimpleID(topTable(), -1), nullptr, 5)};
    EXPECT_TRUE(next.list->empty());
    EXPECT_EQ(facade->calls.size(), calls);
}

TEST_F(CPrstUserClassPrototypeTest, RunStartingWithAnotherLevelIsRefused) {
    CDBRecordBatch remaining;
    CDBRecordBatch run;
    remaining.push_back(testRecord(baseTable(), 5));
    auto e = expectFailure<CPrstException<16>>(
        [&] { prototype->_extractPersist(topTable(), remaining, run); },
        "Cannot extract next clones.",
        std::string("Clone inherits prototype '") + baseTable() + "', should inherit '" +
            topTable() + "'.");
    EXPECT_EQ(remaining.size(), 1u);
    EXPECT_TRUE(run.empty());
    // The objects made before the refusal are not returned (nor leaked).
    CDBRecordBatch batch;
    addObject(batch, 1);
    batch.push_back(testRecord(baseTable(), 9));
    addObject(batch, 2);
    Prototype::ObjectList list;
    CDBRecordBatch bad;
    bad.push_back(testRecord(baseTable(), 9));
    bad.append(batch);
    expectFailure([&] {
        prototype->_extractObjects(CPrstSimpleID(topTable(), -1), 0, 0, bad, nullptr, list);
    }, "Cannot extract next clones.",
                  std::string("Clone inherits prototype '") + baseTable() + "', should inherit '" +
                      topTable() + "'.");
    EXPECT_TRUE(list.empty());
}

TEST_F(CPrstUserClassPrototypeTest, RunsKeepTheirOwnLevelRecords) {
    CDBRecordBatch remaining;
    addObject(remaining, 1);
    addObject(remaining, 2, false);
    addObject(remaining, 3);
    CDBRecordBatch run;
    const size_t sizes[] = {2, 1, 2};
    for (size_t expected : sizes) {
        ASSERT_TRUE(prototype->_extractPersist(topTable(), remaining, run));
        EXPECT_EQ(run.size(), expected);
        run.clear();
    }
    EXPECT_FALSE(prototype->_extractPersist(topTable(), remaining, run));
}

TEST_F(CPrstUserClassPrototypeTest, CreateNewAndCountThroughTheFactory) {
    CPrstUserClassFactory<ProtoThing> factory(root.get());
    factory.registerPrototype<ProtoThing>("ProtoThing");
    factory.registerPrototype<ProtoThing>("ProtoThing");
    std::unique_ptr<ProtoThing> fresh;
    try {
        fresh.reset(factory.create(
            "ProtoThing", CPrstID("ProtoThing", 1, CPrstSimpleID(topTable(), -1)), nullptr));
    } catch (CException& e) {
        FAIL() << e.text();
    }
    EXPECT_TRUE(fresh->id().hasPrototype(baseTable()));
    EXPECT_FALSE(facade->callsOf("createTraverse").empty());
    // A count the facade answers with nothing is the proxy's own failure, which the factory
    // passes on unreported.
    expectFailure(
        [&] {
            factory.selectCount("ProtoThing", CPrstSimpleID(topTable(), -1), "", "", 0, nullptr,
                                kPrstDBMode);
        },
        "Cannot retrieve number of rows in table 'prst_top'.", "The operation failed.");
    EXPECT_FALSE(facade->callsOf("selectCount").empty());
    EXPECT_TRUE(reported().empty());
}

TEST_F(CPrstUserClassPrototypeTest, CreateOfAStoredKeyNeedsExactlyOneRecord) {
    for (int records : {0, 2}) {
        SCOPED_TRACE(records);
        CDBRecordBatch batch;
        for (int i = 0; i < records; ++i)
            addObject(batch, 4, false);
        facade->batches.push_back(batch);
        expectFailure<CPrstException<14>>(
            [&] { prototype->create(CPrstID("ProtoThing", 1, CPrstSimpleID(topTable(), 4)), nullptr); },
            "Cannot create persistent object instance.",
            "Database inconsistency with " + std::to_string(records) + " matches for <" +
                topTable() + ",4>.");
    }
}

TEST_F(CPrstUserClassPrototypeTest, CreateOfKeyMinus1MakesANewObjectWithoutReading) {
    std::unique_ptr<ProtoThing> fresh(
        prototype->create(CPrstID("ProtoThing", 1, CPrstSimpleID(topTable(), -1)), nullptr));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->id().simpleID().pk(), -1);
    EXPECT_TRUE(facade->callsOf("select").empty());
    EXPECT_TRUE(facade->callsOf("fastSelect").empty());
    EXPECT_EQ(facade->callsOf("createTraverse").size(), 1u);
}

/// A prototype that counts its destructions.
class CountedPrototype : public Prototype {
public:
    CountedPrototype(CPrstDBSession* session, int* deaths)
        : Prototype(session, "ProtoThing"), _deaths(deaths) {}
    ~CountedPrototype() override { ++*_deaths; }

private:
    int* _deaths;
};

TEST_F(CPrstUserClassPrototypeTest, APrototypeGoesThroughEitherInterface) {
    int deaths = 0;
    std::unique_ptr<CIPrstUserClassPrototypeBase> untyped =
        std::make_unique<CountedPrototype>(root.get(), &deaths);
    untyped.reset();
    EXPECT_EQ(deaths, 1);
    std::unique_ptr<CIPrstUserClassPrototype<ProtoThing>> typed =
        std::make_unique<CountedPrototype>(root.get(), &deaths);
    typed.reset();
    EXPECT_EQ(deaths, 2);
}

TEST_F(CPrstUserClassPrototypeTest, ClassWithoutCreationFormNeedsAnObject) {
    CPrstUserClassPrototype<ProtoThing, NoFormThing> noForm(root.get(), "NoFormThing");
    expectFailure<CPrstException<15>>(
        [&] { noForm.createNew(topTable(), 1, nullptr); },
        "Cannot create an instance of persistent class 'NoFormThing'.",
        "Persistent object is not default constructible.");
    NoFormThing given(meta->controller(), "");
    EXPECT_EQ(noForm.createNew(topTable(), 1, &given), &given);
}

} // namespace

#include "class_a/oodb_persistence/CPrstObjectPrototype.h"
#include "class_a/oodb_persistence/CPrstPrototypeFinder.h"

namespace {

/// A class with a static class name, as the finder asks for it.
class NamedThing : public ProtoThing {
public:
    using ProtoThing::ProtoThing;
    static std::string prstClassName() { return "NamedThing"; }
};

/// What the finder asks of a registry.
class FinderRegistry {
public:
    CPrstUserBase* prototypeObject(const std::string& name) {
        ++lookups;
        if (name != "NamedThing")
            QEL_THROW(CPrstException<14>, "CPrstAbstractFactory::prototypeObject",
                      CMessage("Unable to find prototype for class '%1'.") << name,
                      CMessage("No such prototype."));
        return object;
    }
    CPrstUserBase* object = nullptr;
    int lookups = 0;
};

TEST(CPrstPrototypeFinder, LooksTheDefaultObjectUpOnEveryCall) {
    FinderRegistry registry;
    CPrstPrototypeFinder<NamedThing, FinderRegistry> finder(&registry);
    EXPECT_EQ(registry.lookups, 0);
    EXPECT_EQ(finder.prototype(), nullptr);
    EXPECT_EQ(finder.prototype(), nullptr);
    EXPECT_EQ(registry.lookups, 2);
}

TEST_F(CPrstUserClassPrototypeTest, ObjectPrototypeMakesAndLoadsThroughTheDefaultObject) {
    CPrstUserClassFactory<ProtoThing> factory(root.get());
    factory.registerPrototype<ProtoThing>("ProtoThing");
    CPrstUserClassPtr<ProtoThing> pointer(
        root.get(), CPrstID("ProtoThing", 1, CPrstSimpleID(topTable(), -1)), true);
    ASSERT_TRUE(pointer.isLoaded());
    CPrstObjectPrototype<ProtoThing> objects(pointer, nullptr);
    EXPECT_EQ(objects.object(), pointer.get());
    EXPECT_EQ(objects.object(), objects.object());
    std::unique_ptr<CPrstUserBase> made;
    try {
        made = objects.create(nullptr);
    } catch (CException& e) {
        FAIL() << e.text();
    }
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made.get(), objects.object());
    EXPECT_NE(dynamic_cast<ProtoThing*>(made.get()), nullptr);
    EXPECT_EQ(made->id().name(), "ProtoThing");
    // A new id (-1) makes a new object; the context given is set on the default object.
    std::unique_ptr<CPrstUserBase> fresh = objects.load(-1, context.get());
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(objects.object()->context(), context.get());
}

} // namespace
