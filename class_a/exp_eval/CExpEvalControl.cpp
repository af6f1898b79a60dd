// class_a/exp_eval/CExpEvalControl.cpp
// The control and environment functions of CExpEval: COND, IF, DEFAULT, EVAL, VALUE, PRINT,
// LOG, USLEEP and FILE.EXISTS, and the confinement of data paths.
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/CExpression.h"
#include "class_a/exp_eval/CFunctionArguments.h"
#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CSleep.h"
#include "class_a/standard/qel_text.h"
#include "platform/Files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {

namespace {

using T = CVariantType;

// Removes blanks, then tabs, at both ends.
void trimName(std::string& name) {
    qel_text::trimLeft(name, ' ');
    qel_text::trimLeft(name, '\t');
    qel_text::trimRight(name, ' ');
    qel_text::trimRight(name, '\t');
}

// Closes the descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor() {
        if (_fd >= 0)
            ::close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return _fd; }

private:
    int _fd;
};

// EVAL and VALUE calls running on this thread, each inside the one before.
thread_local uint32_t tNestedEvaluations = 0;

// The failures below are built apart from the callers' frames, which nested evaluations stack.
[[noreturn, gnu::noinline, gnu::cold]] void failTooDeep(const CFunctionArguments& args) {
    args.fail(QEL_SITE, CMessage("Evaluations nest deeper than %1 levels.")
                            << CExpEval::kMaxNestedEvaluations);
}

[[noreturn, gnu::noinline, gnu::cold]] void failNoResult(const CFunctionArguments& args,
                                                         const std::string& key) {
    args.fail(QEL_SITE,
              CMessage("Executing with argument '%1' returned an expression that gave no result.")
                  << key);
}

// Counts an EVAL or VALUE call while it runs; one more than the limit allows fails, so that a
// record whose expression reads itself ends with a failure instead of a stack overflow.
class NestedEvaluation {
public:
    explicit NestedEvaluation(const CFunctionArguments& args) {
        if (tNestedEvaluations >= CExpEval::kMaxNestedEvaluations)
            failTooDeep(args);
        ++tNestedEvaluations;
    }
    NestedEvaluation(const NestedEvaluation&) = delete;
    NestedEvaluation& operator=(const NestedEvaluation&) = delete;
    ~NestedEvaluation() { --tNestedEvaluations; }
};

} // namespace

std::string CExpEval::_dataPath(const std::string& path, const char* name,
                                const char* method) const {
    bool confined = path.empty() || (path.front() != '/' && path.front() != '\\');
    size_t start = 0;
    while (confined && start <= path.size()) {
        const size_t end = path.find_first_of("/\\", start);
        const size_t stop = end == std::string::npos ? path.size() : end;
        confined = path.compare(start, stop - start, "..") != 0;
        start = stop + 1;
    }
    const std::string base = _controller != nullptr ? _controller->storagePath() : std::string();
    const std::string full = base.empty() ? path : base + "/" + path;
    // Links are followed when the file is opened, so the target must stay in the folder too.
    if (confined)
        confined = platform::liesInside(base.empty() ? "." : base, full);
    if (!confined) {
        CMultiVariant none;
        CFunctionArguments(none, name, method)
            .fail(QEL_SITE, CMessage("Path '%1' leaves the data folder.") << path);
    }
    return full;
}

void CExpEval::_cond(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    while (!arguments.empty()) {
        if (arguments.back().boolean()) {
            results.push_back(arguments.back());
            return;
        }
        arguments.pop_back();
    }
    results.push_back(CVariant());
}

void CExpEval::_if(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "IF", "CExpEval::_if");
    CVariant condition = args.pop();
    const CVariant whenTrue = args.pop();
    const CVariant whenFalse = args.pop();
    args.end();
    condition.convertTo(CVariantType(T::BOOLEAN), CVariantSubType(0));
    results.push_back(condition.boolean() ? whenTrue : whenFalse);
}

void CExpEval::_default(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    if (arguments.empty())
        results.push_back(CVariant());
    else
        results = arguments;
}

