// class_a/oodb_persistence/tests/CPrstExceptionTest.cpp
#include "class_a/oodb_persistence/CPrstException.h"

#include "class_a/oodb/CDBBaseException.h"

#include "class_a/standard/tests/support/ExceptionSink.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace qel;

namespace {

// Thrown the way every site of the module throws.
struct Thrower {
    // The kind goes into both the exception type and the message, so kind 3 reads "Kind 3.".
    // checkKind() expects the class name of a pointer to a const Thrower, so the function has to
    // stay a const member of this struct.
    template <int N>
    [[noreturn]] void fail() const {
        QEL_THROW(CPrstException<N>, "Thrower::fail", CMessage("Kind %1.") << N,
                  CMessage("Because."));
    }
};

// Thrown as kind N, the exception is caught by the base and by its own kind only; its clone
// keeps the kind and the texts.
template <int N, int Other>
void checkKind() {
    SCOPED_TRACE("kind " + std::to_string(N));
    const Thrower thrower;
    // Caught through the base type and kept as a CException, which is enough for the texts and the
    // origin but no longer carries the kind; the kind is checked separately below.
    CException e = test::expectFailure<CPrstBaseException>([&] { thrower.fail<N>(); },
                                                           "Kind " + std::to_string(N) + ".",
                                                           "Because.");
    EXPECT_EQ(e.module(), "oodb_persistence");
    EXPECT_EQ(e.method(), "Thrower::fail");
    EXPECT_EQ(e.severity(), CException::Error);
    EXPECT_EQ(e.className(), "(anonymous namespace)::Thrower const*");
    bool own = false;
    // The handler for the other kind is the inner one and gets the first chance. Only if it does
    // not match does the exception travel on to the outer handler for its own kind.
    try {
        try {
            thrower.fail<N>();
        } catch (CPrstException<Other>&) {
            ADD_FAILURE() << "caught as kind " << Other;
        }
    } catch (CPrstException<N>& caught) {
        own = true;
        // clone() hands over a new object that the caller must delete, hence the unique_ptr.
        std::unique_ptr<CException> copy(caught.clone());
        EXPECT_NE(dynamic_cast<CPrstException<N>*>(copy.get()), nullptr);
        EXPECT_EQ(dynamic_cast<CPrstException<Other>*>(copy.get()), nullptr);
        // text() joins message and reason, with the reason in brackets.
        EXPECT_EQ(copy->text(), "Kind " + std::to_string(N) + ". (Because.)");
    }
    // Without this flag the test would also pass if nothing had been thrown.
    EXPECT_TRUE(own);
}

TEST(CPrstException, EveryKindIsCaughtByTheBaseAndByItselfOnly) {
    // The pairs form a ring: each kind is thrown once and serves once as the kind that must not
    // match, with 18 leading back to 1.
    checkKind<1, 2>();
    checkKind<2, 3>();
    checkKind<3, 5>();
    checkKind<5, 10>();
    checkKind<10, 11>();
    checkKind<11, 14>();
    checkKind<14, 15>();
    checkKind<15, 16>();
    checkKind<16, 18>();
    checkKind<18, 1>();
}

TEST(CPrstException, IsNoDatabaseException) {
    bool caught = false;
    try {
        try {
            // Kind 14 also exists as CDBException<14>, so an equal number must not make the two
            // families interchangeable in a handler.
            throw CPrstException<14>();
        } catch (CDBBaseException&) {
            ADD_FAILURE() << "caught as a database exception";
        }
    } catch (CPrstBaseException&) {
        caught = true;
    }
    EXPECT_TRUE(caught);
}

TEST(CPrstException, CloneOfTheBaseIsAPlainException) {
    CException source;
    source.setMessage(CMessage("m"));
    const CPrstBaseException base(source);
    std::unique_ptr<CException> copy(base.clone());
    // The base's clone() yields a plain CException, unlike the numbered kinds, whose clones keep
    // their type. The message survives.
    EXPECT_EQ(dynamic_cast<CPrstBaseException*>(copy.get()), nullptr);
    EXPECT_EQ(copy->message().format(), "m");
}

TEST(CPrstException, MadeFromAReportedExceptionStartsUnreported) {
    CException source;
    source.setMessage(CMessage("Main %1.") << "x");
    source.setReason(CMessage("Why."));
    source.setMethod("CThing::run");
    source.setLine(42);
    test::ExceptionSink sink;
    // Sets the reported flag on the source, the one property that must not be carried over below.
    source.report(&sink);
    ASSERT_TRUE(source.reported());
    // Text, method, line and time are taken from the source, but the new exception counts as
    // unreported and can be reported in its own right.
    CPrstException<14> e(source);
    EXPECT_FALSE(e.reported());
    EXPECT_EQ(e.text(), "Main x. (Why.)");
    EXPECT_EQ(e.method(), "CThing::run");
    EXPECT_EQ(e.line(), 42);
    EXPECT_EQ(e.time(), source.time());
    e.report(&sink);
    // One entry for the source and one for the new exception; the second still has its kind inside
    // the sink.
    ASSERT_EQ(sink.pushed().size(), 2u);
    EXPECT_NE(dynamic_cast<CPrstException<14>*>(sink.pushed().back().get()), nullptr);
}

} // namespace
