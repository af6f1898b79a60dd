// class_a/exp_eval/CExpEvalStrings.cpp
// The text functions of CExpEval: UCASE, LCASE, LEN, LEFT, RIGHT, MID, INSTR, STARTSWITH and
// MATCH with its wildcard matcher.
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/CFunctionArguments.h"
#include "class_a/standard/qel_text.h"

#include <cctype>
#include <cstdint>
#include <string>

namespace qel {

namespace {

using T = CVariantType;

// A string variant given the text as assignment does: blanks, tabs, apostrophes and double
// quotes at the ends go.
CVariant stringValue(const std::string& text) {
    CVariant value{CVariantType(T::STRING)};
    value = text;
    return value;
}

template <int (*Convert)(int)>
void changeCase(CMultiVariant& results, CMultiVariant& arguments, const char* name,
                const char* method) {
    CFunctionArguments args(arguments, name, method);
    args.require();
    while (!args.empty()) {
        CVariant value = args.pop();
        if (value.type().value() == T::STRING) {
            std::string text = value.string();
            for (char& c : text)
                c = static_cast<char>(Convert(static_cast<unsigned char>(c)));
            value = text;
        }
        results.push_back(value);
    }
}

// The pattern language of MATCH. A pattern is checked as a whole first, so that a set without
// its closing "]" fails whether or not the match reaches it.
class WildcardPattern {
public:
    explicit WildcardPattern(const std::string& pattern) : _p(pattern) {}

    // The position of a set's "[" whose "]" is missing, or npos.
    size_t unclosedSet() const {
        for (size_t i = 0; i < _p.size();) {
            if (_p[i] == '\\') {
                i += 2;
            } else if (_p[i] == '[') {
                const size_t close = _p.find(']', setStart(i));
                if (close == std::string::npos)
                    return i;
                i = close + 1;
            } else {
                ++i;
            }
        }
        return std::string::npos;
    }

    // Anchored at both ends; the star loop is the text module's, the elements are ours.
    bool matches(const std::string& text) const {
        return qel_text::starMatch(_p, text, [this](size_t& p, char c) { return element(p, c); });
    }

private:
    size_t setStart(size_t open) const {
        size_t start = open + 1;
        if (start < _p.size() && _p[start] == '^')
            ++start;
        return start;
    }

    // Matches the element at p against one byte and moves p past the element.
    bool element(size_t& p, char c) const {
        const char e = _p[p];
        if (e == '?') {
            ++p;
            return true;
        }
        if (e == '\\') {
            if (p + 1 >= _p.size()) { // a trailing backslash matches nothing
                p = _p.size();
                return false;
            }
            p += 2;
            return _p[p - 1] == c;
        }
        if (e == '[') {
            const bool negated = _p[p + 1] == '^';
            const size_t start = setStart(p);
            const size_t close = _p.find(']', start);
            p = close + 1;
            return inSet(start, close, c) != negated;
        }
        ++p;
        return e == c;
    }

    // Members stand for themselves; "x-y" is the range from x to y (bytes compared as signed
    // values), and a further "-" starts a range from y. A "-" without a lower end matches
    // nothing and uses up the byte after it; a "-" right before "]" adds nothing.
    bool inSet(size_t start, size_t close, char c) const {
        const auto value = static_cast<signed char>(c);
        bool found = false;
        bool haveLower = false;
        signed char lower = 0;
        for (size_t k = start; k < close;) {
            if (_p[k] == '-') {
                if (k + 1 >= close) {
                    ++k;
                } else if (!haveLower) {
                    k += 2;
                } else {
                    const auto upper = static_cast<signed char>(_p[k + 1]);
                    found = found || (value >= lower && value <= upper);
                    lower = upper;
                    k += 2;
                }
                continue;
            }
            lower = static_cast<signed char>(_p[k]);
            haveLower = true;
            found = found || lower == value;
            ++k;
        }
        return found;
    }

    const std::string& _p;
};

} // namespace

void CExpEval::_ucase(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    changeCase<std::toupper>(results, arguments, "UCASE", "CExpEval::_ucase");
}

void CExpEval::_lcase(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    changeCase<std::tolower>(results, arguments, "LCASE", "CExpEval::_lcase");
}

void CExpEval::_len(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "LEN", "CExpEval::_len");
    args.require();
    while (!args.empty()) {
        const CVariant text = stringValue(args.pop().string());
        results.push_back(CVariant(static_cast<int64_t>(text.string().size())));
    }
}

void CExpEval::_left(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "LEFT", "CExpEval::_left");
    const CVariant text = stringValue(args.pop().string());
    const auto count = static_cast<int32_t>(args.pop().integer());
    args.end();
    const std::string& whole = text.string();
    const int64_t length = static_cast<int64_t>(whole.size());
    CVariant piece(text.type());
    piece = count < 0 || count >= length ? whole : whole.substr(0, static_cast<size_t>(count));
    results.push_back(piece);
}

void CExpEval::_right(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "RIGHT", "CExpEval::_right");
    const CVariant text = stringValue(args.pop().string());
    const auto count = static_cast<int32_t>(args.pop().integer());
    args.end();
    const std::string whole = text.string();
    // A negative count would start beyond the end of the text.
    if (count < 0)
        args.fail(QEL_SITE, CMessage("Count %1 is out of bounds in string %2.") << count << whole);
    int64_t start = static_cast<int64_t>(whole.size()) - count;
    if (start < 0)
        start = 0;
    CVariant piece(text.type());
    piece = whole.substr(static_cast<size_t>(start));
    results.push_back(piece);
}

void CExpEval::_mid(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "MID", "CExpEval::_mid");
    const CVariant text = stringValue(args.pop().string());
    const auto start = static_cast<uint32_t>(args.pop().integer());
    const auto count = static_cast<int32_t>(args.pop().integer());
    args.end();
    const std::string whole = text.string();
    // An empty text has no position at all.
    if (whole.empty() || start > whole.size() - 1)
        args.fail(QEL_SITE,
                  CMessage("Position %1 is out of bounds in string %2.") << start << whole);
    CVariant piece(text.type());
    piece = count < 0 ? whole.substr(start) : whole.substr(start, static_cast<size_t>(count));
    results.push_back(piece);
}

void CExpEval::_instr(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "INSTR", "CExpEval::_instr");
    const std::string text = args.pop().string();
    const std::string part = args.pop().string();
    args.end();
    const size_t position = text.find(part);
    results.push_back(
        CVariant(position == std::string::npos ? int64_t{-1} : static_cast<int64_t>(position)));
}

void CExpEval::_startswith(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "STARTSWITH", "CExpEval::_startswith");
    const std::string text = args.pop().string();
    const std::string prefix = args.pop().string();
    args.end();
    CVariant result;
    if (text.compare(0, prefix.size(), prefix) == 0 && text.size() >= prefix.size())
        result = prefix;
    results.push_back(result);
}

void CExpEval::_match(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "MATCH", "CExpEval::_match");
    const CVariant value = args.pop();
    const std::string pattern = args.pop().string();
    args.end();
    const WildcardPattern matcher(pattern);
    if (matcher.unclosedSet() != std::string::npos)
        args.fail(QEL_SITE, CMessage("Pattern '%1' has a set without its closing ']'.") << pattern);
    results.push_back(matcher.matches(value.string()) ? value : CVariant());
}

} // namespace qel
