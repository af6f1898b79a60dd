// host/db/tests/CFbClassPrototypeTest.cpp
// The persistence templates end to end on Firebird: a record class of two levels registered
// on a session is created, loaded, counted, selected page by page and removed through its
// factory.
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/oodb_persistence/CPrstProxyArgs.h"
#include "class_a/oodb_persistence/CPrstSelectArgs.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.h"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/oodb_persistence/CPrstUserClassPtrList.h"
#include "class_a/oodb_persistence/tests/PersistenceTestSupport.h"
#include "host/db/CFbFacade.h"
#include "host/db/tests/FbTestSupport.h"

#include "class_a/oodb_persistence/tests/PrstTestClass.h"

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
    if (table == "fb_middle") {
        types["MIDDLE_NAME"] = T::dbTypeString();
        types["BASE_REF"] = T::dbTypeLong();
    } else {
        types["BASE_NAME"] = T::dbTypeString();
    }
    return types;
}

class CFbClassPrototypeTest : public qel::test::PersistenceTest {
protected:
    void SetUp() override {
        _file = test::copyTestDatabase(_dir.path(), "prst");
        _plugin = std::make_unique<qel::test::TestFacadePlugin>(
            [this] { return std::make_unique<CFbFacade>(&_master); });
        addPlugin(*_plugin);
        meta = std::make_unique<qel::test::TestMetaFactory>(&_master);
        root = meta->createSession();
        root->open(30, false);
        std::vector<CPrstProxyArgs> arguments;
        for (const char* table : {"fb_middle", "fb_base"})
            arguments.emplace_back(_master.databasePathCopy(), table, fbTypes(table), root.get());
        meta->createAbstractFactory(arguments, {"FbThing"}, 0, root.get());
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
    template <class F> void noThrow(F&& f) {
        try {
            f();
        } catch (CException& e) {
            FAIL() << e.text() << " " << reported().size();
        }
    }

    std::string _file;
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
                                       nullptr, 6),
                  7u);
    });
    // Pages of three objects over both levels, each object built from its own run of level
    // records; the next page starts after the last key of the page before.
    std::vector<std::string> names;
    noThrow([&] {
        int32_t last = -1;
        for (int pages = 0; pages < 10; ++pages) {
            auto page = factory->select("FbThing", CPrstSimpleID("fb_middle", -1),
                                        "T.PK > " + std::to_string(last), CPrstSelectArgs(), 2,
                                        nullptr, 6, 3);
            if (page->empty())
                break;
            EXPECT_LE(page->size(), 3u);
            CPrstUserClassPtrList<FbThing, FbThing> list(root.get(), std::move(page));
            for (auto& p : list) {
                names.push_back(p->middleName.value() + "/" + p->baseName.value());
                last = static_cast<int32_t>(p->id().simpleID().record()->primaryKey());
            }
        }
    });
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
                                       nullptr, 6),
                  6u);
    });
    root->close();
    const std::string counts = test::isqlList(
        _file, "SELECT (SELECT COUNT(*) FROM fb_middle) AS MIDDLES, (SELECT COUNT(*) FROM fb_base) "
               "AS BASES FROM RDB$DATABASE");
    EXPECT_NE(counts.find("MIDDLES                         6"), std::string::npos) << counts;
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

class CFbRefAttrTest : public qel::test::PersistenceTest {
protected:
    void SetUp() override {
        _file = test::copyTestDatabase(_dir.path(), "prst");
        _plugin = std::make_unique<qel::test::TestFacadePlugin>(
            [this] { return std::make_unique<CFbFacade>(&_master); });
        addPlugin(*_plugin);
        meta = std::make_unique<qel::test::TestMetaFactory>(&_master);
        root = meta->createSession();
        root->open(30, false);
        std::vector<CPrstProxyArgs> arguments;
        for (const char* table : {"fb_top", "fb_middle", "fb_types"}) {
            CDBTypeStringMap types;
            types["PK"] = T::dbTypeLong();
            arguments.emplace_back(_master.databasePathCopy(), table, types, root.get());
        }
        meta->createAbstractFactory(arguments, {"FbHolder", "FbTypes"}, 0, root.get());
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

    std::string _file;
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
