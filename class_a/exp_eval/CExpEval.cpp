// class_a/exp_eval/CExpEval.cpp
#include "class_a/exp_eval/CExpEval.h"

#include "class_a/exp_eval/CNodeBase.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/qel_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace qel {

namespace {

// The order in which operator texts are tried: longer texts before their prefixes.
struct OperatorText {
    const char* text;
    // Must equal the length of the text, because _readOperator compares and then erases exactly
    // this many characters.
    size_t length;
    COperator::Code code;
};
// _readOperator takes the first entry that matches. With "<" ahead of "<=", the text "a<=b" would
// be read as Less followed by Assign.
constexpr std::array<OperatorText, 24> kOperatorTexts = {{
    {"<=", 2, COperator::LessEqual}, {"<", 1, COperator::Less},
    {"$", 1, COperator::Function},   {">=", 2, COperator::GreaterEqual},
    {">", 1, COperator::Greater},    {"+", 1, COperator::Add},
    {"-", 1, COperator::Subtract},   {"*", 1, COperator::Multiply},
    {"/", 1, COperator::Divide},     {"(", 1, COperator::Open},
    {")", 1, COperator::Close},      {"&&", 2, COperator::And},
    {"&", 1, COperator::BitAnd},     {"||", 2, COperator::Or},
    {"|", 1, COperator::BitOr},      {"!=", 2, COperator::NotEqual},
    {"!", 1, COperator::Not},        {"==", 2, COperator::Equal},
    {"=", 1, COperator::Assign},     {"^", 1, COperator::BitXor},
    {"~", 1, COperator::Invert},     {"?", 1, COperator::Conditional},
    {":", 1, COperator::Colon},      {",", 1, COperator::Comma},
}};

void trimOperand(std::string& operand) {
    qel_text::trimLeft(operand, ' ');
    qel_text::trimLeft(operand, '\t');
    qel_text::trimRight(operand, ' ');
    qel_text::trimRight(operand, '\t');
}

// The depth of the trees that the postfix tokens make, followed token by token as the node
// factory stacks them (CNodeBaseFactory): a node lies one level above its deepest child, a call
// two above its deepest argument (the call, then its argument list, whose items lie side by
// side). Interpretation recurses once per level.
class NestingGauge {
public:
    /// False when the token's node lies deeper than the limit.
    bool operand(const CToken& token) {
        // An operand is a leaf of depth 1. The name flag marks where the arguments of a later call
        // stop.
        return _push(1, token.value().subtype().value() == CVariantSubType::FUNCTION_NAME);
    }
    bool op(int code) {
        switch (code) {
        case COperator::Unknown:
            return true;
        case COperator::Function:
        case COperator::ExtraFunction: {
            uint32_t list = 1; // the item that ends the list
            // Commas leave no token, so the arguments lie side by side above the function name and
            // are popped until that name appears. For the tokens F 1 2 $ the list becomes 1 + 1 =
            // 2 and the call 1 + max(1, 2) = 3; without arguments the list stays 1 and the call is
            // 2.
            while (!_stack.empty() && !_stack.back().name)
                list = std::max(list, _pop() + 1);
            const uint32_t name = _pop();
            // Pushed without the name flag, so that a finished inner call counts as an ordinary
            // argument of the call around it.
            return _push(1 + std::max(name, list), false);
        }
        case COperator::Not:
        case COperator::Negate:
        case COperator::Invert:
            return _push(1 + _pop(), false);
        // Takes three operands, the false branch on top, since ":" leaves no token of its own. The
        // extra level is the node that holds both branches: with three plain operands the branches
        // have depth 2 and the conditional 3.
        case COperator::Conditional: {
            const uint32_t whenFalse = _pop();
            const uint32_t branches = 1 + std::max(whenFalse, _pop());
            return _push(1 + std::max(branches, _pop()), false);
        }
        default: {
            const uint32_t right = _pop();
            return _push(1 + std::max(right, _pop()), false);
        }
        }
    }

private:
    struct Node {
        uint32_t depth;
        bool name; // a function name, where a call's arguments end
    };

