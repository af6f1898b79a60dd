// class_a/prst_generic/tests/CPrstUnitOfWorkTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstUnitOfWork.h"

#include "class_a/prst_generic/CPrstBatch.h"
#include "class_a/prst_generic/CPrstCapability.h"
#include "class_a/prst_generic/tests/SecurityRecordsTest.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qel;
using namespace qel::test;

namespace {

class CPrstUnitOfWorkTest : public SecurityRecordsTest {
protected:
    void SetUp() override { setUpWith({"CPrstCapability"}); }
    void store(int32_t role) {
        auto c = fresh<CPrstCapability>(CPrstCapability::capabilityTable());
        c->string("target_class=*\nrights=read\nrole_id=" + std::to_string(role) + "\n");
        c->commit(kPrstArgument, kPrstDBMode);
    }
};

TEST_F(CPrstUnitOfWorkTest, KeepsAllOrNothingOfWhatItsRecordsWrite) {
    {
        CPrstUnitOfWork work(session(), CPrstCapability::capabilityTable());
        store(1);
        store(2);
        work.done();
    }
    try {
        CPrstUnitOfWork outer(session(), CPrstCapability::capabilityTable());
        store(3);
        {
            // An inner unit that finishes commits nothing before the outer one does.
            CPrstUnitOfWork inner(session(), CPrstCapability::capabilityTable());
            store(4);
            inner.done();
        }
        store(5);
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    // Reads inside a unit see its own writes.
    {
        CPrstUnitOfWork work(session(), CPrstCapability::capabilityTable());
        store(6);
        CPrstCapability probe(&_context, true);
        CPrstBatch<CPrstCapability> seen(
            CPrstCapability::selectByRole(probe, CDomainID(6), kPrstDBMode, 50));
        EXPECT_EQ(seen.size(), 1u);
    }
    store(7);
    EXPECT_EQ(tableRows("SELECT ROLE_ID FROM qel_capability ORDER BY ROLE_ID"),
              (std::vector<std::string>{"1", "2", "7"}));
}

} // namespace
