// class_a/standard/tests/CVariantOperatorsTest.cpp
#include "class_a/standard/CVariant.h"

#include "class_a/standard/tests/CVariantTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Wrapped results are Python's arithmetic modulo 2^64; address sums Python's ipaddress module.

namespace {

using qel::CVariant;
using namespace qel::test;

// The order matters because input() uses the enumerator as an index into kOpNames. EQ is 0 and
// picks "==", LOR is 17 and picks "||". A new operator needs its name at the same position in that
// array, or failure messages will show the wrong symbol.
enum Op { EQ, NE, LT, LE, GT, GE, ADD, SUB, MUL, DIV, OR, AND, XOR, INV, NEG, NOT, LAND, LOR };
const char* const kOpNames[] = {"==", "!=", "<", "<=", ">", ">=",  "+", "-",  "*",
                                "/",  "|",  "&", "^",  "~", "-()", "!", "&&", "||"};

// The result as text: "true"/"false" for comparisons, else the result variant.
std::string apply(Op op, CVariant& left, const CVariant& right) {
    // Comparisons yield a plain word with no type or subtype in front, which is how a table row
    // tells "true" from "boolean/0/true", the form the logical operators produce through
    // describe().
    auto truth = [](bool b) { return std::string(b ? "true" : "false"); };
    switch (op) {
    case EQ:
        return truth(left == right);
    case NE:
        return truth(left != right);
    case LT:
        return truth(left < right);
    case LE:
        return truth(left <= right);
    case GT:
        return truth(left > right);
    case GE:
        return truth(left >= right);
    case ADD:
        return describe(left + right);
    case SUB:
        return describe(left - right);
    case MUL:
        return describe(left * right);
    case DIV:
        return describe(left / right);
    case OR:
        return describe(left | right);
    case AND:
        return describe(left & right);
    case XOR:
        return describe(left ^ right);
    // INV, NEG and NOT leave right untouched. checkRejections expects failures of ~ and unary - to
    // report a non-const object, so left has to arrive here as a non-const reference.
    case INV:
        return describe(~left);
    case NEG:
        return describe(-left);
    case NOT:
        return describe(!left);
    case LAND:
        return describe(left && right);
    // LOR has no label of its own and lands here. An Op added without a case would silently run as
    // ||, so give each new one its own case above.
    default:
        return describe(left || right);
    }
}

// Builds the label shown when a row fails, such as "integer/0/5 + string/0/7". The right operand
// is printed for unary operators too, although they ignore it.
std::string input(Op op, const CVariant& left, const CVariant& right) {
    return describe(left) + " " + kOpNames[op] + " " + describe(right);
}

struct Case {
    CVariant left;
    Op op;
    CVariant right;
    std::string expected;
};

// Runs each row independently: a wrong result or a qel::CException is recorded against its row and
// the loop goes on, so one run shows every row that fails this way.
void check(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        // The rows are const while apply() takes a non-const left, so the operator works on a
        // copy. The row keeps the original value for the comparison at the end of the loop.
        CVariant left = c.left;
        const std::string in = input(c.op, c.left, c.right);
        try {
            EXPECT_EQ(apply(c.op, left, c.right), c.expected) << in;
        } catch (qel::CException& e) {
            ADD_FAILURE() << in << ": " << e.text();
        }
        // This sits after the try block so that it also runs when the operator threw. An operator
        // that changed its left operand in place would return the right text and still be caught
        // here.
        EXPECT_EQ(describe(left), describe(c.left)) << in << ": left operand changed";
    }
}

// A default-constructed variant, for which isKnown() is false. It is not interchangeable with
// Unset(): kNone == kNone is true, while comparing two Unset() values throws from
// CIPAddress::raw_addr.
const CVariant kNone;