void CExpEval::_eval(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "EVAL", "CExpEval::_eval");
    args.require();
    const NestedEvaluation nested(args);
    while (!args.empty()) {
        CExpression expression(&evaluator, args.pop().string());
        results.append(*expression);
    }
}

bool CExpEval::_readValue(std::string path, std::string key, std::string& value) {
    std::string content;
    if (const int error = platform::readRegularFile(path, content); error != 0)
        QEL_THROW_SYSTEM_STATIC(
            CException, "CExpEval::_readValue",
            CMessage("Failed to open file '%1' when executing function $VALUE().") << path,
            error);
    value.clear();
    bool found = false;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string name;
        qel_text::token(line, '=', name);
        trimName(name);
        if (name.empty() || name.front() == '#' || name.front() == ';')
            continue;
        if (name == "<default>") {
            qel_text::token(line, '=', value);
            found = true;
        } else if (name == key) {
            qel_text::token(line, '=', value);
            return true;
        }
    }
    return found;
}

void CExpEval::_value(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "VALUE", "CExpEval::_value");
    const std::string path = args.pop().string();
    const std::string key = args.pop().string();
    args.end();
    const NestedEvaluation nested(args);
    std::string value;
    if (!_readValue(evaluator._dataPath(path, "VALUE", "CExpEval::_value"), key, value))
        return;
    if (!value.empty() && !CExpression::isLiteralText(value)) {
        CExpression expression(&evaluator, value);
        const CMultiVariant& values = *expression;
        if (values.empty())
            failNoResult(args, key);
        results = values;
        return;
    }
    CVariant result;
    result = value;
    results.push_back(result);
}

void CExpEval::_print(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    if (arguments.empty()) {
        results.push_back(CVariant());
        return;
    }
    results = arguments;
    for (uint32_t number = 1; !arguments.empty(); ++number) {
        const CVariant value = arguments.back();
        arguments.pop_back();
        std::cerr << "arg_num=" << number << std::endl;
        std::cerr << "type=" << value.type().string() << std::endl;
        std::cerr << "value=" << value.string() << std::endl;
    }
    std::cerr << std::endl;
}

void CExpEval::_log(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments) {
    if (arguments.empty()) {
        results.push_back(CVariant());
        return;
    }
    results = arguments;
    std::string text;
    for (auto it = arguments.end(); it != arguments.begin();)
        text += (--it)->string();
    // The text is an argument, never the format: a "%1" in the data stays as it is.
    CMessage message("%1", "exp_eval");
    message << text;
    CMasterController* controller = evaluator.controller();
    CILogger* logger = controller != nullptr ? controller->logger() : nullptr;
    if (logger != nullptr)
        logger->log(CException::Audit, message, 0);
}

void CExpEval::_usleep(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "USLEEP", "CExpEval::_usleep");
    args.require();
    CVariant value = args.next();
    value.convertTo(CVariantType(T::INTEGER), CVariantSubType(0));
    args.pop();
    args.end();
    const auto microseconds = static_cast<int32_t>(value.integer());
    if (microseconds < 0)
        args.fail(QEL_SITE, CMessage("A pause of %1 microseconds is negative.") << microseconds);
    CSleep::microseconds(microseconds);
    results.push_back(CVariant(true));
}

void CExpEval::_fileExists(CExpEval& evaluator, CMultiVariant& results,
                           CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "FILE.EXISTS", "CExpEval::_fileExists");
    CVariant path{CVariantType(T::STRING)};
    path = args.pop().string();
    args.end();
    const std::string full =
        evaluator._dataPath(path.string(), "FILE.EXISTS", "CExpEval::_fileExists");
    // Without O_NONBLOCK a FIFO would hold the evaluation until a writer came.
    const Descriptor file(::open(full.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status = {};
    const bool readable =
        file.get() >= 0 && ::fstat(file.get(), &status) == 0 && !S_ISDIR(status.st_mode);
    results.push_back(CVariant(readable));
}

} // namespace qel
