// class_a/standard/tests/CExceptionTest.cpp
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessageStore.h"
#include "class_a/standard/CObject.h"
#include "class_a/standard/tests/support/ExceptionSink.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <typeinfo>

using qel::CException;
using qel::CMessage;
using qel::test::expectFailure;

namespace {

// Serves both directions: kMasks reads it from text to mask, while the severityNames test fills a
// table of its own and reads it from mask to text.
struct MaskCase {
    const char* text;
    uint32_t mask;
};

// The rows give error 4, warning 2, debug 8, verbose 32, and info with audit 17 (16 + 1). Items
// are combined by OR, so a repeated verbose stays 32 and does not become 64. A trailing comma is
// accepted, and "all" or "*" yields 0xFFFFFFFF, not merely the 63 of the six names together.
const MaskCase kMasks[] = {
    {"", 0},
    {" info , audit ", 17},
    {"error,", 4},
    {"all,info", 0xFFFFFFFF},
    {"*", 0xFFFFFFFF},
    {"info,all", 0xFFFFFFFF},
    {"error,warning,info,audit,debug,verbose", 63},
    {"debug", 8},
    {"verbose,verbose", 32},
    {"   warning", 2},
};

struct BadMaskCase {
    const char* text;
    const char* item;
};

// The first item that fails is the one reported, after the blanks around it are removed. Names are
// case-sensitive and must match in full, and items after "all" are still checked. An empty item is
// refused before a comma or when the text is a lone blank, while the wholly empty text in kMasks
// parses to 0.
const BadMaskCase kBadMasks[] = {
    {"info, Error", "Error"},
    {"Error", "Error"},
    {",error", ""},
    {"error,,info", ""},
    {"\terror", "\terror"}, // tabs are not trimmed
    {"error ,  bogus  ,info", "bogus"},
    {" ", ""},
    {"all,x", "x"},
    {"errors", "errors"},
};

} // namespace

TEST(CExceptionSeverityMask, ParsesNamesAndTrimsBlanks) {
    for (const auto& c : kMasks)
        EXPECT_EQ(CException::severityMask(c.text), c.mask) << '"' << c.text << '"';
}

TEST(CExceptionSeverityMask, RefusesAnItemThatIsNoSeverityWithTheTrimmedItem) {
    for (const auto& c : kBadMasks) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // expectFailure hands back the caught exception, so the checks below can go on to the
        // fields filled in at the throw. For ",error" the item is empty and the expected text ends
        // in a pair of quotes with nothing between them.
        CException e = expectFailure([&] { CException::severityMask(c.text); },
                                     std::string("Cannot parse severity mask '") + c.item + "'.",
                                     "Invalid value.");
        EXPECT_EQ(e.className(), "static");
        EXPECT_EQ(e.module(), "standard");
        EXPECT_EQ(e.method(), "CException::severityMask");
        EXPECT_EQ(e.errorCode(), 0);
        EXPECT_EQ(e.severity(), 4);
        EXPECT_EQ(e.file(), "class_a/standard/CException.cpp");
        EXPECT_EQ(e.object(), nullptr);
    }
}

