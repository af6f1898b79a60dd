// host/replication/tests/CReplicationApplierLimitTest.cpp
// The host's settings for the most records and bytes an open console transaction holds.
#include "host/console/CReplicationApplier.h"

#include "class_a/extended/tests/TestController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/tests/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qel::host::CReplicationApplier;

std::string kv(int i) {
    const std::string key = "f" + std::to_string(i);
    return "sync_keyvalue\n_event_operation=add\n_event_server=3\nquery=134\nquery.KCLASS=c\n"
           "query.KKEY=" +
           key + "\nquery.SUBCLASS=\nclass=c\nkey=" + key + "\nvalue=v\n";
}

std::string code(const qel::host::CConsoleReply& reply) {
    return reply.records.empty() ? "" : reply.records[0].getOr("code", "");
}

// The records an open transaction keeps before the next one is refused.
size_t keptBeforeRefusal(CReplicationApplier& applier, int offered) {
    EXPECT_EQ(code(applier.execute("begin_transaction")), "ack");
    size_t kept = 0;
    for (int i = 0; i < offered; ++i) {
        if (code(applier.execute(kv(i))) != "ack")
            break;
        ++kept;
    }
    applier.execute("abort_transaction");
    return kept;
}

TEST(CReplicationApplierLimits, TheHostsSettingsSetTheLimitsOfAnOpenTransaction) {
    struct Case {
        const char* records;
        std::string bytes;
        size_t kept;
    };
    const Case cases[] = {
        {"3", "", 3},
        {"1", "", 1},
        {"", std::to_string(kv(0).size() * 2 + 1), 2},
        {"5", std::to_string(kv(0).size() * 4), 4},
        // Unset: the built-in limits, far above what is offered here.
        {"", "", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.records) + "/" + c.bytes);
        qel::test::TestController controller;
        if (*c.records != '\0')
            controller.settings().set(CReplicationApplier::keyMaxRecords(), c.records);
        if (!c.bytes.empty())
            controller.settings().set(CReplicationApplier::keyMaxBytes(), c.bytes);
        CReplicationApplier applier(&controller);
        EXPECT_EQ(keptBeforeRefusal(applier, 40), c.kept);
    }
}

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