    // An empty stack counts as depth 0, so an operator that lacks operands is still measured
    // without an error here; a lone "+" gets depth 1.
    uint32_t _pop() {
        if (_stack.empty())
            return 0;
        const uint32_t depth = _stack.back().depth;
        _stack.pop_back();
        return depth;
    }
    // The node is recorded even when it is too deep. The limit itself is allowed: depth 1000
    // passes and 1001 returns false.
    bool _push(uint32_t depth, bool name) {
        _stack.push_back({depth, name});
        return depth <= CExpEval::kMaxNesting;
    }

    std::vector<Node> _stack;
};

// The postfix list with the depth of its trees: a token that makes a tree deeper than the
// limit throws, so that no such tree is ever built.
class PostfixWriter {
public:
    // The callback must not return: the writer has no stop of its own and would go on adding
    // tokens. The list is held by reference, so it has to outlive the writer.
    PostfixWriter(std::list<CToken>& postfix, std::function<void()> tooDeep)
        : _postfix(postfix), _tooDeep(std::move(tooDeep)) {}

    // An operand right after "$" is a function name, kept as written; any other operand
    // deduces its type from its text.
    void operand(std::string& operand, bool afterFunction) {
        trimOperand(operand);
        // Blanks alone make no token, as in the gap between ")" and "+" in "(a) + b".
        if (!operand.empty()) {
            if (afterFunction) {
                CVariant name(CVariantType(CVariantType::STRING), operand);
                name.setSubtype(CVariantSubType::FUNCTION_NAME);
                // Tokens go in at the front, so the list runs from last to first and nodeFactory
                // has to walk it backwards.
                _postfix.push_front(CToken(name));
            } else {
                _postfix.push_front(CToken(CVariant(CVariantType(CVariantType::UNKNOWN), operand)));
            }
            if (!_gauge.operand(_postfix.front()))
                _tooDeep();
        }
        // The buffer belongs to parse, which goes on appending to it; without the clearing, the
        // next operand would begin with this one's text.
        operand.clear();
    }
    void op(int code) {
        _postfix.push_front(CToken(COperator(code)));
        if (!_gauge.op(code))
            _tooDeep();
    }

private:
    std::list<CToken>& _postfix;
    std::function<void()> _tooDeep;
    NestingGauge _gauge;
};

// Apart from callback, whose frame nested evaluations stack.
[[noreturn, gnu::noinline, gnu::cold]] void failUnknownFunction(const std::string& name) {
    QEL_THROW_STATIC(CException, "CExpEval::callback", CMessage("Runtime error."),
                     CMessage("Unknown function '%1'.") << name);
}

// Comma and colon only separate operands. Their work is done once they have pushed tighter
// operators out of the stack, so they are dropped instead of becoming tokens.
bool reachesPostfix(int code) {
    return code != COperator::Comma && code != COperator::Colon;
}

} // namespace

// The controller is kept as a plain pointer and is not deleted by this class. The cipher gets no
// key here; initCipher does that.
CExpEval::CExpEval(CMasterController* controller) : _controller(controller) {
    struct Entry {
        const char* name;
        BuiltinFunction function;
    };
    // Several names may share one function, as INT and INTEGER do. A name listed twice would keep
    // the later function, because registration overwrites.
    static const Entry kBuiltins[] = {
        {"COND", _cond},
        {"UCASE", _ucase},
        {"LCASE", _lcase},
        {"BASE64.ENCODE", _base64Encode},
        {"BASE64.DECODE", _base64Decode},
        {"ENCRYPT", _encrypt},
        {"SENCRYPT", _sencrypt},
        {"DECRYPT", _decrypt},
        {"SDECRYPT", _sdecrypt},
        {"MD5", _md5},
        {"SHA1", _sha1},
        {"USLEEP", _usleep},
        {"DATE", _date},
        {"TIME", _time},
        {"DAY", _day},
        {"MONTH", _month},
        {"YEAR", _year},
        {"IP", _ip},
        {"IP.MAP", _map_address},
        {"IP.UNMAP", _unmap_address},
        {"BOOL", _bool},
        {"INT", _int},
        {"INTEGER", _int},
        {"MAC", _bytes},
        {"BYTES", _bytes},
        {"STR", _str},
        {"STRING", _str},
        {"TEXT", _text},
        {"EVAL", _eval},
        {"VALUE", _value},
        {"LEFT", _left},
        {"MID", _mid},
        {"RIGHT", _right},
        {"LEN", _len},
        {"INSTR", _instr},
        {"STARTSWITH", _startswith},
        {"IF", _if},
        {"PRINT", _print},
        {"LOG", _log},
        {"DEFAULT", _default},
        {"FILE.EXISTS", _fileExists},
        {"MATCH", _match},
        {"UNKNOWN", _unknown},
        {"TIME.UTC", _timeUTC},
        {"TIME.FORMAT.UTC", _timeFormatUTC},
        {"TIME.FORMAT.LOCAL", _timeFormatLocal},
    };
    // During construction the virtual call reaches this class's registerFunction, even when a
    // derived evaluator is being built; an override there does not see the built-ins.
    for (const Entry& entry : kBuiltins)
        registerFunction(entry.name, entry.function);
}