TEST(CExceptionSeverityNames, ListsTheKnownBitsInFixedOrder) {
    // Unknown bits are dropped without an error: 64 gives an empty text, and 0x80000000 | 2 | 8
    // gives just warning and debug. A full mask lists the six names and is not shortened to "all".
    // The names do not follow the bit values, since error (4) comes before warning (2).
    const MaskCase cases[] = {
        {"", 0},
        {"", 64},
        {"error,warning,info,audit,debug,verbose", 63},
        {"error,warning,info,audit,debug,verbose", 0xFFFFFFFF},
        {"info,audit", 17},
        {"warning,debug", 0x80000000u | 2 | 8},
        {"verbose", 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CException::severityNames(c.mask), c.text) << c.mask;
}

TEST(CExceptionSeverityNames, NamesParseBackToTheSameMask) {
    // Runs through every combination of the six known bits. The round trip cannot hold for higher
    // ones: 64 is named by an empty text, which parses back to 0.
    for (uint32_t mask = 0; mask < 64; ++mask)
        EXPECT_EQ(CException::severityMask(CException::severityNames(mask)), mask) << mask;
}

TEST(CExceptionSystemErrorText, GivesTheSystemTextOrTheFallback) {
    struct Case {
        int32_t code;
        const char* text;
    };
    // Code 0 has an empty text, so an exception without an error code gets no reason from it. The
    // fallback prints the code as a signed decimal: 0xC0000005 held in an int32_t becomes
    // -1073741819.
    const Case cases[] = {
        {0, ""},
        {ENOENT, "No such file or directory"},
        {EACCES, "Permission denied"},
        {9999, "Unknown error code 9999"},
        {static_cast<int32_t>(0xC0000005u), "Unknown error code -1073741819"},
        {-1, "Unknown error code -1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CException::systemErrorText(c.code), c.text) << c.code;
}

TEST(CExceptionConstruction, DefaultsAndCreationTime) {
    // The clock is read on both sides of the constructor because it counts whole seconds:
    // comparing with a single reading would fail whenever a second ends in between.
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    CException e;
    const int64_t after = static_cast<int64_t>(std::time(nullptr));
    EXPECT_EQ(e.className(), "");
    EXPECT_EQ(e.file(), "");
    EXPECT_EQ(e.line(), 0);
    EXPECT_EQ(e.module(), "");
    EXPECT_EQ(e.method(), "");
    EXPECT_EQ(e.message().format(), "");
    // A message that no store has translated has the id -1. The text tests use this value to see
    // that translating leaves the exception's own messages untouched.
    EXPECT_EQ(e.message().id(), -1);
    EXPECT_EQ(e.reason().format(), "");
    EXPECT_EQ(e.errorCode(), 0);
    EXPECT_EQ(e.severity(), 0);
    EXPECT_EQ(e.object(), nullptr);
    EXPECT_FALSE(e.reported());
    EXPECT_GE(e.time(), before);
    EXPECT_LE(e.time(), after);
    // The separators stay even when class name and file are empty, so a default exception still
    // has a location.
    EXPECT_EQ(e.location(), ", , 0");
    EXPECT_EQ(e.text(), "");
}

namespace {

// Moves the fields away from their defaults, apart from the error code, so that a value lost in
// copying shows up in expectSameFields. The reason is set, which leaves reason() nothing to fill
// in.
CException filled() {
    CException e;
    e.setClassName("qel::CThing*");
    e.setFile("class_a/standard/CThing.cpp");
    e.setLine(77);
    // The 300-character argument makes the copies carry a long text as well as the format.
    e.setMessage(CMessage("Cannot open file '%1'.") << std::string(300, 'f'));
    e.setReason(CMessage("Invalid value."));
    e.setModule("standard");
    e.setMethod("CThing::open");
    e.setErrorCode(0);
    e.setSeverity(CException::Warning);
    // Serves as a non-null address to compare after copying; the tests do not dereference it.
    e.setObject(&e);
    return e;
}

// Reading can write here: reason() stores the system text when the reason is empty and a code is
// set, so the arguments are not const. The reported flag is left out, as a copy starts unreported
// even if its source was reported.
void expectSameFields(CException& a, CException& b) {
    EXPECT_EQ(a.className(), b.className());
    EXPECT_EQ(a.file(), b.file());
    EXPECT_EQ(a.line(), b.line());
    EXPECT_EQ(a.message().text(), b.message().text());
    EXPECT_EQ(a.reason().text(), b.reason().text());
    EXPECT_EQ(a.module(), b.module());
    EXPECT_EQ(a.method(), b.method());
    EXPECT_EQ(a.errorCode(), b.errorCode());
    EXPECT_EQ(a.severity(), b.severity());
    EXPECT_EQ(a.time(), b.time());
    EXPECT_EQ(a.object(), b.object());
}

} // namespace

TEST(CExceptionConstruction, CopiesCloneAndAssignmentKeepEveryField) {
    CException e = filled();
    EXPECT_EQ(e.location(), "qel::CThing*, class_a/standard/CThing.cpp, 77");
    CException copy(e);
    expectSameFields(copy, e);
    CException assigned;
    assigned = e;
    expectSameFields(assigned, e);
    // clone() returns a raw pointer to a new object that the caller has to delete, hence the
    // unique_ptr.
    std::unique_ptr<CException> clone(e.clone());
    ASSERT_NE(clone, nullptr);
    expectSameFields(*clone, e);
    EXPECT_FALSE(clone->reported());
    // Clearing the source afterwards shows that the copy holds its own text and does not share the
    // message.
    e.message().clear();
    EXPECT_EQ(copy.message().text(), "Cannot open file '" + std::string(300, 'f') + "'.");
}

TEST(CExceptionReason, IsFilledFromTheErrorCodeOnce) {
    CException none;
    EXPECT_EQ(none.reason().format(), "");
    EXPECT_EQ(none.reason().text(), "");

    // With an empty reason and a non-zero code, reason() stores the system's text in the
    // exception. Later calls return what is stored, so the edit below survives and is not
    // overwritten from ENOENT.
    CException system;
    system.setErrorCode(ENOENT);
    EXPECT_EQ(system.reason().format(), "No such file or directory");
    system.reason().setFormat("changed");
    EXPECT_EQ(system.reason().format(), "changed"); // found filled, not refilled

    CException own;
    // A reason that was set explicitly wins over the error code, because reason() leaves a filled
    // one alone.
    own.setErrorCode(EACCES);
    own.setReason(CMessage("Own reason."));
    EXPECT_EQ(own.reason().text(), "Own reason.");
}

namespace {

// The plain text is expected without a store and also for a language the store lacks, the german
// one for de_DE. An empty reason with a non-zero code makes the exception take the system's text.
struct TextCase {
    const char* format;
    const char* arg; // null: no argument
    const char* reason;
    int32_t code;
    const char* plain;
    const char* german;
};

// With neither a reason nor a code the parentheses are left out, as in the first row. An empty
// main text is not treated that way: the last row keeps the blank before the parenthesis.
const TextCase kTexts[] = {
    {"Cannot open file '%1'.", "a.conf", "", 0, "Cannot open file 'a.conf'.",
     "Datei 'a.conf' nicht zu öffnen."},
    {"Cannot open file '%1'.", "a.conf", "Invalid value.", 0,
     "Cannot open file 'a.conf'. (Invalid value.)",
     "Datei 'a.conf' nicht zu öffnen. (Ungültiger Wert.)"},
    // A reason from the system is never translated.
    {"Cannot open file '%1'.", "a.conf", "", ENOENT,
     "Cannot open file 'a.conf'. (No such file or directory)",
     "Datei 'a.conf' nicht zu öffnen. (No such file or directory)"},
    {"Untranslated.", nullptr, "Invalid value.", 0, "Untranslated. (Invalid value.)",
     "Untranslated. (Ungültiger Wert.)"},
    {"", nullptr, "Invalid value.", 0, " (Invalid value.)", " (Ungültiger Wert.)"},
};

// Entries are keyed by the untranslated format with its placeholder, not by the finished text. The
// format is translated first and the argument goes into the German text, so "a.conf" still ends up
// between the quotes.
qel::CMessageStore germanStore() {
    qel::CMessageStore store;
    qel::CMessageEntry open(1);
    open.setText("de_DE", "Datei '%1' nicht zu öffnen.");
    store.setEntry("Cannot open file '%1'.", open);
    qel::CMessageEntry invalid(2);
    invalid.setText("de_DE", "Ungültiger Wert.");
    store.setEntry("Invalid value.", invalid);
    // Without this entry the ENOENT row would prove nothing: the system text would stay English
    // for lack of a translation. With it, the row shows that a reason taken from the code is left
    // as it is.
    qel::CMessageEntry missing(3);
    missing.setText("de_DE", "Datei fehlt.");
    store.setEntry("No such file or directory", missing);
    return store;
}

} // namespace

TEST(CExceptionText, MainTextThenReasonInParenthesesTranslatedWhenAStoreIsGiven) {
    const qel::CMessageStore store = germanStore();
    for (const auto& c : kTexts) {
        CException e;
        CMessage message(c.format);
        if (c.arg != nullptr)
            message << c.arg;
        e.setMessage(message);
        e.setReason(CMessage(c.reason));
        e.setErrorCode(c.code);
        EXPECT_EQ(e.text(), c.plain) << c.format << " / " << c.reason;
        EXPECT_EQ(e.text(&store, "de_DE"), c.german) << c.format << " / " << c.reason;
        // The store has no fr_FR texts, so the result falls back to the untranslated one instead
        // of failing or coming out empty.
        EXPECT_EQ(e.text(&store, "fr_FR"), c.plain) << c.format << " / " << c.reason;
        // Translating works on copies.
        EXPECT_EQ(e.message().id(), -1);
        EXPECT_EQ(e.reason().id(), -1);
    }
}

namespace qel_test_types {

// The members throw through macros that record the object's address and the type of "this", which
// the throw site tests compare with the object they called.
class Thrower {
public:
    // The throw is on one line: a call of a macro over several lines has the number of its first
    // line under g++ and of its last under clang.
    static constexpr int kFailLine = __LINE__ + 4;

    // kFailLine counts four lines down from its own line to the QEL_THROW below. A line added or
    // removed in between must change that offset, or the line check fails.
    void fail(int n) {
        const CMessage reason("Invalid value.");
        QEL_THROW(CException, "Thrower::fail", CMessage("Cannot run %1.") << n, reason);
    }
    // In a const method "this" points to const, so the recorded class name becomes
    // "qel_test_types::Thrower const*".
    void failConst() const {
        QEL_THROW_SEV(CException, CException::Warning, "Thrower::failConst",
                      CMessage("Cannot look."), CMessage("Not now."));
    }
    // Gives a code in place of a reason; the exception derives "Permission denied" from EACCES.
    void failSystem() {
        QEL_THROW_SYSTEM(CException, "Thrower::failSystem", CMessage("Cannot open '%1'.") << "x",
                         EACCES);
    }
};

// Inherits clone() unchanged. It is thrown and caught as its own type, but the copy that a report
// hands on is a plain CException.
class CFamilyException : public CException {};

// A free function has no "this", so the static macros record "static" as the class name and null
// as the object.
void failStatic() {
    QEL_THROW_STATIC(CFamilyException, "Free::failStatic", CMessage("Static failure."),
                     CMessage("Invalid value."));
}

void failStaticSystem() {
    QEL_THROW_SYSTEM_STATIC(CException, "Free::failStaticSystem", CMessage("Cannot read."), ENOENT);
}

} // namespace qel_test_types

TEST(CExceptionThrowSite, MemberThrowsRecordTypeObjectAndPlace) {
    qel_test_types::Thrower t;
    const int line = qel_test_types::Thrower::kFailLine;
    CException e = expectFailure([&] { t.fail(3); }, "Cannot run 3.", "Invalid value.");
    EXPECT_EQ(e.className(), "qel_test_types::Thrower*");
    EXPECT_EQ(e.object(), &t);
    EXPECT_EQ(e.file(), "class_a/standard/tests/CExceptionTest.cpp");
    EXPECT_EQ(e.line(), line);
    EXPECT_EQ(e.module(), "standard");
    EXPECT_EQ(e.method(), "Thrower::fail");
    EXPECT_EQ(e.severity(), CException::Error);
    EXPECT_EQ(e.errorCode(), 0);
    // The message carries the module itself, besides the field of the exception.
    EXPECT_EQ(e.message().module(), "standard");
    EXPECT_EQ(e.text(), "Cannot run 3. (Invalid value.)");
    EXPECT_EQ(e.location(),
              "qel_test_types::Thrower*, class_a/standard/tests/CExceptionTest.cpp, " +
                  std::to_string(line));

    CException c = expectFailure([&] { t.failConst(); }, "Cannot look.", "Not now.");
    EXPECT_EQ(c.className(), "qel_test_types::Thrower const*");
    EXPECT_EQ(c.severity(), CException::Warning);
}

TEST(CExceptionThrowSite, SystemFailuresTakeTheReasonFromTheCode) {
    qel_test_types::Thrower t;
    CException e = expectFailure([&] { t.failSystem(); }, "Cannot open 'x'.", "Permission denied");
    EXPECT_EQ(e.errorCode(), EACCES);
    EXPECT_EQ(e.text(), "Cannot open 'x'. (Permission denied)");
    try {
        qel_test_types::failStaticSystem();
        ADD_FAILURE() << "no exception";
    } catch (CException& s) {
        EXPECT_EQ(s.reason().format(), "No such file or directory");
        EXPECT_EQ(s.className(), "static");
        EXPECT_EQ(s.object(), nullptr);
        EXPECT_EQ(s.errorCode(), ENOENT);
    }
}

TEST(CExceptionThrowSite, FamiliesAreThrownAsTheirOwnType) {
    // The template argument names the expected exception type. Code that handles one family in its
    // own catch clause depends on the macro throwing that type and not the base.
    auto e = expectFailure<qel_test_types::CFamilyException>([] { qel_test_types::failStatic(); },
                                                             "Static failure.", "Invalid value.");
    EXPECT_EQ(e.className(), "static");
    EXPECT_EQ(e.object(), nullptr);
    EXPECT_EQ(e.method(), "Free::failStatic");
}

TEST(CExceptionTypeNames, AreDemangled) {
    // The const stands after the type name, unlike in the source. Expected class names elsewhere
    // must be spelled the same way.
    EXPECT_EQ(qel::typeName<const qel::CMessage*>(), "qel::CMessage const*");
    EXPECT_EQ(qel::typeName<qel::CException*>(), "qel::CException*");
    EXPECT_EQ(qel::typeName<int>(), "int");
    // Input that is not a mangled name comes back unchanged and null gives an empty string, so a
    // caller need not check first.
    EXPECT_EQ(qel::demangle("not a mangled name"), "not a mangled name");
    EXPECT_EQ(qel::demangle(nullptr), "");
    EXPECT_EQ(qel::demangle("_ZN3qel10CExceptionD0Ev"), "qel::CException::~CException()");
}

namespace {

class Text : public qel::CObject {
public:
    void string(const std::string&) override {}
    std::string string() const override { return "t"; }
};

} // namespace

TEST(CExceptionTypeNames, EveryValueObjectGivesTheBaseClassName) {
    Text t;
    // The name is not that of the dynamic type: a Text answers with its base class. toString(), in
    // contrast, does reach the override in Text.
    EXPECT_EQ(t.className(), "qel::CObject const*");
    EXPECT_EQ(t.toString(), "t");
}

namespace {

// Overrides clone() so that a copy made through a CException pointer keeps the derived type, which
// CFamilyException loses.
class CCloningException : public CException {
public:
    CException* clone() const override { return new CCloningException(*this); }
};

} // namespace

TEST(CExceptionReport, HandsOneHeapCopyToTheSinkOnce) {
    qel::test::ExceptionSink sink;
    CException e = filled();
    // A null sink is ignored and leaves the flag clear, so the exception can still be reported
    // later. Once the flag is set, further calls do nothing, with or without a sink: of the four
    // calls here, one pushes.
    e.report(nullptr);
    EXPECT_FALSE(e.reported());
    e.report(&sink);
    EXPECT_TRUE(e.reported());
    e.report(&sink);
    e.report(nullptr);
    EXPECT_TRUE(e.reported());
    ASSERT_EQ(sink.pushed().size(), 1u);
    CException* copy = sink.pushed()[0].get();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &e);
    EXPECT_FALSE(copy->reported());
    expectSameFields(*copy, e);
}

TEST(CExceptionReport, ACopyOfAReportedExceptionCanBeReported) {
    qel::test::ExceptionSink sink;
    CException e = filled();
    e.report(&sink);
    // The flag belongs to one object and is not taken over by copy construction or assignment. The
    // original, the copy and the assigned one therefore push once each, which makes three.
    CException copy(e);
    EXPECT_FALSE(copy.reported());
    CException assigned;
    assigned = e;
    EXPECT_FALSE(assigned.reported());
    copy.report(&sink);
    assigned.report(&sink);
    EXPECT_EQ(sink.pushed().size(), 3u);
    EXPECT_TRUE(copy.reported());
}

TEST(CExceptionReport, TheSinkOwnsItsCopyAfterTheOriginalIsGone) {
    qel::test::ExceptionSink sink;
    {
        qel_test_types::Thrower t;
        try {
            t.fail(8);
        } catch (CException& e) {
            // The exception object is destroyed when this handler ends, and the thrower just after
            // it. The text checked below must come from the sink's own copy.
            e.report(&sink);
        }
    }
    ASSERT_EQ(sink.pushed().size(), 1u);
    EXPECT_EQ(sink.pushed()[0].get()->text(), "Cannot run 8. (Invalid value.)");
}

TEST(CExceptionReport, FamiliesArriveAsTheirCloneMakesThem) {
    qel::test::ExceptionSink sink;
    qel_test_types::CFamilyException plain;
    plain.setMessage(CMessage("Plain."));
    // report() makes the sink's copy through clone(). The inherited clone() builds a CException,
    // so the family type is lost while the message is kept; the overriding one preserves its type.
    plain.report(&sink);
    CCloningException own;
    own.report(&sink);
    ASSERT_EQ(sink.pushed().size(), 2u);
    EXPECT_EQ(typeid(*sink.pushed()[0].get()), typeid(CException));
    EXPECT_EQ(sink.pushed()[0].get()->message().text(), "Plain.");
    EXPECT_EQ(typeid(*sink.pushed()[1].get()), typeid(CCloningException));
}
