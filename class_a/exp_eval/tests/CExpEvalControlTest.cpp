// class_a/exp_eval/tests/CExpEvalControlTest.cpp
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/tests/EvalSupport.h"
#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace qel;

using qel::CExpEval;
using namespace qel::test;

namespace {

const ValueCase kChoices[] = {
    {"$COND(false, 2 > 1, false)", "boolean:true"},
    {"$COND(0, 'x', 1)", "string:x"},
    {"$COND(1 > 2, false)", "unknown:"},
    {"$COND()", "unknown:"},
    {"$IF(1 > 0, 'a', 'b')", "string:a"},
    {"$IF(false, 'a', 'b')", "string:b"},
    {"$IF('false', 1, 2)", "uinteger:2"},
    {"$IF(true, 'a')", "error: Failed to execute function $IF(). (Not enough arguments.)"},
    {"$IF(true, 'a', 'b', 'c')", "error: Failed to execute function $IF(). (Too many arguments.)"},
    {"$DEFAULT(5, 6)", "uinteger:5"},
    {"$DEFAULT(1, 2)", "uinteger:1"},
    {"$DEFAULT()", "unknown:"},
    {"$EVAL('[1+2]')", "uinteger:3"},
    {"$EVAL('abc')", "string:abc"},
    {"$EVAL('[1, 2]')", "uinteger:1"},
    {"$EVAL('[1]', '[2]')", "uinteger:2"},
    {"$EVAL(\"[$LEN('abcd')]\")", "integer:4"},
    {"$EVAL()", "error: Failed to execute function $EVAL(). (Not enough arguments.)"},
    {"$EVAL('[(1]')", "error: Cannot parse expression '[(1]'. (Expression does not evaluate.)"},
    {"$EVAL('[$NOPE()]')",
     "error: Cannot execute expression '[$NOPE()]'. (Expression does not evaluate.)"},
    {"$USLEEP(500)", "boolean:true"},
    {"$USLEEP(0)", "boolean:true"},
    {"$USLEEP('-1')", "error: Failed to execute function $USLEEP(). (A pause of -1 "
                      "microseconds is negative.)"},
    {"$USLEEP()", "error: Failed to execute function $USLEEP(). (Not enough arguments.)"},
    {"$USLEEP(1, 2)", "error: Failed to execute function $USLEEP(). (Too many arguments.)"},
    {"$USLEEP('x')",
     "error: Cannot convert variant value 'x' to type 'integer'. (Value is not an integer.)"},
    {"$FILE.EXISTS()", "error: Failed to execute function $FILE.EXISTS(). (Not enough "
                       "arguments.)"},
    {"$FILE.EXISTS('a', 'b')",
     "error: Failed to execute function $FILE.EXISTS(). (Too many arguments.)"},
    {"$VALUE('f.txt')", "error: Failed to execute function $VALUE(). (Not enough arguments.)"},
    {"$VALUE('f.txt', 'k', 1)",
     "error: Failed to execute function $VALUE(). (Too many arguments.)"},
};

} // namespace

class CExpEvalControlTest : public ::testing::Test {
protected:
    CExpEvalControlTest() {
        _controller.settings().set("system.storage.path", _folder.path());
    }

    std::string value(const std::string& expression) { return evaluate(_evaluator, expression); }

    // Both file functions refuse the path as one that leaves the data folder.
    void expectLeavesTheFolder(const char* path) {
        SCOPED_TRACE(path);
        for (const char* function : {"VALUE", "FILE.EXISTS"}) {
            const std::string expression = std::string("$") + function + "(\"" + path + "\"" +
                                           (std::string(function) == "VALUE" ? ", 'k')" : ")");
            EXPECT_EQ(value(expression), std::string("error: Failed to execute function $") +
                                             function + "(). (Path '" + path +
                                             "' leaves the data folder.)")
                << expression;
        }
    }

    // The innermost failure the expressions reported on their way out; the reports are dropped.
    void expectInnermostReport(const std::string& message, const std::string& reason) {
        CExceptionFacade* facade = _controller.exceptionFacade();
        ASSERT_GT(facade->count(), 0u);
        EXPECT_EQ(facade->inner().message().text(), message);
        EXPECT_EQ(facade->inner().reason().text(), reason);
        facade->clear();
    }

    qel::test::TemporaryFolder _folder{"qel-exp-eval"};
    qel::test::TestController _controller;
    CExpEval _evaluator{&_controller};
};

TEST_F(CExpEvalControlTest, ChoosesEvaluatesAndPauses) {
    for (const auto& c : kChoices)
        EXPECT_EQ(value(c.text), c.value) << c.text;
}