CExpEval::~CExpEval() = default;

void CExpEval::_fail(const CThrowSite& site, const char* method, const CMessage& message,
                     const CMessage& reason) const {
    // typeid on *this gives the dynamic type, so an error raised in a derived evaluator carries
    // the derived class's name.
    throwException<CException>(site, demangle(typeid(*this).name()), method, message, reason,
                               CException::Error, this);
}

void CExpEval::_fail(const CThrowSite& site, const char* method, const char* message,
                     const char* reason) const {
    _fail(site, method, CMessage(message), CMessage(reason));
}

CSyntaxTreeProxyPtr CExpEval::compile(std::string text) {
    std::list<CToken> postfix;
    parse(text, postfix);
    CNodeBaseFactoryPtr factory = nodeFactory(postfix);
    auto proxy = std::make_unique<CSyntaxTreeProxy>(factory, postfix);
    CSyntaxTreeProxyPtr tree(proxy.get());
    // Released only after the tree has taken the pointer: a throw before that still frees the
    // proxy, and without the release two owners would delete it.
    proxy.release();
    return tree;
}

void CExpEval::execute(CMultiVariant& results, const CSyntaxTreeProxyPtr& tree) {
    if (!tree.isValid())
        _fail(QEL_SITE, "CExpEval::execute", "Cannot execute expression.", "Invalid syntax tree.");
    const CSyntaxTreeProxy* proxy = tree.get();
    // The bool that interpret returns is ignored, so a root that reports false does not keep the
    // following roots from running.
    for (int index = 0; index < proxy->count(); ++index)
        proxy->find(index).get()->interpret();
    proxy->results(results);
    if (results.empty())
        _fail(QEL_SITE, "CExpEval::execute", "No result calculated.",
              "Expression evaluates to nothing.");
}

void CExpEval::execute(CVariant& result, const CSyntaxTreeProxyPtr& tree) {
    CMultiVariant results;
    execute(results, tree);
    // The overload called above is virtual. Should an override return no results without throwing,
    // this check still keeps back() from being called on an empty list.
    if (results.empty())
        _fail(QEL_SITE, "CExpEval::execute", "No result calculated.",
              "Expression evaluates to nothing.");
    // Results hold the last top-level expression first, so for "1,2" they are 2, 1 and the back is
    // 1. The caller's variable is written only on success.
    result = results.back();
}

void CExpEval::registerFunction(const std::string& name, BuiltinFunction function) {
    _functions[name] = function;
}

COperator CExpEval::_readOperator(std::string& text, size_t position, bool& afterOperator) {
    for (const OperatorText& op : kOperatorTexts) {
        if (text.compare(position, op.length, op.text) == 0) {
            // Erasing moves the rest of the text up to the position, so the caller must not
            // advance after an operator: in "a+b" at position 1 the text becomes "ab" and position
            // 1 is already "b".
            text.erase(position, op.length);
            afterOperator = true;
            return COperator(static_cast<int>(op.code));
        }
    }
    // The hook has to see the flag as the previous token left it, so this call comes before the
    // update below.
    const bool extra = isExtraOperator(afterOperator, text.substr(position));
    // Spaces after an operator keep the flag set; the first other character clears it.
    afterOperator = afterOperator && position < text.size() && text[position] == ' ';
    return COperator(static_cast<int>(extra ? COperator::ExtraFunction : COperator::Unknown));
}

