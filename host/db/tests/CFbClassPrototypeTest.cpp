// host/db/tests/CFbClassPrototypeTest.cpp
// The persistence templates end to end on Firebird: record classes of two and three levels
// registered on a session are created, loaded, counted, selected page by page and removed
// through their factories.
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/oodb_persistence/CPrstMetaAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstProxyArgs.h"
#include "class_a/oodb_persistence/CPrstSelectArgs.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.inl"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/oodb_persistence/CPrstUserClassPtrList.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestSupport.h"
#include "host/db/CFbFacade.h"
#include "host/db/tests/FbTestSupport.h"

#include "class_a/oodb_persistence/tests/support/PrstTestClass.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qel::host {
namespace {

using T = CDBFieldType;
using qel::test::PrstTestClass;

/// fb_middle over fb_base.
class FbThing : public PrstTestClass {
public:
    FbThing(CPrstController* controller, int)
        : PrstTestClass(controller, "FbThing", true, std::string("fb_middle"), true) {
        setCascade(true);
    }

    CPrstAttr<std::string> middleName{"MIDDLE_NAME", T::dbTypeString(), "fb_middle", this};
    CPrstAttr<std::string> baseName{"BASE_NAME", T::dbTypeString(), "fb_base", this};
};

CDBTypeStringMap fbTypes(const std::string& table) {
    CDBTypeStringMap types;
    types["PK"] = T::dbTypeLong();
    if (table == "fb_top") {
        types["TOP_NAME"] = T::dbTypeString();
        types["MIDDLE_REF"] = T::dbTypeLong();
    } else if (table == "fb_middle") {
        types["MIDDLE_NAME"] = T::dbTypeString();
        types["BASE_REF"] = T::dbTypeLong();
    } else if (table == "fb_base") {
        types["BASE_NAME"] = T::dbTypeString();
    }
    return types;
}

/// A session on a fresh copy of the test database whose registry serves the tables and
/// classes given.
class FbSessionTest : public qel::test::PersistenceTest {
protected:
    /// Untyped tables declare their key alone.
    void openSession(const std::vector<std::string>& tables,
                     const CPrstMetaAbstractFactory::ClassNames& classes, bool typed = true) {
        _file = test::copyTestDatabase(_dir.path(), "prst");
        _plugin = std::make_unique<qel::test::TestFacadePlugin>(
            [this] { return std::make_unique<CFbFacade>(&_master); });
        addPlugin(*_plugin);
        meta = std::make_unique<qel::test::TestMetaFactory>(&_master);
        root = meta->createSession();
        root->open(30, false);
        std::vector<CPrstProxyArgs> arguments;
        for (const std::string& table : tables)
            arguments.emplace_back(_master.databasePathCopy(), table,
                                   typed ? fbTypes(table) : fbTypes(std::string()), root.get());
        meta->createAbstractFactory(arguments, classes, 0, root.get());
    }
    template <class F> void noThrow(F&& f) {
        try {
            f();
        } catch (CException& e) {
            FAIL() << e.text() << " " << reported().size();
        }
    }

    std::string _file;
};

class CFbClassPrototypeTest : public FbSessionTest {
protected:
    void SetUp() override {
        openSession({"fb_middle", "fb_base"}, {"FbThing"});
        factory = std::make_unique<CPrstUserClassFactory<FbThing>>(root.get());
        factory->registerPrototype<FbThing>("FbThing");
    }
    void TearDown() override {
        factory.reset();
        qel::test::PersistenceTest::TearDown();
    }
    CPrstID newID() const { return CPrstID("FbThing", 1, CPrstSimpleID("fb_middle", -1)); }
    std::unique_ptr<FbThing> made(int i) {
        std::unique_ptr<FbThing> thing(factory->create("FbThing", newID(), nullptr));
        thing->middleName = "middle" + std::to_string(i);
        thing->baseName = "base" + std::to_string(i);
        thing->commit(0, 0);
        return thing;
    }

