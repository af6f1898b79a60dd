// class_a/exp_eval/tests/CExpEvalConversionsTest.cpp
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/tests/EvalSupport.h"

#include <gtest/gtest.h>

using qel::CExpEval;
using namespace qel::test;

namespace {

const ValueCase kConversions[] = {
    {"$INT('-5')", "integer:-5"},
    {"$INT('0x1F')", "integer:31"},
    {"$INTEGER(7)", "integer:7"},
    {"$INT(true)", "integer:1"},
    {"$INT()", "error: Failed to execute function $INT(). (Not enough arguments.)"},
    {"$INTEGER()", "error: Failed to execute function $INT(). (Not enough arguments.)"},
    {"$INT(1, 2)", "error: Failed to execute function $INT(). (Too many arguments.)"},
    // The conversion comes before the count.
    {"$INT('x', 1)",
     "error: Cannot convert variant value 'x' to type 'integer'. (Value is not an integer.)"},
    {"$BOOL('true')", "boolean:true"},
    {"$BOOL(0)", "boolean:false"},
    {"$BOOL('no')", "boolean:true"},
    {"$BOOL()", "error: Failed to execute function $BOOL(). (Not enough arguments.)"},
    {"$BOOL(1, 2)", "error: Failed to execute function $BOOL(). (Too many arguments.)"},
    {"$BYTES('01-02-03')", "byte sequence:01-02-03"},
    {"$MAC('01-02-03')", "byte sequence:01-02-03"},
    {"$BYTES(258)", "byte sequence:00-00-00-00-00-00-01-02"},
    {"$BYTES('10.0.0.1')", "byte sequence:0A-00-00-01"},
    {"$MAC()", "error: Failed to execute function $BYTES(). (Not enough arguments.)"},
    {"$IP('10.0.0.1')", "ip address:10.0.0.1"},
    {"$IP('10.0.0.1', 6)", "ip address:::ffff:10.0.0.1"},
    {"$IP('10.0.0.1', 4)", "ip address:10.0.0.1"},
    {"$IP(167772161, 4)", "ip address:10.0.0.1"},
    {"$IP('10.0.0.1', 255)", "ip address:10.0.0.1"},
    {"$IP('10.0.0.1', 5)", "error: Cannot determine variant subtype from ip address type. "
                           "(Unknown ip address type.)"},
    {"$IP('10.0.0.1', 4, 1)", "error: Failed to execute function $IP(). (Too many arguments.)"},
    {"$IP()", "error: Failed to execute function $IP(). (Not enough arguments.)"},
    {"$IP.MAP('10.0.0.1')", "ip address:::ffff:10.0.0.1"},
    {"$IP.MAP('::1')", "ip address:::1"},
    {"$IP.MAP('10.0.0.1', '10.0.0.2')", "ip address:::ffff:10.0.0.2"},
    {"$IP.UNMAP('::ffff:10.0.0.1')", "ip address:10.0.0.1"},
    {"$IP.UNMAP('10.0.0.1')", "ip address:10.0.0.1"},
    {"$IP.MAP()", "error: Failed to execute function $IP.MAP(). (Not enough arguments.)"},
    {"$IP.UNMAP()", "error: Failed to execute function $IP.UNMAP(). (Not enough arguments.)"},
    {"$STR(12)", "string:12"},
    {"$STRING(12)", "string:12"},
    {"$STR('0A-00-00-01', ':')", "string:0A:00:00:01"},
    {"$STR(true)", "string:true"},
    {"$STR()", "error: Failed to execute function $STR(). (Not enough arguments.)"},
    {"$STRING()", "error: Failed to execute function $STR(). (Not enough arguments.)"},
    {"$STR(1, ':', 3)", "error: Failed to execute function $STR(). (Too many arguments.)"},
    {"$TEXT('41-42-00-43')", "string:AB"},
    {"$TEXT('41-42-43')", "string:ABC"},
    {"$TEXT('20-41-27')", "string:A"},
    {"$TEXT(12)", "string:12"},
    {"$TEXT()", "error: Failed to execute function $TEXT(). (Not enough arguments.)"},
    {"$TEXT(1, 2)", "error: Failed to execute function $TEXT(). (Too many arguments.)"},
    {"$UNKNOWN()", "unknown:"},
    {"$UNKNOWN(1, 2)", "unknown:"},
};

} // namespace

class CExpEvalConversionsTest : public ::testing::Test {
protected:
    CExpEval _evaluator{nullptr};
};

TEST_F(CExpEvalConversionsTest, GiveValuesAnotherType) {
    for (const auto& c : kConversions)
        EXPECT_EQ(evaluate(_evaluator, c.text), c.value) << c.text;
}

TEST_F(CExpEvalConversionsTest, SetSubtypesByFamily) {
    struct Case {
        const char* text;
        int subtype;
    };
    const Case cases[] = {
        {"$IP('10.0.0.1', 6)", 4}, {"$IP('10.0.0.1', 4)", 3}, {"$IP.MAP('10.0.0.1')", 4},
        {"$IP.UNMAP('::ffff:1.2.3.4')", 3}, {"$STR(5)", 0}, {"$INT(5)", 0},
    };
    for (const auto& c : cases) {
        qel::CVariant value;
        _evaluator.execute(value, _evaluator.compile(c.text));
        EXPECT_EQ(value.subtype().value(), c.subtype) << c.text;
    }
}

TEST_F(CExpEvalConversionsTest, MappingEachArgumentKeepsEveryValue) {
    const auto results = call(CExpEval::_map_address, _evaluator,
                              {text("10.0.0.1"), text("10.0.0.2")});
    EXPECT_EQ(results.toString(), "::ffff:10.0.0.1,::ffff:10.0.0.2");
    EXPECT_NE(evaluate(_evaluator, "$IP.UNMAP('::2')").rfind("error: ", 0), std::string::npos);
}
