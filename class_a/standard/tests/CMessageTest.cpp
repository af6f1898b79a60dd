// class_a/standard/tests/CMessageTest.cpp
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CObject.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using qel::CMessage;
using qel::test::expectFailure;

namespace {

struct SubstituteCase {
    const char* format;
    std::vector<std::string> args;
    const char* text;
};

const SubstituteCase kSubstitutions[] = {
    {"Cannot open %1.", {"x"}, "Cannot open x."},
    {"a %1 b %1", {"x"}, "a x b x"},
    {"Value %1 of %2.", {"5", "y"}, "Value 5 of y."},
    {"Value %1 of %2.", {}, "Value %1 of %2."},
    {"Value %1 of %2.", {"5"}, "Value 5 of %2."},
    {"%1%1", {"x"}, "xx"},
    {"%1 %2", {"%2", "b"}, "%2 b"}, // an inserted text is not searched again
    {"%2 %1", {"%2", "b"}, "b %2"},
    {"%1", {"%1"}, "%1"},
    {"%%1", {"x"}, "%x"},
    {"%10", {"x"}, "x0"},
    {"%10", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, "a0"},
    {"%9 %1", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "9 1"},
    {"%0 % %a 100%", {"x"}, "%0 % %a 100%"},
    {"", {"x"}, ""},
    {"no placeholders", {"x"}, "no placeholders"},
    {"%1", {""}, ""},
    {"%3%2%1", {"a", "b", "c"}, "cba"},
};

} // namespace

TEST(CMessageText, SubstitutesEveryPlaceholderOnceInOnePass) {
    for (const auto& c : kSubstitutions) {
        CMessage m(c.format);
        for (const auto& a : c.args)
            m << a;
        EXPECT_EQ(m.text(), c.text) << "format '" << c.format << "'";
        EXPECT_EQ(m.format(), c.format);
    }
}

TEST(CMessageText, LongArgumentsAndManyPlaceholders) {
    const std::string big(1000, 'b');
    CMessage m("[%1][%2]");
    m << big << std::string(199, 's');
    EXPECT_EQ(m.text(), "[" + big + "][" + std::string(199, 's') + "]");
    std::string format;
    for (int i = 0; i < 2000; ++i)
        format += "%1%";
    CMessage many(format);
    many << "z";
    std::string expected;
    for (int i = 0; i < 2000; ++i)
        expected += "z%";
    EXPECT_EQ(many.text(), expected);
}

TEST(CMessageText, FormattingAgainGivesTheSameTextAndFollowsANewFormat) {
    CMessage m("Started %1.");
    m << "pool";
    EXPECT_EQ(m.text(), "Started pool.");
    EXPECT_EQ(m.text(), "Started pool.");
    m.setFormat("Gestartet %1.");
    EXPECT_EQ(m.format(), "Gestartet %1.");
    EXPECT_EQ(m.text(), "Gestartet pool.");
    EXPECT_EQ(m.args().count(), 1u);
}

TEST(CMessageConstruction, DefaultsAndModules) {
    CMessage empty;
    EXPECT_EQ(empty.format(), "");
    EXPECT_EQ(empty.id(), -1);
    EXPECT_EQ(empty.module(), "standard");
    EXPECT_EQ(empty.args().count(), 0u);
    CMessage own("Text.", "leasecast");
    EXPECT_EQ(own.module(), "leasecast");
    EXPECT_EQ(own.id(), -1);
    CMessage fromString(std::string("Text."));
    EXPECT_EQ(fromString.format(), "Text.");
    EXPECT_EQ(fromString.module(), "standard");
    CMessage fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.format(), "");
}

TEST(CMessageConstruction, ClearKeepsTheModuleOnly) {
    CMessage m("Lost %1.", "pulsewire");
    m << std::string(500, 'x') << 3;
    m.setId(77);
    (void)m.text();
    m.clear();
    EXPECT_EQ(m.format(), "");
    EXPECT_EQ(m.id(), -1);
    EXPECT_EQ(m.args().count(), 0u);
    EXPECT_EQ(m.text(), "");
    EXPECT_EQ(m.module(), "pulsewire");
    m.setFormat("%1");
    m << "new";
    EXPECT_EQ(m.text(), "new");
}

