// class_a/oodb/tests/CDBExceptionTest.cpp
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qel;

// Checks that database exceptions keep their exact kind, a template number, and their fields while
// they are cloned, built from a plain exception or caught. The tests provoke a real failure or
// fill an exception by hand, then examine the result through its base type with dynamic_cast. Each
// kind is a type of its own, so casts and catch clauses can tell 14 from 15.
TEST(CDBExceptionClone, KeepsTheKindThroughTheBase) {
    try {
        // Code 13 has no tag, so string() throws kind 14 and control never gets to FAIL().
        CDBFieldType(13).string();
        FAIL() << "no exception";
    } catch (CDBBaseException& e) {
        // The caller owns the clone, which is a separate object from the exception being handled.
        std::unique_ptr<CException> copy(e.clone());
        EXPECT_NE(dynamic_cast<CDBException<14>*>(copy.get()), nullptr);
        EXPECT_EQ(dynamic_cast<CDBException<15>*>(copy.get()), nullptr);
        EXPECT_EQ(copy->message().text(), "Cannot serialize field type '13'.");
        EXPECT_FALSE(copy->reported());
    }
}

TEST(CDBExceptionClone, OfTheBaseIsAPlainException) {
    CException source;
    source.setMessage(CMessage("m"));
    const CDBBaseException base(source);
    std::unique_ptr<CException> copy(base.clone());
    EXPECT_EQ(dynamic_cast<CDBBaseException*>(copy.get()), nullptr);
    EXPECT_EQ(copy->message().format(), "m");
}

TEST(CDBExceptionConstruction, FromAnExceptionCopiesEveryField) {
    CException source;
    source.setClassName("qel::CThing const*");
    source.setFile("class_a/oodb/CThing.cpp");
    source.setLine(42);
    source.setMessage(CMessage("Main %1.") << "x");
    source.setErrorCode(0);
    source.setReason(CMessage("Why."));
    source.setModule("oodb");
    source.setMethod("CThing::run");
    source.setSeverity(CException::Info);
    // Only the address of this variable matters: it stands for the throwing object.
    int thrower = 0;
    source.setObject(&thrower);
    const CDBException<7> e(source);
    EXPECT_EQ(e.className(), source.className());
    EXPECT_EQ(e.file(), source.file());
    EXPECT_EQ(e.line(), 42);
    EXPECT_EQ(e.message().format(), "Main %1.");
    EXPECT_EQ(CDBException<7>(source).message().text(), "Main x.");
    EXPECT_EQ(CDBException<7>(source).reason().text(), "Why.");
    EXPECT_EQ(e.module(), "oodb");
    EXPECT_EQ(e.method(), "CThing::run");
    EXPECT_EQ(e.severity(), CException::Info);
    EXPECT_EQ(e.object(), &thrower);
    EXPECT_EQ(e.time(), source.time());
    EXPECT_FALSE(e.reported());
}

TEST(CDBExceptionCatching, OneKindIsNotAnother) {
    bool caughtOther = false;
    try {
        try {
            // The inner handler names kind 15, so a kind 14 exception must pass it by and reach
            // the outer one.
            throw CDBException<14>();
        } catch (CDBException<15>&) {
            FAIL() << "wrong kind caught";
        }
    } catch (CDBException<14>&) {
        caughtOther = true;
    }
    EXPECT_TRUE(caughtOther);
}