// The left operand's type decides how the values are compared. Integer 5 equals string "5", but
// string "05" does not equal integer 5, because there the integer becomes the text "5". An unknown
// left may be tested with == against a known value and gives false, whereas < with the same mix
// throws.
TEST(CVariantOperators, Comparisons) {
    check({
        {kNone, EQ, kNone, "true"},
        {kNone, EQ, I(0), "false"},
        {I(0), EQ, kNone, "false"},
        {kNone, NE, I(0), "true"},
        {I(5), EQ, S("5"), "true"},
        {S("5"), EQ, I(5), "true"},
        {S("05"), EQ, I(5), "false"},
        {U(5), EQ, I(5), "true"},
        {I(-1), EQ, U(UINT64_MAX), "true"},
        {B(true), EQ, B(true), "true"},
        {B(true), NE, B(false), "true"},
        {B(true), EQ, S("no"), "true"},
        {B(false), EQ, S("FALSE"), "true"},
        {Tm(5), EQ, I(5), "true"},
        {H("01-02"), EQ, H("01-02"), "true"},
        {H("01-02"), EQ, H("01"), "false"},
        {H("41-42"), EQ, S("AB"), "true"},
        {E("10.0.0.1:80"), EQ, S("10.0.0.1:80"), "true"},
        {E("10.0.0.1:80"), EQ, E("10.0.0.1:81"), "false"},
        {A("10.0.0.1"), EQ, S("10.0.0.1"), "true"},
        {A("10.0.0.1"), EQ, A("::ffff:10.0.0.1"), "true"},
        {A("10.0.0.1"), EQ, I(167772161), "true"},
        {S("ab"), EQ, S("ab"), "true"},
        {S("ab"), EQ, S("ab "), "false"},
        {S("ab"), LT, S("b"), "true"},
        {S("a"), LT, S("ab"), "true"},
        {S("ab"), LT, S("a"), "false"},
        {S("a"), LT, S("a"), "false"},
        {S("\x7f"), LT, S("\x80"), "true"},
        {S("Z"), LT, S("a"), "true"},
        {I(-1), LT, I(0), "true"},
        {I(-1), LT, U(0), "true"},
        {U(0), LT, I(-1), "true"},
        {U(1), LT, U(UINT64_MAX), "true"},
        {Tm(-1), LT, Tm(0), "true"},
        {A("10.0.0.1"), LT, A("10.0.0.2"), "true"},
        {A("10.0.0.2"), LT, A("10.0.0.1"), "false"},
        {A("::1"), LT, A("::2"), "true"},
        {I(5), LE, I(5), "true"},
        {I(6), LE, I(5), "false"},
        {I(4), LE, I(5), "true"},
        {I(5), GT, I(5), "false"},
        {I(6), GT, I(5), "true"},
        {I(4), GT, I(5), "false"},
        {I(5), GE, I(5), "true"},
        {I(5), GE, I(6), "false"},
        {I(7), GE, I(6), "true"},
        {S("b"), GT, S("ab"), "true"},
    });
}

// The right operand takes the left's type before the calculation. Unsigned 7 / -1 therefore
// divides by 18446744073709551615 and gives 0. Integer division truncates towards zero, so -7 / 2
// is -3.
TEST(CVariantOperators, Arithmetic) {
    check({
        {I(5), ADD, S("7"), "integer/0/12"},
        {S("a"), ADD, I(5), "string/0/a5"},
        {S("ab"), ADD, S("c"), "string/0/abc"},
        {I(INT64_MAX), ADD, I(1), "integer/0/-9223372036854775808"},
        {U(UINT64_MAX), ADD, U(2), "uinteger/0/1"},
        {Tm(100), ADD, I(5), "time/0/105"},
        {H("01-02"), ADD, H("03"), "byte sequence/0/01-02-03"},
        {H("01"), ADD, S("A"), "byte sequence/0/01-41"},
        {A("10.0.0.255"), ADD, I(1), "ip address/3/10.0.1.0"},
        {A("255.255.255.255"), ADD, I(1), "ip address/3/0.0.0.0"},
        {A("10.0.0.1"), ADD, S("0.0.0.5"), "ip address/3/10.0.0.6"},
        {A("10.0.0.1"), ADD, A("::ffff:0.0.0.5"), "ip address/3/10.0.0.6"},
        {A("::"), ADD, I(0x10000000000), "ip address/4/::100:0:0"},
        {A("::1"), ADD, U(1), "ip address/4/::2"},
        {U(0), SUB, U(1), "uinteger/0/18446744073709551615"},
        {I(INT64_MIN), SUB, I(1), "integer/0/9223372036854775807"},
        {I(3), SUB, I(5), "integer/0/-2"},
        {Tm(100), SUB, Tm(5), "time/0/95"},
        {A("10.0.1.0"), SUB, I(1), "ip address/3/10.0.0.255"},
        {I(6), MUL, I(-7), "integer/0/-42"},
        {I(INT64_MIN), MUL, I(-1), "integer/0/-9223372036854775808"},
        {U(UINT64_MAX), MUL, U(2), "uinteger/0/18446744073709551614"},
        {Tm(3), MUL, Tm(4), "time/0/12"},
        {I(-7), DIV, I(2), "integer/0/-3"},
        {I(7), DIV, I(-2), "integer/0/-3"},
        {I(INT64_MIN), DIV, I(1), "integer/0/-9223372036854775808"},
        {U(UINT64_MAX), DIV, U(2), "uinteger/0/9223372036854775807"},
        {U(7), DIV, I(-1), "uinteger/0/0"},
        {Tm(-7), DIV, Tm(2), "time/0/-3"},
        {Tm(7), DIV, I(2), "time/0/3"},
        // The result keeps the left operand's subtype.
        {withSubtype(I(5), 2), ADD, I(3), "integer/2/8"},
    });
}