// Turns infix into postfix: operands go to the list at once, while operators wait on a stack until
// a looser operator, a ")" or the end of the text releases them. The text is consumed on the way,
// so the copy in original serves the error messages.
void CExpEval::parse(std::string text, std::list<CToken>& postfix) {
    const std::string original = text;
    qel_text::trimLeft(text, ' ');
    qel_text::trimLeft(text, '[');
    qel_text::trimRight(text, ' ');
    qel_text::trimRight(text, ']');
    postfix.clear();
    // A text of nothing but blanks and outer brackets returns here with an empty list and no
    // error, whereas "()" runs through the loop and is refused by _isUsable at the end.
    if (text.empty())
        return;

    PostfixWriter writer(postfix, [&] {
        _fail(QEL_SITE, "CExpEval::parse", CMessage("Cannot parse expression '%1'.") << original,
              CMessage("Expression nests deeper than %1 levels.") << kMaxNesting);
    });
    std::string operand;
    bool inQuotes = false;
    int previous = COperator::Assign; // the start of the text counts as following "="
    bool afterFunction = false;
    bool afterOperator = true;
    size_t position = 0;
    size_t extraAt = std::string::npos;
    std::deque<int> stack;

    while (position < text.size()) {
        // Inside quotes no operator is looked for, so "a+b" in quotes remains one operand. The
        // quote characters stay in its text.
        int code = inQuotes ? static_cast<int>(COperator::Unknown)
                            : _readOperator(text, position, afterOperator).code();
        // An extra operator consumes no text: asked again at the same place, it is text.
        if (code == COperator::ExtraFunction && (afterFunction || position == extraAt))
            code = COperator::Unknown;
        if (code == COperator::ExtraFunction)
            extraAt = position;
        if (code == COperator::Unknown) {
            // Both quote characters switch the one quote state.
            const char c = text[position];
            if (c == '"' || c == '\'')
                inQuotes = !inQuotes;
            operand += c;
            previous = COperator::Unknown;
            ++position;
            continue;
        }
        // The operator ends the operand collected so far. It is written first, so that it precedes
        // any operator released below, and while afterFunction still describes the token before
        // it.
        writer.operand(operand, afterFunction);
        // A minus directly after another operator, an opening parenthesis or the start of the text
        // is a sign: "2*-3" gives Negate, while "2-3" and "(2)-3" give Subtract.
        if (code == COperator::Subtract && previous != COperator::Unknown &&
            previous != COperator::Close)
            code = COperator::Negate;
        // Set after the change to Negate, so a second minus, as in "--2", is taken as a sign too.
        previous = code;
        afterFunction = code == COperator::Function;
        if (code == COperator::Open) {
            stack.push_back(code);
        } else if (code == COperator::Close) {
            while (!stack.empty()) {
                const int top = stack.back();
                stack.pop_back();
                if (top == COperator::Open)
                    break;
                if (reachesPostfix(top))
                    writer.op(top);
            }
        } else {
            // Only strictly tighter operators leave the stack first: every code is a level of
            // its own and equal codes group to the right (8 - 2 - 1 is 8 - (2 - 1)). Stored
            // expressions and peers rely on this grouping; it is deliberate.
            while (!stack.empty() && stack.back() < code) {
                // Nothing here tests for Open. The loop stops at a parenthesis only because its
                // code is not below the incoming one; a new operator code must keep to that, or
                // the parenthesis would be popped and written as a token.
                const int top = stack.back();
                stack.pop_back();
                if (reachesPostfix(top))
                    writer.op(top);
            }
            stack.push_back(code);
        }
    }
    // The last operand has no operator after it to flush it, and it must be in the list before the
    // operators that still wait.
    writer.operand(operand, afterFunction);

    while (!stack.empty()) {
        const int top = stack.back();
        stack.pop_back();
        // Close removes its Open, so one found here was never closed: for "(1+2" the Add is
        // written first and then the Open throws.
        if (top == COperator::Open)
            _fail(QEL_SITE, "CExpEval::parse",
                  CMessage("Cannot parse expression '%1'.") << original,
                  CMessage("Mismatched parentheses."));
        if (reachesPostfix(top))
            writer.op(top);
    }
    _isUsable(original, postfix);
}