TEST(CMessageConstruction, CopiesAreIndependent) {
    const std::string longText(600, 'q');
    CMessage original("%1 and %2", "bindprobe");
    original << longText << 2;
    original.setId(12);
    (void)original.text();
    CMessage copy(original);
    CMessage assigned("other", "fanshare");
    assigned << std::string(300, 'w');
    assigned = original;
    original.clear();
    original.setFormat("changed");
    for (CMessage* m : {&copy, &assigned}) {
        EXPECT_EQ(m->format(), "%1 and %2");
        EXPECT_EQ(m->id(), 12);
        EXPECT_EQ(m->module(), "bindprobe");
        EXPECT_EQ(m->args().count(), 2u);
        EXPECT_EQ(m->text(), longText + " and 2");
    }
    assigned = assigned;
    EXPECT_EQ(assigned.text(), longText + " and 2");
}

namespace {

class Value : public qel::CObject {
public:
    explicit Value(std::string text, bool fails = false) : _text(std::move(text)), _fails(fails) {}
    void string(const std::string& text) override { _text = text; }
    std::string string() const override {
        if (_fails)
            QEL_THROW(qel::CException, "Value::string", CMessage("Cannot print value."),
                      CMessage("Invalid value."));
        return _text;
    }

private:
    std::string _text;
    bool _fails;
};

struct PushCase {
    std::function<void(CMessage&)> push;
    const char* text;
};

} // namespace

TEST(CMessageArguments, EachTypeRendersByItsFormat) {
    const PushCase cases[] = {
        {[](CMessage& m) { m << "text"; }, "text"},
        {[](CMessage& m) { m << std::string("str"); }, "str"},
        {[](CMessage& m) { m << true; }, "true"},
        {[](CMessage& m) { m << false; }, "false"},
        {[](CMessage& m) { m << 'c'; }, "c"},
        {[](CMessage& m) { m << static_cast<int8_t>(-5); }, "-5"},
        {[](CMessage& m) { m << static_cast<uint8_t>(200); }, "200"},
        {[](CMessage& m) { m << static_cast<int16_t>(-300); }, "-300"},
        {[](CMessage& m) { m << static_cast<uint16_t>(60000); }, "60000"},
        {[](CMessage& m) { m << -7; }, "-7"},
        {[](CMessage& m) { m << 4000000000u; }, "4000000000"},
        {[](CMessage& m) { m << 0x123456789L; }, "591751049"}, // low 32 bits
        {[](CMessage& m) { m << -1L; }, "-1"},
        {[](CMessage& m) { m << 0xFFFFFFFFFFUL; }, "4294967295"},
        {[](CMessage& m) { m << 0x100000002LL; }, "2"},
        {[](CMessage& m) { m << 0x180000000ULL; }, "2147483648"},
        {[](CMessage& m) { m << 2.5; }, "2.5"},
        {[](CMessage& m) { m << 1e-7; }, "1e-07"},
        {[](CMessage& m) { m << Value("v1"); }, "v1"},
    };
    for (const auto& c : cases) {
        CMessage m("<%1>");
        c.push(m);
        EXPECT_EQ(m.text(), std::string("<") + c.text + ">");
    }
}

TEST(CMessageArguments, AValueWhoseTextFailsPassesTheFailureOn) {
    CMessage m("%1 %2");
    m << "first";
    expectFailure([&] { m << Value("", true); }, "Cannot print value.", "Invalid value.");
    EXPECT_EQ(m.args().count(), 1u);
    EXPECT_EQ(m.text(), "first %2");
}

TEST(CMessageArguments, BufferLimitsApplyToMessages) {
    CMessage m("%1");
    for (int i = 0; i < 100; ++i)
        m << i;
    expectFailure([&] { m << 100; }, "Cannot process argument.", "Too many arguments.");
    expectFailure([&] { m << static_cast<const char*>(nullptr); }, "Cannot push string argument.",
                  "Invalid pointer.");
    EXPECT_EQ(m.text(), "0");
}
