// host/replication/tests/CReplicationApplierLimitTest.cpp
// The host's settings for the most records and bytes an open console transaction holds: what
// they refuse (what they let through is applied, on a database, in CReplicationApplierTest).
#include "host/console/CReplicationApplier.h"

#include "class_a/extended/tests/support/TestController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qel::host::CReplicationApplier;

TEST(CReplicationApplierLimits, ALimitThatIsNotANumberFromOneUpIsRefused) {
    for (const char* key :
         {CReplicationApplier::keyMaxRecords(), CReplicationApplier::keyMaxBytes()})
        for (const char* value : {"0", "-1", "junk", "4294967296", "0x10"}) {
            SCOPED_TRACE(std::string(key) + "=" + value);
            qel::test::TestController controller;
            controller.settings().set(key, value);
            qel::test::expectFailure<qel::CException>(
                [&] { CReplicationApplier applier(&controller); },
                "Cannot read setting '" + std::string(key) + "'.",
                "Value '" + std::string(value) + "' is not a number from 1 to 4294967295.");
        }
}

} // namespace