    std::unique_ptr<CPrstUserClassFactory<FbThing>> factory;
};

TEST_F(CFbClassPrototypeTest, CreatesLoadsCountsPagesAndRemovesThroughTheFactory) {
    std::vector<int32_t> keys;
    noThrow([&] {
        for (int i = 0; i < 7; ++i)
            keys.push_back(static_cast<int32_t>(made(i)->id().simpleID().record()->primaryKey()));
    });
    ASSERT_EQ(keys.size(), 7u);
    EXPECT_NE(keys[0], keys[1]);
    // Loaded by key, with every level.
    noThrow([&] {
        std::unique_ptr<FbThing> loaded(factory->create(
            "FbThing", CPrstID("FbThing", 1, CPrstSimpleID("fb_middle", keys[3])), nullptr));
        EXPECT_EQ(loaded->middleName.value(), "middle3");
        EXPECT_EQ(loaded->baseName.value(), "base3");
    });
    noThrow([&] {
        EXPECT_EQ(factory->selectCount("FbThing", CPrstSimpleID("fb_middle", -1), "", "", 0,
                                       nullptr, kPrstDBMode),
                  7u);
    });
    // Pages of three objects over both levels, each object built from its own run of level
    // records; selectNext continues the traversing select.
    std::vector<size_t> sizes;
    std::vector<std::string> names;
    noThrow([&] {
        auto page = factory->select("FbThing", CPrstSimpleID("fb_middle", -1), "",
                                    CPrstSelectArgs(), 2, nullptr, 6, 3);
        for (int pages = 0; pages < 10 && !page->empty(); ++pages) {
            sizes.push_back(page->size());
            CPrstUserClassPtrList<FbThing, FbThing> list(root.get(), std::move(page));
            for (auto& p : list)
                names.push_back(p->middleName.value() + "/" + p->baseName.value());
            page = factory->selectNext("FbThing", nullptr, 3);
        }
    });
    EXPECT_EQ(sizes, (std::vector<size_t>{3, 3, 1}));
    ASSERT_EQ(names.size(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(names[i], "middle" + std::to_string(i) + "/base" + std::to_string(i));
    // Removal reaches the database with the next commit.
    noThrow([&] {
        std::unique_ptr<FbThing> doomed(factory->create(
            "FbThing", CPrstID("FbThing", 1, CPrstSimpleID("fb_middle", keys[0])), nullptr));
        doomed->remove();
        doomed->commit(0, 0);
        EXPECT_EQ(factory->selectCount("FbThing", CPrstSimpleID("fb_middle", -1), "", "", 0,
                                       nullptr, kPrstDBMode),
                  6u);
    });
    root->close();
    const std::string counts = test::isqlList(
        _file, "SELECT (SELECT COUNT(*) FROM fb_middle) AS MIDDLES, (SELECT COUNT(*) FROM fb_base) "
               "AS BASES FROM RDB$DATABASE");
    EXPECT_NE(counts.find("MIDDLES                         6"), std::string::npos) << counts;
}

TEST_F(CFbClassPrototypeTest, PlainSelectOfTheMainTableLoadsTheOtherLevel) {
    noThrow([&] {
        for (int i = 0; i < 4; ++i)
            made(i);
    });
    // Depth 0 and 1 read fb_middle alone; each object finds its fb_base record by its key.
    for (const int32_t depth : {0, 1}) {
        SCOPED_TRACE(depth);
        std::vector<std::string> names;
        noThrow([&] {
            auto page = factory->select("FbThing", CPrstSimpleID("fb_middle", -1), "",
                                        CPrstSelectArgs(), depth, nullptr, 6, 50);
            CPrstUserClassPtrList<FbThing, FbThing> list(root.get(), std::move(page));
            for (auto& p : list) {
                names.push_back(p->middleName.value() + "/" + p->baseName.value());
                EXPECT_EQ(p->id()["fb_base"].pk(),
                          static_cast<int32_t>(p->id().recordOf("fb_base")->primaryKey()));
            }
        });
        ASSERT_EQ(names.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(names[i], "middle" + std::to_string(i) + "/base" + std::to_string(i));
    }
}

TEST_F(CFbClassPrototypeTest, NewObjectKeysAreMinusOneUntilStored) {
    noThrow([&] {
        std::unique_ptr<FbThing> thing(factory->create("FbThing", newID(), nullptr));
        EXPECT_EQ(thing->id().simpleID().pk(), -1);
        EXPECT_EQ(thing->id()["fb_base"].pk(), -1);
        EXPECT_TRUE(thing->id().simpleID().record()->isNew());
        thing->middleName = "m";
        thing->baseName = "b";
        thing->commit(0, 0);
        EXPECT_EQ(thing->id().simpleID().pk(),
                  static_cast<int32_t>(thing->id().simpleID().record()->primaryKey()));
        EXPECT_GT(thing->id().simpleID().pk(), 0);
        EXPECT_GT(thing->id()["fb_base"].pk(), 0);
    });
}

/// fb_top over fb_middle over fb_base.
class FbDeep : public PrstTestClass {
public:
    FbDeep(CPrstController* controller, int)
        : PrstTestClass(controller, "FbDeep", true, std::string("fb_top"), true) {
        setCascade(true);
    }

    CPrstAttr<std::string> topName{"TOP_NAME", T::dbTypeString(), "fb_top", this};
    CPrstAttr<std::string> middleName{"MIDDLE_NAME", T::dbTypeString(), "fb_middle", this};
    CPrstAttr<std::string> baseName{"BASE_NAME", T::dbTypeString(), "fb_base", this};
};

class CFbThreeLevelTest : public FbSessionTest {
protected:
    void SetUp() override {
        openSession({"fb_top", "fb_middle", "fb_base"}, {"FbDeep"});
        factory = std::make_unique<CPrstUserClassFactory<FbDeep>>(root.get());
        factory->registerPrototype<FbDeep>("FbDeep");
    }
    void TearDown() override {
        factory.reset();
        qel::test::PersistenceTest::TearDown();
    }
    /// Of the object a pointer of any kind holds.
    template <class P> static std::string namesOf(P& deep) {
        return deep->topName.value() + "/" + deep->middleName.value() + "/" +
               deep->baseName.value();
    }
    static std::string expected(int i) {
        const std::string n = std::to_string(i);
        return "top" + n + "/middle" + n + "/base" + n;
    }

    std::unique_ptr<CPrstUserClassFactory<FbDeep>> factory;
};

TEST_F(CFbThreeLevelTest, LoadsSelectsAndPagesEveryLevel) {
    std::vector<int32_t> keys;
    noThrow([&] {
        for (int i = 0; i < 5; ++i) {
            std::unique_ptr<FbDeep> deep(factory->create(
                "FbDeep", CPrstID("FbDeep", 1, CPrstSimpleID("fb_top", -1)), nullptr));
            EXPECT_EQ(deep->id()["fb_base"].pk(), -1);
            deep->topName = "top" + std::to_string(i);
            deep->middleName = "middle" + std::to_string(i);
            deep->baseName = "base" + std::to_string(i);
            deep->commit(0, 0);
            keys.push_back(deep->id().simpleID().pk());
        }
    });
    ASSERT_EQ(keys.size(), 5u);
    noThrow([&] {
        std::unique_ptr<FbDeep> loaded(factory->create(
            "FbDeep", CPrstID("FbDeep", 1, CPrstSimpleID("fb_top", keys[2])), nullptr));
        EXPECT_EQ(namesOf(loaded), expected(2));
        EXPECT_GT(loaded->id()["fb_base"].pk(), 0);
    });
    // Every depth, each paged by two through selectNext.
    for (const int32_t depth : {0, 1, 2, 3}) {
        SCOPED_TRACE(depth);
        std::vector<std::string> names;
        noThrow([&] {
            auto page = factory->select("FbDeep", CPrstSimpleID("fb_top", -1), "",
                                        CPrstSelectArgs(), depth, nullptr, 6, 2);
            for (int pages = 0; pages < 10 && !page->empty(); ++pages) {
                EXPECT_LE(page->size(), 2u);
                CPrstUserClassPtrList<FbDeep, FbDeep> list(root.get(), std::move(page));
                for (auto& p : list)
                    names.push_back(namesOf(p));
                page = factory->selectNext("FbDeep", nullptr, 2);
            }
        });
        ASSERT_EQ(names.size(), 5u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(names[i], expected(i));
    }
    root->close();
    const std::string bases =
        test::isqlList(_file, "SELECT COUNT(*) AS BASES FROM fb_base WHERE BASE_NAME LIKE 'base%'");
    EXPECT_NE(bases.find("BASES                           5"), std::string::npos) << bases;
}

} // namespace
} // namespace qel::host

#include "class_a/oodb_persistence/CPrstRefAttr.h"

namespace qel::host {
namespace {

/// A record of fb_types.
class FbTypes : public PrstTestClass {
public:
    FbTypes(CPrstController* controller, int)
        : PrstTestClass(controller, "FbTypes", false, std::string("fb_types"), true) {}

    CPrstAttr<std::string> v{"V", T::dbTypeVarying(), "fb_types", this};
};

/// fb_top over fb_middle, referring to an fb_types record through OTHER_REF (owned).
class FbHolder : public PrstTestClass {
public:
    FbHolder(CPrstController* controller, int)
        : PrstTestClass(controller, "FbHolder", true, std::string("fb_top"), true) {}

    CPrstAttr<std::string> topName{"TOP_NAME", T::dbTypeString(), "fb_top", this};
    CPrstAttr<std::string> middleName{"MIDDLE_NAME", T::dbTypeString(), "fb_middle", this};
    CPrstRefAttr<FbHolder, FbTypes> other{"OTHER_REF", "fb_top",
                                          CPrstID("FbTypes", 0, CPrstSimpleID()), this, true};
};

class CFbRefAttrTest : public FbSessionTest {
protected:
    void SetUp() override {
        openSession({"fb_top", "fb_middle", "fb_types"}, {"FbHolder", "FbTypes"}, false);
        holders = std::make_unique<CPrstUserClassFactory<FbHolder>>(root.get());
        holders->registerPrototype<FbHolder>("FbHolder");
        types = std::make_unique<CPrstUserClassFactory<FbTypes>>(root.get());
        types->registerPrototype<FbTypes>("FbTypes");
    }
    void TearDown() override {
        holders.reset();
        types.reset();
        qel::test::PersistenceTest::TearDown();
    }

    std::unique_ptr<CPrstUserClassFactory<FbHolder>> holders;
    std::unique_ptr<CPrstUserClassFactory<FbTypes>> types;
};

TEST_F(CFbRefAttrTest, OwnedReferenceIsCommittedWithItsOwnerAndKeepsTheRealKey) {
    int32_t holderKey = -1;
    int32_t typesKey = -1;
    try {
        std::unique_ptr<FbHolder> holder(holders->create(
            "FbHolder", CPrstID("FbHolder", 1, CPrstSimpleID("fb_top", -1)), nullptr));
        FbTypes* referenced =
            types->create("FbTypes", CPrstID("FbTypes", 0, CPrstSimpleID("fb_types", -1)), nullptr);
        referenced->v = "referenced";
        holder->topName = "holder";
        holder->middleName = "middle";
        holder->other = referenced;
        holder->commit(0, 0);
        typesKey = static_cast<int32_t>(referenced->id().simpleID().record()->primaryKey());
        holderKey = static_cast<int32_t>(holder->id().simpleID().record()->primaryKey());
        EXPECT_GT(typesKey, 0);
        EXPECT_EQ(holder->other.value(), typesKey);
        EXPECT_EQ(holder->id().recordOf("fb_top")->get("OTHER_REF_CL"), "FbTypes[simple]");
    } catch (CException& e) {
        FAIL() << e.text();
    }
    try {
        std::unique_ptr<FbHolder> loaded(holders->create(
            "FbHolder", CPrstID("FbHolder", 1, CPrstSimpleID("fb_top", holderKey)), nullptr));
        EXPECT_EQ(loaded->other.value(), typesKey);
        EXPECT_EQ(loaded->other.pointer().id().name(), "FbTypes");
        EXPECT_EQ(loaded->other.pointer().get(), nullptr);
        EXPECT_EQ(loaded->other->v.value(), "referenced");
    } catch (CException& e) {
        FAIL() << e.text();
    }
    root->close();
    const std::string row = test::isqlList(
        _file, "SELECT OTHER_REF, OTHER_REF_CL FROM fb_top WHERE PK = " + std::to_string(holderKey));
    EXPECT_NE(row.find(std::to_string(typesKey)), std::string::npos) << row;
}

} // namespace
} // namespace qel::host