void CExpEval::_isUsable(const std::string& text, const std::list<CToken>& postfix) {
    if (postfix.empty())
        QEL_THROW_STATIC(CException, "CExpEval::_isUsable", CMessage("Invalid expression."),
                         CMessage("Expression '%1' evaluates to nothing.") << text);
}

CNodeBaseFactoryPtr CExpEval::nodeFactory(std::list<CToken>& postfix) {
    auto owner = std::make_unique<CNodeBaseFactory>(this);
    CNodeBaseFactoryPtr factory(owner.get());
    // The smart pointer has taken over by now, so the raw pointer only borrows the factory and
    // stays valid while that pointer is in scope, including in the handler below.
    CNodeBaseFactory* raw = owner.release();
    try {
        // Backwards through the list is postfix order: "1+2" is stored as + 2 1 and created as 1,
        // 2, +, so operands exist before their operator.
        for (auto it = postfix.rbegin(); it != postfix.rend(); ++it)
            raw->create(*it);
    } catch (...) {
        // Nothing owns the stacked nodes yet.
        while (CNodeBase* node = raw->pop())
            std::unique_ptr<CNodeBase> discarded(node);
        // Rethrown only after the stack is empty; the unwinding then releases the factory itself.
        throw;
    }
    return factory;
}

// parse asks this, through _readOperator, at each place outside quotes where no operator text
// matches. An override that returns true makes the place an ExtraFunction, at most once per
// position.
bool CExpEval::isExtraOperator(bool, const std::string&) {
    return false;
}

void CExpEval::initCipher() {
    // A named local, so that the bytes data() points to live until init has returned. The key is
    // read at this moment; a later change in the controller needs another call.
    const CHexStore key = _controller != nullptr ? _controller->sharedServerKey() : CHexStore();
    _cipher.init(key.data(), key.size());
}

std::vector<std::string> CExpEval::functionNames() const {
    std::vector<std::string> names;
    names.reserve(_functions.size());
    for (const auto& entry : _functions)
        names.push_back(entry.first);
    return names;
}

void CExpEval::callback(CMultiVariant& results, std::string name, CMultiVariant& arguments) {
    // The match is exact and case-sensitive. The built-in names are registered in upper case, so a
    // caller has to fold the name beforehand.
    const auto it = _functions.find(name);
    if (it == _functions.end())
        failUnknownFunction(name);
    it->second(*this, results, arguments);
}

std::string CExpEval::listText(const CMultiVariant& values) {
    return values.toString();
}

void CExpEval::_getOperands(const COperator& op, CVariant& first, CVariant& second,
                            CMultiVariant& stack) {
    if (stack.empty()) {
        if (op.code() == COperator::Function)
            QEL_THROW_STATIC(CException, "CExpEval::_getOperands",
                             CMessage("Failed to execute expression."),
                             CMessage("Operator %1 requires a function name.") << op.toString());
        QEL_THROW_STATIC(CException, "CExpEval::_getOperands",
                         CMessage("Failed to execute expression."),
                         CMessage("Operator %1 requires at least one operand.") << op.toString());
    }
    first.clear();
    // The top is the operand pushed last: with 8 and then 2 on the stack for "8-2", first is 2 and
    // second is 8.
    first = stack.back();
    stack.pop_back();
    // A one-operand operator leaves second unchanged. When the second operand is missing, the
    // first has already been taken off the stack by the time of the throw.
    if (op.takesTwoOperands()) {
        if (stack.empty())
            QEL_THROW_STATIC(CException, "CExpEval::_getOperands",
                             CMessage("Failed to execute expression."),
                             CMessage("Operator %1 requires two operands.") << op.toString());
        second.clear();
        second = stack.back();
        stack.pop_back();
    }
}

} // namespace qel
