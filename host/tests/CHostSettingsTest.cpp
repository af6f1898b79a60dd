// host/tests/CHostSettingsTest.cpp
#include "host/CHostSettings.h"

#include "class_a/extended/tests/support/DatabaseSettingCases.h"
#include "class_a/extended/tests/support/SettingNumberCases.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "host/CHostController.h"
#include "host/console/CReplicationApplier.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using qel::host::CHostController;
using qel::host::CHostSettings;
using qel::host::CReplicationApplier;
using qel::test::expectFailure;

namespace {

struct PortCase {
    const char* text; // null: the key is not set
    int port;         // -1: refused
};
const PortCase kPorts[] = {
    {nullptr, 4464},  {"", 4464},    {"0", 0},      {"1", 1},
    {"65535", 65535}, {"65536", -1}, {"70000", -1}, {"4294967297", -1},
    {"-1", -1},       {"80x", -1},   {"0x50", -1},  {"99999999999999999999", -1},
    {" 80", -1},      {"+80", -1},   {"80 ", -1},
};

TEST(CHostSettingsPort, RefusesWhatIsNoPortInsteadOfWrappingIt) {
    for (const auto& c : kPorts) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(not set)");
        CHostController controller("");
        if (c.text != nullptr)
            controller.settings().set("rconsole.port", c.text);
        if (c.port >= 0) {
            EXPECT_EQ(CHostSettings::port(controller, "rconsole.port", 4464), c.port);
        } else {
            const qel::CException e = expectFailure(
                [&] { CHostSettings::port(controller, "rconsole.port", 4464); },
                "Cannot read setting 'rconsole.port'.",
                std::string("Value '") + c.text + "' is not a number from 0 to 65535.");
            EXPECT_EQ(e.module(), "host");
        }
    }
}

TEST(CHostSettingsNumber, KeepsToItsBounds) {
    CHostController controller("");
    controller.settings().set("n", "3");
    EXPECT_EQ(CHostSettings::number(controller, "n", 9, 3, 5), 3u);
    controller.settings().set("n", "5");
    EXPECT_EQ(CHostSettings::number(controller, "n", 9, 3, 5), 5u);
    for (const char* text : {"2", "6"})
        expectFailure(
            [&] {
                controller.settings().set("n", text);
                CHostSettings::number(controller, "n", 9, 3, 5);
            },
            "Cannot read setting 'n'.",
            std::string("Value '") + text + "' is not a number from 3 to 5.");
    // The default is the caller's and is not checked.
    EXPECT_EQ(CHostSettings::number(controller, "absent", 9, 3, 5), 9u);
}

TEST(CHostSettingsNumber, ReadsTheFullUnsignedRangeStrictly) {
    for (const auto& c : qel::test::kSettingNumberCases) {
        SCOPED_TRACE(c.name());
        CHostController controller("");
        if (c.text != nullptr)
            controller.settings().set("n", c.text);
        if (c.value == qel::test::kSettingRefused)
            expectFailure([&] { CHostSettings::number(controller, "n", 9, 1, UINT32_MAX); },
                          "Cannot read setting 'n'.", c.reason());
        else
            EXPECT_EQ(CHostSettings::number(controller, "n", 9, 1, UINT32_MAX),
                      c.value == qel::test::kSettingDefault ? 9 : c.value);
    }
}

// The console's caps on a replicated transaction: a bad value stops the applier's set-up
// with the key and the text, for either cap.
TEST(CHostSettingsNumber, TheReplicationCapsRefuseWhatTheyCannotRead) {
    for (const char* key : {CReplicationApplier::keyMaxRecords(), CReplicationApplier::keyMaxBytes()})
        for (const auto& c : qel::test::kSettingNumberCases) {
            SCOPED_TRACE(std::string(key) + " = " + c.name());
            CHostController controller("");
            if (c.text != nullptr)
                controller.settings().set(key, c.text);
            if (c.value == qel::test::kSettingRefused)
                expectFailure([&] { CReplicationApplier applier(&controller); },
                              std::string("Cannot read setting '") + key + "'.", c.reason());
            else
                EXPECT_NO_THROW(CReplicationApplier applier(&controller));
        }
}

TEST(CHostSettingsCheck, HoldsTheDatabaseSettingsToTheDatabasePluginsBounds) {
    for (const auto& c : qel::test::kDatabaseSettingCases) {
        SCOPED_TRACE(std::string(c.key) + " = '" + c.text + "'");
        CHostController controller("");
        controller.settings().set(c.key, c.text);
        if (c.reason == nullptr) {
            EXPECT_NO_THROW(CHostSettings::check(controller));
        } else {
            const qel::CException e = expectFailure([&] { CHostSettings::check(controller); },
                                                    std::string("Cannot read setting '") + c.key +
                                                        "'.",
                                                    c.reason);
            EXPECT_EQ(e.module(), "host");
        }
    }
}

} // namespace
