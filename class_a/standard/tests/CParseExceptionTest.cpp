// class_a/standard/tests/CParseExceptionTest.cpp
#include "class_a/standard/CParseException.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace {

using qel::CException;
using qel::CMessage;
using qel::CParseException;

[[noreturn]] void throwParse() {
    QEL_THROW_STATIC(CParseException, "Reader::field", CMessage("Cannot parse field '%1'.") << "x",
                     CMessage("Unexpected end of text."));
}

} // namespace

TEST(CParseExceptionFamily, IsCaughtAsCExceptionWithEveryField) {
    const auto e = qel::test::expectFailure<CException>(throwParse, "Cannot parse field 'x'.",
                                                        "Unexpected end of text.");
    EXPECT_EQ(e.method(), "Reader::field");
    EXPECT_EQ(e.className(), "static");
    EXPECT_EQ(e.module(), "standard");
    EXPECT_EQ(e.severity(), 4);
}

TEST(CParseExceptionFamily, CatchableAsItsOwnFamily) {
    qel::test::expectFailure<CParseException>(throwParse, "Cannot parse field 'x'.",
                                              "Unexpected end of text.");
}

TEST(CParseExceptionFamily, CloneIsAPlainExceptionWithTheSameFields) {
    try {
        throwParse();
    } catch (CParseException& e) {
        std::unique_ptr<CException> copy(e.clone());
        EXPECT_EQ(typeid(*copy), typeid(CException));
        EXPECT_EQ(copy->message().text(), "Cannot parse field 'x'.");
        EXPECT_EQ(copy->reason().text(), "Unexpected end of text.");
        EXPECT_EQ(copy->method(), e.method());
        EXPECT_EQ(copy->line(), e.line());
        EXPECT_EQ(copy->file(), e.file());
        EXPECT_EQ(copy->time(), e.time());
    }
}

TEST(CParseExceptionFamily, TakesEveryFieldOfAPlainException) {
    CException plain;
    plain.setMethod("Reader::value");
    plain.setMessage(CMessage("Bad value."));
    plain.setReason(CMessage("Not a number."));
    plain.setSeverity(2);
    plain.setLine(17);
    const CParseException parse(plain);
    const CParseException copy(parse);
    EXPECT_EQ(copy.method(), "Reader::value");
    EXPECT_EQ(copy.message().format(), "Bad value.");
    EXPECT_EQ(copy.severity(), 2);
    EXPECT_EQ(copy.line(), 17);
}
