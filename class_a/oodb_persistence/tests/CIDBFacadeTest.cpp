// class_a/oodb_persistence/tests/CIDBFacadeTest.cpp
#include "class_a/oodb_persistence/CIDBFacade.h"
#include "class_a/oodb_persistence/CIDBFacadeFactory.h"

#include "class_a/extended/tests/support/StubPlugin.h"
#include "class_a/oodb_persistence/tests/RecordingFacade.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qel;
using qel::test::RecordingFacade;

namespace {

// A database plug-in factory whose facades count their deaths.
class FacadePlugin : public qel::test::StubPlugin<CIDBFacadeFactory> {
public:
    std::string interfaces() override { return "CIFbDatabase, CIDBFacadeFactory,CPlugin"; }
    std::unique_ptr<CIDBFacade> facade() override {
        return std::make_unique<RecordingFacade>(&deaths);
    }

    int deaths = 0;
};

TEST(CIDBFacade, TheLastHolderDeletesTheFacadeThroughTheInterface) {
    FacadePlugin plugin;
    CPlugin* loaded = &plugin;
    ASSERT_TRUE(loaded->implements(CIDBFacadeFactory::interfaceName()));
    auto* factory = dynamic_cast<CIDBFacadeFactory*>(loaded);
    ASSERT_NE(factory, nullptr);
    {
        CDBFacadePtr second;
        {
            CDBFacadePtr first(factory->facade().release());
            second = first;
        }
        EXPECT_EQ(plugin.deaths, 0);
        EXPECT_TRUE(second->initDatabase("leases", "/var/db", 30, true));
        EXPECT_EQ(static_cast<RecordingFacade*>(second.get())->calls,
                  (std::vector<std::string>{"initDatabase leases /var/db 30 1"}));
    }
    EXPECT_EQ(plugin.deaths, 1);
}

TEST(CIDBFacade, AnEmptyFacadePointerRefusesEveryCall) {
    CDBFacadePtr none;
    CException e = test::expectFailure([&] { none->closeDatabase(); },
                                       "Cannot dereference pointer.", "Pointee is null.");
    EXPECT_EQ(e.module(), "oodb_persistence");
}

} // namespace