// Unary minus turns an unsigned value into a signed one, so unsigned 5 gives "integer/0/-5", and a
// subtype of 2 survives that change of type. Negating INT64_MIN wraps to itself.
TEST(CVariantOperators, BitwiseAndUnary) {
    check({
        {I(6), OR, I(3), "integer/0/7"},
        {I(6), AND, I(3), "integer/0/2"},
        {I(6), XOR, I(3), "integer/0/5"},
        {U(12), AND, U(10), "uinteger/0/8"},
        {U(12), OR, S("3"), "uinteger/0/15"},
        {U(12), XOR, U(UINT64_MAX), "uinteger/0/18446744073709551603"},
        {A("10.1.2.3"), AND, A("255.255.0.0"), "ip address/3/10.1.0.0"},
        {A("10.1.2.3"), OR, A("0.0.0.255"), "ip address/3/10.1.2.255"},
        {A("10.1.2.3"), XOR, A("10.1.0.0"), "ip address/3/0.0.2.3"},
        {A("10.1.2.3"), AND, I(0xFFFF0000), "ip address/3/10.1.0.0"},
        {A("2001:db8::1"), AND, A("ffff:ffff::"), "ip address/4/2001:db8::"},
        {A("255.255.0.0"), INV, kNone, "ip address/3/0.0.255.255"},
        {A("::"), INV, kNone, "ip address/4/ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
        {I(0), INV, kNone, "integer/0/-1"},
        {U(0), INV, kNone, "uinteger/0/18446744073709551615"},
        {I(5), NEG, kNone, "integer/0/-5"},
        {I(INT64_MIN), NEG, kNone, "integer/0/-9223372036854775808"},
        {U(5), NEG, kNone, "integer/0/-5"},
        {U(0), NEG, kNone, "integer/0/0"},
        {withSubtype(U(5), 2), NEG, kNone, "integer/2/-5"},
    });
}

// Truth here differs from C++: -5 counts as false, so !(-5) is true. The string "no" counts as
// true, while "false" counts as false. The unknown variant and Unset() are false and do not throw.
TEST(CVariantOperators, Logical) {
    check({
        {S("false"), NOT, kNone, "boolean/0/true"},
        {S("no"), NOT, kNone, "boolean/0/false"},
        {I(5), NOT, kNone, "boolean/0/false"},
        {I(-5), NOT, kNone, "boolean/0/true"},
        {kNone, NOT, kNone, "boolean/0/true"},
        {Unset(), NOT, kNone, "boolean/0/true"},
        {I(5), LAND, S("x"), "boolean/0/true"},
        {I(5), LAND, S(""), "boolean/0/false"},
        {I(0), LOR, B(false), "boolean/0/false"},
        {kNone, LOR, I(1), "boolean/0/true"},
        {H(""), LOR, U(0), "boolean/0/false"},
        {Tm(1), LAND, A("10.0.0.1"), "boolean/0/true"},
    });
}

// The left values 0 for && and 1 for || are those at which the built-in operators would skip the
// right side. Code that relies on short-circuiting to guard a conversion does not work with
// variants.
TEST(CVariantOperators, LogicalOperatorsEvaluateBothSides) {
    // The right side converts even when the left decides: an endpoint has no truth value.
    expectFailure([] { I(0) && E("10.0.0.1:80"); },
                  "Cannot convert from type 'ip endpoint' to 'boolean'.", "Invalid conversion.");
    expectFailure([] { I(1) || E("10.0.0.1:80"); },
                  "Cannot convert from type 'ip endpoint' to 'boolean'.", "Invalid conversion.");
    expectFailure([] { !E("10.0.0.1:80"); }, "Cannot convert from type 'ip endpoint' to 'boolean'.",
                  "Invalid conversion.");
}

// ---------------------------------------------------------------------------------------------
// Refused kinds

struct Rejection {
    // Copied before use, as in Case, so that the row can show whether a failed operator altered
    // its operand.
    CVariant left;
    Op op;
    CVariant right;
    // The full text for the user. For a refused operator it comes from cannot(); for a failed
    // conversion it is the converter's own wording.
    std::string message;
    // Besides being compared, this text selects whether checkRejections also examines the reported
    // object, so a new reason raised by an operator itself must be added to the condition there.
    std::string reason;
    // The function that raised the failure, which need not be the operator in the row: a > row
    // expects "CVariant::operator<", and a failed conversion names the converter.
    std::string method;
};

// Each row must fail with the given message and reason. The returned exception is then inspected
// for its origin, and the left operand must be unchanged although the operator threw.
void checkRejections(const std::vector<Rejection>& cases) {
    for (const auto& c : cases) {
        CVariant left = c.left;
        const std::string in = input(c.op, c.left, c.right);
        // The lambda captures by reference, so the operator acts on this local left. The address
        // check below depends on that.
        const auto e = expectFailure([&] { apply(c.op, left, c.right); }, c.message, c.reason);
        EXPECT_EQ(e.method(), c.method) << in;
        EXPECT_EQ(e.module(), "standard") << in;
        EXPECT_EQ(e.severity(), 4) << in;
        EXPECT_EQ(describe(left), describe(c.left)) << in;
        // These four reasons come from the variant operators, which attach the left operand to the
        // exception. Other rows fail inside a conversion or CIPAddress and skip the object check.
        // The test is on the reason: address rows that have "Illegal operation." as their message
        // do not enter.
        if (c.reason == "Illegal operation." ||
            c.reason == "Left variant operand has unknown type." ||
            c.reason == "Division by zero." || c.reason == "Integer overflow.") {
            // Of the operators refused in these tables, ~ and unary - report a non-const pointer
            // and the rest a const one.
            const bool mutating = c.op == INV || c.op == NEG;
            EXPECT_EQ(e.className(), mutating ? "qel::CVariant*" : "qel::CVariant const*") << in;
            // Compares identity, not value. For <=, > and >= it also shows that the derived
            // operator calls operator< on the left operand itself; a > b written as b < a would
            // report the right one.
            EXPECT_EQ(e.object(), &left) << in;
        }
    }
}

// For example, cannot("addition", "+", "boolean") gives "Cannot perform 'addition' (+) on boolean
// values."
std::string cannot(const char* operation, const char* symbol, const char* kind) {
    return std::string("Cannot perform '") + operation + "' (" + symbol + ") on " + kind +
           " values.";
}

// Expected as the reason when the left operand has a known type that the operator refuses, and as
// the message in the address tests, where CIPAddress raises the failure.
const char* const kIllegal = "Illegal operation.";
// Expected when both operands are unknown: they already share a type, so no conversion fails first
// and the operator itself refuses.
const char* const kUnknownLeft = "Left variant operand has unknown type.";

// <=, > and >= are built on operator<, so their refusals carry the less-than wording and its
// method name whichever operator was called.
TEST(CVariantOperatorRejections, LessThanAndItsDerivations) {
    const std::string boolean = cannot("less-than", "<", "boolean");
    checkRejections({
        {B(true), LT, B(true), boolean, kIllegal, "CVariant::operator<"},
        {B(true), LE, B(true), boolean, kIllegal, "CVariant::operator<"},
        {B(true), GT, B(true), boolean, kIllegal, "CVariant::operator<"},
        {B(true), GE, B(true), boolean, kIllegal, "CVariant::operator<"},
        {H("01"), LT, H("02"), cannot("less-than", "<", "byte sequence"), kIllegal,
         "CVariant::operator<"},
        {E("10.0.0.1:80"), LT, E("10.0.0.1:81"), cannot("less-than", "<", "endpoint"), kIllegal,
         "CVariant::operator<"},
        {kNone, LT, kNone, cannot("less-than", "<", "variant"), kUnknownLeft,
         "CVariant::operator<"},
        {kNone, GE, kNone, cannot("less-than", "<", "variant"), kUnknownLeft,
         "CVariant::operator<"},
        // The right operand is converted to the unknown type first, and that fails.
        {kNone, LT, I(1), "Cannot convert from type 'integer' to 'unknown'.", "Invalid conversion.",
         "CVariantConversion::_forbiddenConversion"},
    });
}

// Expands a table of operators and refused kinds into 51 rows. Allowing or refusing a kind for an
// operator means editing the matching list below.
TEST(CVariantOperatorRejections, ArithmeticByKind) {
    std::vector<Rejection> cases;
    struct Refused {
        Op op;
        const char* operation;
        // Binary and unary minus share this symbol and the method name "CVariant::operator-", so
        // the operation name is what tells their messages apart.
        const char* symbol;
        const char* method;
        // Each value is paired with its name in operator messages. That name can differ from the
        // one conversions use: "endpoint" here, "ip endpoint" there.
        std::vector<std::pair<CVariant, const char*>> kinds;
    };
    const std::pair<CVariant, const char*> boolean = {B(true), "boolean"};
    const std::pair<CVariant, const char*> time = {Tm(1), "time"};
    const std::pair<CVariant, const char*> text = {S("1"), "string"};
    const std::pair<CVariant, const char*> bytes = {H("01"), "byte sequence"};
    const std::pair<CVariant, const char*> endpoint = {E("10.0.0.1:80"), "endpoint"};
    const std::pair<CVariant, const char*> addr = {A("10.0.0.1"), "ip address"};
    const std::pair<CVariant, const char*> none = {kNone, "variant"};
    // Kinds left out of a list are not checked by this test. Time is absent from the * and / rows
    // because those work on it, as 3 * 4 giving 12 does in the arithmetic test, yet it is refused
    // for the bitwise operators and negation. Addresses can be added and subtracted but not
    // multiplied, divided or negated.
    const Refused kRefused[] = {
        {ADD, "addition", "+", "CVariant::operator+", {boolean, endpoint, none}},
        {SUB, "subtraction", "-", "CVariant::operator-", {boolean, text, bytes, endpoint, none}},
        {MUL,
         "multiplication",
         "*",
         "CVariant::operator*",
         {addr, boolean, text, bytes, endpoint, none}},
        {DIV, "division", "/", "CVariant::operator/", {addr, boolean, text, bytes, endpoint, none}},
        {OR,
         "bitwise-or",
         "|",
         "CVariant::operator|",
         {boolean, time, text, bytes, endpoint, none}},
        {AND,
         "bitwise-and",
         "&",
         "CVariant::operator&",
         {boolean, time, text, bytes, endpoint, none}},
        {XOR,
         "bitwise-xor",
         "^",
         "CVariant::operator^",
         {boolean, time, text, bytes, endpoint, none}},
        {INV,
         "bitwise-inverse",
         "~",
         "CVariant::operator~",
         {boolean, time, text, bytes, endpoint, none}},
        {NEG,
         "unary-negation",
         "-",
         "CVariant::operator-",
         {addr, boolean, time, text, bytes, endpoint, none}},
    };
    for (const auto& r : kRefused)
        for (const auto& [value, kind] : r.kinds)
            // The same kind on the right: alignment succeeds and the operator decides.
            cases.push_back({value, r.op, value, cannot(r.operation, r.symbol, kind),
                             value.isKnown() ? kIllegal : kUnknownLeft, r.method});
    checkRejections(cases);
}

// The zero check applies to the converted right operand, so string "0" and boolean false fail just
// as 0 does, and 0 / 0 is refused as well. INT64_MIN / -1 would be 2^63, one more than a signed
// 64-bit value can hold, so it throws where the other operators wrap.
TEST(CVariantOperatorRejections, DivisionByZeroAndOverflow) {
    const std::string integer = cannot("division", "/", "integer");
    const std::string time = cannot("division", "/", "time");
    checkRejections({
        {I(1), DIV, I(0), integer, "Division by zero.", "CVariant::operator/"},
        {I(1), DIV, S("0"), integer, "Division by zero.", "CVariant::operator/"},
        {I(0), DIV, I(0), integer, "Division by zero.", "CVariant::operator/"},
        {U(1), DIV, U(0), cannot("division", "/", "unsigned integer"), "Division by zero.",
         "CVariant::operator/"},
        {U(1), DIV, B(false), cannot("division", "/", "unsigned integer"), "Division by zero.",
         "CVariant::operator/"},
        {Tm(1), DIV, Tm(0), time, "Division by zero.", "CVariant::operator/"},
        {I(INT64_MIN), DIV, I(-1), integer, "Integer overflow.", "CVariant::operator/"},
        {Tm(INT64_MIN), DIV, I(-1), time, "Integer overflow.", "CVariant::operator/"},
    });
}

// The right operand is brought to the left's type first, so these failures name the conversion
// step. Subtype 0 on a left address gives no family for turning the integer 1 into an address.
// With an IPv4 left, ::1 fails because only v6-mapped-v4 addresses can be mapped to it.
TEST(CVariantOperatorRejections, AlignmentFailsBeforeTheOperatorDecides) {
    checkRejections({
        // An endpoint refuses * anyway, but the integer's conversion fails first.
        {E("10.0.0.1:80"), MUL, I(1), "Cannot convert from type 'integer' to 'ip endpoint'.",
         "Invalid conversion.", "CVariantConversion::_forbiddenConversion"},
        {I(5), ADD, E("10.0.0.1:80"), "Cannot convert from type 'ip endpoint' to 'integer'.",
         "Invalid conversion.", "CVariantConversion::_forbiddenConversion"},
        {I(5), EQ, S("five"), "Cannot convert variant value 'five' to type 'integer'.",
         "Value is not an integer.", "CVariant::_stringToInteger"},
        {withSubtype(A("10.0.0.1"), 0), ADD, I(1),
         "Cannot determine ip address type from variant subtype.",
         "Variant subtype does not map to an ip address type.", "CVariantSubType::addressType"},
        {A("10.0.0.1"), ADD, A("::1"), "Cannot map address ::1 to ipv4.",
         "Address is not a v6-mapped-v4 address.", "CIPAddress::mapTo"},
    });
}

// When both sides are addresses and no mapping takes place, CIPAddress does the work and its
// exception arrives unaltered: + fails in its operator+= and - in its operator-=.
TEST(CVariantOperatorRejections, AddressOperationsPassTheirFailuresThrough) {
    checkRejections({
        {Unset(), EQ, Unset(), kIllegal, "Unknown address types cannot provide raw address values.",
         "CIPAddress::raw_addr"},
        // A left address of subtype 0 takes the right one as it is: families differ.
        {withSubtype(A("10.0.0.1"), 0), ADD, A("::1"), kIllegal,
         "Type mismatch between ip addresses.", "CIPAddress::operator+="},
        {withSubtype(A("10.0.0.1"), 0), SUB, A("::1"), kIllegal,
         "Type mismatch between ip addresses.", "CIPAddress::operator-="},
    });
}

// Both operands are const here, and the string "7" must still be a string after being used as the
// number 7 in the sum.
TEST(CVariantOperators, RightOperandIsACopy) {
    const CVariant left = I(5);
    const CVariant right = S("7");
    const CVariant sum = left + right;
    EXPECT_EQ(describe(sum), "integer/0/12");
    EXPECT_EQ(describe(left), "integer/0/5");
    EXPECT_EQ(describe(right), "string/0/7");
    // Comparison converts the right operand as well (5 < 7), so its type is checked once more
    // afterwards.
    EXPECT_TRUE(left < right);
    EXPECT_EQ(describe(right), "string/0/7");
}

} // namespace
