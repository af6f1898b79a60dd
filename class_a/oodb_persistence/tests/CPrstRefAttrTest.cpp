// class_a/oodb_persistence/tests/CPrstRefAttrTest.cpp
#include "class_a/oodb_persistence/CPrstRefAttr.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.h"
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

/// The referenced class: one level in prst_base.
class BaseThing : public PrstTestClass {
public:
    BaseThing(CPrstController* controller, int)
        : PrstTestClass(controller, "BaseThing", false, std::string(baseTable()), true) {}

    CPrstAttr<std::string> baseName{"BASE_NAME", T::dbTypeString(), baseTable(), this};
};

/// A record of prst_top that refers to a BaseThing through BASE_REF.
class Holder : public PrstTestClass {
public:
    Holder(CPrstContext* context, const CPrstID& target, bool owned)
        : PrstTestClass(context, "Holder", false, CPrstSimpleID(topTable(), -1), true),
          ref("BASE_REF", topTable(), target, this, owned) {}

    // The attribute gets this, the table of its own record and the target id. The last argument
    // passes on the caller's owned flag.
    CPrstRefAttr<Holder, BaseThing> ref;
};

class CPrstRefAttrTest : public PersistenceTest {
protected:
    void SetUp() override {
        // Both the column entry and the plugin go in before setUpPersistence(), so a further
        // column for these tests belongs above that call as well.
        _columns["BASE_REF_CL"] = T::dbTypeString();
        addScriptedPlugin();
        setUpPersistence();
    }
    std::unique_ptr<Holder> holder(const CPrstID& target, bool owned = false) {
        auto made = std::make_unique<Holder>(context.get(), target, owned);
        made->_postConstruction(1);
        return made;
    }
};

// Calls the two static helpers through the class name, so the text format is checked without a
// record or a Holder.
TEST_F(CPrstRefAttrTest, ClassColumnRoundTrip) {
    struct Case {
        const char* text;
        const char* name;
        bool multiLevel;
    };
    // Only the exact word complex in brackets, in lower case, gives true. "A[complexx]" and
    // "A[comple]" both give the name "A" and false, so a match on a prefix would fail here. Text
    // without a bracket is taken whole as the name, and the empty text gives an empty name.
    const Case cases[] = {{"A[complex]", "A", true}, {"A[simple]", "A", false},
                          {"A[complexx]", "A", false}, {"A[Complex]", "A", false},
                          {"A[comple]", "A", false}, {"A", "A", false}, {"", "", false}};
    for (const auto& c : cases) {
        std::string name;
        // Starts as true so that the six rows expecting false pass only if the helper writes the
        // flag itself.
        bool multiLevel = true;
        CPrstRefAttr<Holder, BaseThing>::_splitIndexedName(c.text, name, multiLevel);
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(multiLevel, c.multiLevel) << c.text;
    }
    // The outer parentheses keep the macro from splitting its argument at the comma in the
    // template argument list.
    EXPECT_EQ((CPrstRefAttr<Holder, BaseThing>::_indexedName("X", true)), "X[complex]");
}

} // namespace
