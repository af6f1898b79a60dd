// class_a/extended/tests/CMetricEnumsTest.cpp
#include "class_a/extended/CMetricEnums.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using qel::CException;
using qel::CMetricEnums;
using qel::test::expectFailure;

namespace {

TEST(CMetricEnumsLookup, AnswersTheBuiltInNamesAndUnknownForTheRest) {
    const CMetricEnums metrics;
    const struct {
        int32_t number;
        const char* name;
        bool named;
    } cases[] = {
        {0, "[%s].[%s].[%s].fail", true},  {1, "[%s].[%s].[%s].execute", true},
        {2, "[%s].[%s].[%s].parse", true}, {3, "unknown_metric", false},
        {-1, "unknown_metric", false},     {INT32_MIN, "unknown_metric", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(metrics.nameOf(c.number), c.name) << c.number;
        EXPECT_EQ(metrics.isNamed(c.number), c.named) << c.number;
    }
    EXPECT_EQ(metrics.names().size(), 3u);
}

TEST(CMetricEnumsLookup, NumberOfMatchesExactlyAndPrefersTheSmallestNumber) {
    CMetricEnums metrics;
    EXPECT_EQ(metrics.numberOf("[%s].[%s].[%s].parse"), 2);
    EXPECT_EQ(metrics.numberOf("[%S].[%S].[%S].PARSE"), -1);
    EXPECT_EQ(metrics.numberOf("[%s].[%s].[%s].pars"), -1);
    EXPECT_EQ(metrics.numberOf(""), -1);
    metrics.name(40, "twice");
    metrics.name(-7, "twice");
    EXPECT_EQ(metrics.numberOf("twice"), -7);
    metrics.name(5, "");
    EXPECT_EQ(metrics.numberOf(""), 5);
}

TEST(CMetricEnumsRegister, RefusesATakenNumberAndKeepsTheOldName) {
    CMetricEnums metrics;
    const auto e = expectFailure([&] { metrics.name(1, "other"); },
                                 "Failed to register metric 1 with name 'other'.",
                                 "Metric is already defined.");
    EXPECT_EQ(e.module(), "extended");
    EXPECT_EQ(e.method(), "CMetricEnums::name");
    EXPECT_EQ(e.file(), "class_a/extended/CMetricEnums.cpp");
    EXPECT_EQ(e.severity(), CException::Error);
    EXPECT_EQ(e.errorCode(), 0);
    EXPECT_EQ(e.object(), &metrics);
    EXPECT_EQ(metrics.nameOf(1), "[%s].[%s].[%s].execute");
}

} // namespace
