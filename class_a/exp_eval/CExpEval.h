// class_a/exp_eval/CExpEval.h
#pragma once
#include "class_a/exp_eval/CMultiVariant.h"
#include "class_a/exp_eval/CNodeBaseFactory.h"
#include "class_a/exp_eval/COperator.h"
#include "class_a/exp_eval/CSyntaxTreeProxy.h"
#include "class_a/exp_eval/CToken.h"
#include "class_a/security/CBlowfish.h"
#include "class_a/standard/CNRMutex.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace qel {

class CMasterController;

/// Turns expression texts into syntax trees and runs them; owns the registry of built-in
/// functions and the cipher they use. Keeps no state of a particular expression.
class CExpEval {
public:
    /// A built-in function: appends its values to the results; the arguments are a stack whose
    /// back is the first argument as written.
    using BuiltinFunction = void (*)(CExpEval& evaluator, CMultiVariant& results,
                                     CMultiVariant& arguments);

    /// The deepest tree a text may give, in levels of nodes (a call counts two: the call and
    /// its argument list); interpretation recurses once per level.
    static constexpr uint32_t kMaxNesting = 1000;
    /// How deeply EVAL and VALUE may run expressions inside expressions on one thread.
    static constexpr uint32_t kMaxNestedEvaluations = 16;

    explicit CExpEval(CMasterController* controller);
    CExpEval(const CExpEval&) = delete;
    CExpEval& operator=(const CExpEval&) = delete;
    virtual ~CExpEval();

    /// Parses the text and builds its tree; a text without tokens after its brackets gives a
    /// tree without roots.
    virtual CSyntaxTreeProxyPtr compile(std::string text);
    /// Interprets every root; the results hold the last top-level expression first.
    virtual void execute(CMultiVariant& results, const CSyntaxTreeProxyPtr& tree);
    /// The value of the first top-level expression.
    virtual void execute(CVariant& result, const CSyntaxTreeProxyPtr& tree);
    /// Stores the function under the name, replacing a function registered before.
    virtual void registerFunction(const std::string& name, BuiltinFunction function);
    /// Infix text to postfix tokens; the list holds them last token first.
    virtual void parse(std::string text, std::list<CToken>& postfix);
    /// Hands the tokens to a new factory in postfix order; its stack then holds the roots.
    virtual CNodeBaseFactoryPtr nodeFactory(std::list<CToken>& postfix);
    /// A hook for an operator without text; this evaluator never reports one.
    virtual bool isExtraOperator(bool previousWasOperator, const std::string& rest);

    CMasterController* controller() const { return _controller; }
    CBlowfish& cipher() { return _cipher; }
    /// Keys the cipher with the controller's shared server key.
    void initCipher();
    /// The registered names in ascending byte order.
    std::vector<std::string> functionNames() const;

    /// Runs the function registered under the name; an unknown name throws "Runtime error.".
    void callback(CMultiVariant& results, std::string name, CMultiVariant& arguments);
    /// The values' texts joined by ",".
    static std::string listText(const CMultiVariant& values);
    /// Takes an operator's operands off a stack whose top is the back: the first operand is
    /// the top, the second the value below it (two-operand operators only).
    static void _getOperands(const COperator& op, CVariant& first, CVariant& second,
                             CMultiVariant& stack);

    /// Recognises the operator at the position and erases its text; code 0 when there is none.
    /// The flag tells whether the previous token was an operator.
    COperator _readOperator(std::string& text, size_t position, bool& afterOperator);
    /// An empty postfix list throws "Invalid expression.".
    static void _isUsable(const std::string& text, const std::list<CToken>& postfix);
    /// Reads a value file (opened read-only): the value of the key's line, else of the last
    /// "<default>" line; false when there is neither.
    static bool _readValue(std::string path, std::string key, std::string& value);

    // The built-in functions (registered by the constructor).
    static void _cond(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _ucase(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _lcase(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _base64Encode(CExpEval& evaluator, CMultiVariant& results,
                              CMultiVariant& arguments);
    static void _base64Decode(CExpEval& evaluator, CMultiVariant& results,
                              CMultiVariant& arguments);
    static void _encrypt(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _sencrypt(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _decrypt(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _sdecrypt(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _md5(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _sha1(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _usleep(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _date(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _time(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _day(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _month(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _year(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _ip(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _map_address(CExpEval& evaluator, CMultiVariant& results,
                             CMultiVariant& arguments);
    static void _unmap_address(CExpEval& evaluator, CMultiVariant& results,
                               CMultiVariant& arguments);
    static void _bool(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _int(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _bytes(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _str(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _text(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _eval(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _value(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _left(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _mid(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _right(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _len(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _instr(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _startswith(CExpEval& evaluator, CMultiVariant& results,
                            CMultiVariant& arguments);
    static void _if(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _print(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _log(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _default(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _fileExists(CExpEval& evaluator, CMultiVariant& results,
                            CMultiVariant& arguments);
    static void _match(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _unknown(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _timeUTC(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments);
    static void _timeFormatUTC(CExpEval& evaluator, CMultiVariant& results,
                               CMultiVariant& arguments);
    static void _timeFormatLocal(CExpEval& evaluator, CMultiVariant& results,
                                 CMultiVariant& arguments);

private:
    /// A path from data inside the controller's storage folder (the current folder without a
    /// controller); absolute paths and ".." are refused with the function's message.
    std::string _dataPath(const std::string& path, const char* name, const char* method) const;

    [[noreturn, gnu::noinline, gnu::cold]] void _fail(const CThrowSite& site, const char* method,
                                                      const CMessage& message,
                                                      const CMessage& reason) const;
    /// The same from the texts, built in this call's own frame: execute's frame, which nested
    /// evaluations stack, then holds no message objects.
    [[noreturn, gnu::noinline, gnu::cold]] void _fail(const CThrowSite& site, const char* method,
                                                      const char* message,
                                                      const char* reason) const;

    std::map<std::string, BuiltinFunction> _functions;
    CMasterController* _controller;
    CBlowfish _cipher;
    // Serialises the cipher functions: each buffer operation rewrites the working vector.
    CNRMutex _cipherLock;
};

} // namespace qel