TEST_F(CExpEvalControlTest, CopiesTheArgumentListAsTheirResults) {
    EXPECT_EQ(call(CExpEval::_default, _evaluator, {text("a"), text("b")}).toString(), "b,a");
    EXPECT_EQ(call(CExpEval::_eval, _evaluator, {text("[1, 2]"), text("[3]")}).toString(),
              "2,1,3");
    EXPECT_EQ(call(CExpEval::_cond, _evaluator, {text("false"), text("yes")}).toString(), "yes");
}

TEST_F(CExpEvalControlTest, IfEvaluatesBothBranchesUnlikeTheConditional) {
    EXPECT_EQ(value("$IF(true, 1, 1 / 0)"),
              "error: Cannot process arithemetic sub-expression. (Division by zero.)");
    EXPECT_EQ(value("true ? 1 : 1 / 0"), "uinteger:1");
}

TEST_F(CExpEvalControlTest, ReadsValuesByKeyWithDefaultsAndExpressions) {
    _folder.write("f.txt", "# settings\nspeed = 10\nname = [1+1]\n<default> = 0\n");
    _folder.write("g.txt", "a=b=c\r\n;note=1\n  \tspaced\t = 'x y' \n \t  tabbed = 1\nflag\n"
                           "list = [3, 4]\nname = first\nname = second");
    _folder.write("h.txt", "<default> = 1\nflag\n<default> = 2\n");
    const ValueCase cases[] = {
        {"$VALUE('f.txt', 'speed')", "uinteger:10"},
        {"$VALUE('f.txt', 'name')", "uinteger:2"},
        {"$VALUE('f.txt', 'other')", "uinteger:0"},
        {"$VALUE('f.txt', '# settings')", "uinteger:0"},
        {"$VALUE('g.txt', 'a')", "string:b"},
        {"$VALUE('g.txt', 'spaced')", "string:x y"},
        {"$VALUE('g.txt', ';note')",
         "error: Failed to execute function 'VALUE'. (Function did not return a result.)"},
        {"$VALUE('g.txt', 'other')",
         "error: Failed to execute function 'VALUE'. (Function did not return a result.)"},
        {"$VALUE('g.txt', 'flag')",
         "error: Cannot interpret variant. (Type cannot be deduced from an empty value.)"},
        {"$VALUE('g.txt', 'list')", "uinteger:3"},
        // Blanks, then tabs, go once at each end: blanks behind a tab stay.
        {"$VALUE('g.txt', 'tabbed')",
         "error: Failed to execute function 'VALUE'. (Function did not return a result.)"},
        {"$VALUE('g.txt', 'name')", "string:first"},
        // A key line without "=" keeps the value of a default line read before it.
        {"$VALUE('h.txt', 'flag')", "uinteger:1"},
        {"$VALUE('h.txt', 'other')", "uinteger:2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(c.text), c.value) << c.text;
    const auto all = call(CExpEval::_value, _evaluator, {text("g.txt"), text("list")});
    EXPECT_EQ(all.toString(), "4,3");
}

TEST_F(CExpEvalControlTest, ValueOfABrokenExpressionFails) {
    _folder.write("e.txt", "k = [ ]\nn = [[]]\n");
    EXPECT_EQ(value("$VALUE('e.txt', 'k')"),
              "error: Cannot parse expression ' [ ]'. (Expression does not evaluate.)");
    EXPECT_EQ(value("$VALUE('e.txt', 'n')"),
              "error: Cannot execute expression ' [[]]'. (Expression does not evaluate.)");
}

TEST_F(CExpEvalControlTest, ValueFilesAreOpenedReadOnly) {
    const std::string path = _folder.write("ro.txt", "k = 5\n");
    ASSERT_EQ(::chmod(path.c_str(), 0400), 0);
    EXPECT_EQ(value("$VALUE('ro.txt', 'k')"), "uinteger:5");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
}

TEST_F(CExpEvalControlTest, MissingValueFilesFailWithTheSystemError) {
    const std::string path = _folder.path("missing.txt");
    const auto e = expectFailure([&] { qel::test::evaluateAll(_evaluator, "$VALUE('missing.txt', 'k')"); },
                                 "Failed to open file '" + path +
                                     "' when executing function $VALUE().",
                                 qel::CException::systemErrorText(ENOENT));
    EXPECT_EQ(e.errorCode(), ENOENT);
    EXPECT_EQ(e.method(), "CExpEval::_readValue");
    ::mkdir(_folder.path("dir").c_str(), 0700);
    const auto d = expectFailure([&] { qel::test::evaluateAll(_evaluator, "$VALUE('dir', 'k')"); },
                                 "Failed to open file '" + _folder.path("dir") +
                                     "' when executing function $VALUE().",
                                 qel::CException::systemErrorText(EISDIR));
    EXPECT_EQ(d.errorCode(), EISDIR);
}

TEST_F(CExpEvalControlTest, DataPathsStayInsideTheStorageFolder) {
    _folder.write("inside.txt", "k = 1\n");
    ::mkdir(_folder.path("sub").c_str(), 0700);
    _folder.write("sub/deeper.txt", "k = 2\n");
    EXPECT_EQ(value("$VALUE('sub/deeper.txt', 'k')"), "uinteger:2");
    EXPECT_EQ(value("$VALUE('sub/./deeper.txt', 'k')"), "uinteger:2");
    EXPECT_EQ(value("$VALUE('..inside.txt', 'k')").rfind("error: Failed to open file", 0), 0u);
    for (const char* path : {"/etc/passwd", "../inside.txt", "sub/../../x", "sub\\..\\x", "\\x",
                             ".."})
        expectLeavesTheFolder(path);
}

TEST_F(CExpEvalControlTest, LinksOutOfTheStorageFolderAreRefused) {
    qel::test::TemporaryFolder outside{"qel-exp-eval-outside"};
    outside.write("secret.txt", "k = 9\n");
    ::mkdir(outside.path("dir").c_str(), 0700);
    outside.write("dir/x.txt", "k = 8\n");
    _folder.write("own.txt", "k = 3\n");
    ASSERT_EQ(::symlink(outside.path("secret.txt").c_str(), _folder.path("out.txt").c_str()), 0);
    ASSERT_EQ(::symlink(outside.path("dir").c_str(), _folder.path("outdir").c_str()), 0);
    ASSERT_EQ(::symlink("own.txt", _folder.path("in.txt").c_str()), 0);
    EXPECT_EQ(value("$VALUE('in.txt', 'k')"), "uinteger:3");
    EXPECT_EQ(value("$FILE.EXISTS('in.txt')"), "boolean:true");
    for (const char* path : {"out.txt", "outdir/x.txt", "outdir"})
        expectLeavesTheFolder(path);
}

TEST_F(CExpEvalControlTest, FifosAreNotWaitedOn) {
    ASSERT_EQ(::mkfifo(_folder.path("pipe").c_str(), 0600), 0);
    const auto e =
        expectFailure([&] { qel::test::evaluateAll(_evaluator, "$VALUE('pipe', 'k')"); },
                      "Failed to open file '" + _folder.path("pipe") +
                          "' when executing function $VALUE().",
                      qel::CException::systemErrorText(EINVAL));
    EXPECT_EQ(e.errorCode(), EINVAL);
    EXPECT_EQ(value("$FILE.EXISTS('pipe')"), "boolean:true");
}

TEST_F(CExpEvalControlTest, FileExistsForReadableFilesOnly) {
    _folder.write("f.txt", "x");
    ::mkdir(_folder.path("dir").c_str(), 0700);
    const ValueCase cases[] = {
        {"$FILE.EXISTS('f.txt')", "boolean:true"},
        {"$FILE.EXISTS(' f.txt ')", "boolean:true"},
        {"$FILE.EXISTS('dir')", "boolean:false"},
        {"$FILE.EXISTS('none.txt')", "boolean:false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(c.text), c.value) << c.text;
    if (::geteuid() != 0) {
        const std::string locked = _folder.write("locked.txt", "x");
        ::chmod(locked.c_str(), 0);
        EXPECT_EQ(value("$FILE.EXISTS('locked.txt')"), "boolean:false");
    }
}

TEST_F(CExpEvalControlTest, PrintWritesEveryArgumentToTheErrorStream) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(value("$PRINT('x', 2)"), "string:x");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "arg_num=1\ntype=string\nvalue=x\narg_num=2\ntype=uinteger\nvalue=2\n\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(value("$PRINT()"), "unknown:");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(CExpEvalControlTest, LogHandsTheJoinedTextAsAnArgumentToTheLogger) {
    EXPECT_EQ(value("$LOG('rate %1=', 50, '%')"), "string:rate %1=");
    ASSERT_EQ(_controller.recorder.entries.size(), 1u);
    const auto& entry = _controller.recorder.entries.front();
    EXPECT_EQ(entry.level, qel::CException::Audit);
    EXPECT_EQ(entry.module, "exp_eval");
    EXPECT_EQ(entry.text, "rate %1=50%");
    EXPECT_EQ(entry.code, 0);
    EXPECT_EQ(value("$LOG()"), "unknown:");
    EXPECT_EQ(_controller.recorder.entries.size(), 1u);
}

TEST(CExpEvalControlWithoutController, LogAndDataPathsNeedNoController) {
    CExpEval evaluator(nullptr);
    EXPECT_EQ(evaluate(evaluator, "$LOG('x')"), "string:x");
    EXPECT_EQ(evaluate(evaluator, "$FILE.EXISTS('nofile.txt')"), "boolean:false");
}

namespace {

const char* const kTooManyEvaluations = "Evaluations nest deeper than 16 levels.";

// A chain of `links` value records, each the value of the next; the last is 7.
std::string chainOfRecords(int links) {
    std::string text;
    for (int i = 1; i < links; ++i)
        text +=
            "r" + std::to_string(i) + " = [$VALUE('c.txt', 'r" + std::to_string(i + 1) + "')]\n";
    return text + "r" + std::to_string(links) + " = 7\n";
}

} // namespace

TEST_F(CExpEvalControlTest, ValueRecordsNestUpToTheLimit) {
    ASSERT_EQ(CExpEval::kMaxNestedEvaluations, 16u);
    _folder.write("c.txt", chainOfRecords(16));
    EXPECT_EQ(value("$VALUE('c.txt', 'r1')"), "uinteger:7");
    _folder.write("c.txt", chainOfRecords(17));
    EXPECT_EQ(value("$VALUE('c.txt', 'r1')"),
              "error: Cannot execute expression ' [$VALUE('c.txt', 'r2')]'. (Expression does "
              "not evaluate.)");
    expectInnermostReport("Failed to execute function $VALUE().", kTooManyEvaluations);
    // The count is back to zero after a failure.
    _folder.write("c.txt", chainOfRecords(16));
    EXPECT_EQ(value("$VALUE('c.txt', 'r1')"), "uinteger:7");
}

// The deepest stack the limits allow: every nested evaluation runs a tree at the nesting limit.
TEST_F(CExpEvalControlTest, DeepTreesInEveryNestedEvaluationFitASmallStack) {
    using qel::test::repeated;
    const uint32_t levels = CExpEval::kMaxNestedEvaluations;
    // 997 additions above a call (call, argument list, argument) make 1000 levels.
    const size_t sums = CExpEval::kMaxNesting - 3;
    std::string records;
    for (uint32_t i = 1; i < levels; ++i)
        records += "r" + std::to_string(i) + " = [" + repeated("1+", sums) + "$VALUE('c.txt', 'r" +
                   std::to_string(i + 1) + "')]\n";
    records += "r" + std::to_string(levels) + " = [" + repeated("1+", sums + 2) + "7]\n";
    _folder.write("c.txt", records);
    const uint64_t expected = (levels - 1) * sums + sums + 2 + 7;
    qel::test::onStackOf(size_t{4} << 20, [&] {
        EXPECT_EQ(value("$VALUE('c.txt', 'r1')"), "uinteger:" + std::to_string(expected));
    });
}

TEST_F(CExpEvalControlTest, RecordsThatReferToThemselvesFailCleanly) {
    _folder.write("f.txt", "k = [$VALUE('f.txt', 'k')]\na = [$VALUE('f.txt', 'b') + 1]\n"
                           "b = [$VALUE('f.txt', 'a')]\n"
                           "s = '[$EVAL($VALUE(\"f.txt\", \"s\"))]'\n");
    const ValueCase cases[] = {
        {"$VALUE('f.txt', 'k')", "error: Cannot execute expression ' [$VALUE('f.txt', 'k')]'. "
                                 "(Expression does not evaluate.)"},
        {"$VALUE('f.txt', 'a')", "error: Cannot execute expression ' [$VALUE('f.txt', 'b') + "
                                 "1]'. (Expression does not evaluate.)"},
        // EVAL of the text that VALUE reads: the VALUE inside the deepest EVAL is refused.
        {"$EVAL($VALUE('f.txt', 's'))", "error: Cannot execute expression "
                                        "'[$EVAL($VALUE(\"f.txt\", \"s\"))]'. (Expression does "
                                        "not evaluate.)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(value(c.text), c.value);
        expectInnermostReport("Failed to execute function $VALUE().", kTooManyEvaluations);
    }
}

TEST_F(CExpEvalControlTest, EvalOfItsOwnTextFailsCleanly) {
    _evaluator.registerFunction("SELF",
                                [](CExpEval&, qel::CMultiVariant& results, qel::CMultiVariant&) {
                                    results.push_back(text("[$EVAL($SELF())]"));
                                });
    EXPECT_EQ(value("$EVAL($SELF())"),
              "error: Cannot execute expression '[$EVAL($SELF())]'. (Expression does not "
              "evaluate.)");
    expectInnermostReport("Failed to execute function $EVAL().", kTooManyEvaluations);
}
