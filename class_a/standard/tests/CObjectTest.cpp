// class_a/standard/tests/CObjectTest.cpp
#include "class_a/standard/CObject.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <sstream>

using qel::CException;
using qel::CMessage;
using qel::CObject;

namespace {

// A value object that keeps a decimal digit text and refuses anything else.
class CDigits : public CObject {
public:
    void string(const std::string& text) override {
        if (text.find_first_not_of("0123456789") != std::string::npos)
            QEL_THROW(CException, "CDigits::string", CMessage("Cannot read '%1'.") << text,
                      CMessage("Not digits."));
        _text = text;
    }
    std::string string() const override { return "<" + _text + ">"; }

private:
    std::string _text;
};

class COther : public CObject {
public:
    void string(const std::string&) override {}
    std::string string() const override { return "other"; }
};

} // namespace

TEST(CObjectProtocol, ToStringIsTheTextForm) {
    CDigits d;
    d.string("42");
    EXPECT_EQ(d.toString(), "<42>");
    EXPECT_EQ(d.toString(), d.string());
}

TEST(CObjectProtocol, FromStringSetsThroughTheVirtualSetter) {
    CDigits d;
    CObject& base = d;
    base.fromString("7");
    EXPECT_EQ(d.string(), "<7>");
}

TEST(CObjectProtocol, FromStringPassesTheSetterFailureOnAndKeepsTheValue) {
    CDigits d;
    d.string("1");
    CObject& base = d;
    qel::test::expectFailure([&] { base.fromString("x1"); }, "Cannot read 'x1'.", "Not digits.");
    EXPECT_EQ(d.string(), "<1>");
}

TEST(CObjectProtocol, ClassNameIsTheSameForEveryValueObject) {
    CDigits d;
    COther o;
    EXPECT_EQ(d.className(), o.className());
    EXPECT_NE(d.className().find("CObject"), std::string::npos) << d.className();
}

TEST(CObjectProtocol, StreamInsertionWritesTheTextForm) {
    CDigits d;
    d.string("905");
    std::ostringstream out;
    out << d << '|' << COther();
    EXPECT_EQ(out.str(), "<905>|other");
}

TEST(CObjectProtocol, AssignmentKeepsTheDerivedValue) {
    // The base assignment copies nothing; a derived class's assignment copies its own state.
    CDigits a;
    CDigits b;
    a.string("1");
    b.string("2");
    static_cast<CObject&>(a) = static_cast<const CObject&>(b);
    EXPECT_EQ(a.string(), "<1>");
    a = b;
    EXPECT_EQ(a.string(), "<2>");
}
