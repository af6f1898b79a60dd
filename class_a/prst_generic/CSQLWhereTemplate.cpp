// class_a/prst_generic/CSQLWhereTemplate.cpp
#include "class_a/prst_generic/CSQLWhereTemplate.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/standard/qel_text.h"
#include "class_a/standard/qel_text_escape.h"

#include <algorithm>
#include <cctype>

namespace qel {

namespace {

// Reads a where template into tokens once, at construction, and later walks those tokens with a
// recursive descent parse that accepts only a condition over one class. The constructor expands
// escapes and notes which characters they gave; the scan stores a fault as an Invalid token
// instead of throwing, and the parse then refuses it. takePlaceholder turns a placeholder into a
// mark, so it must run before check: the parse takes a Mark as an operand but not a Placeholder.
// Token offsets index _text, which does not change after construction, so messages can quote the
// exact span.
const char* const kFailure = "Failed to create SQL where clause.";
const char* const kMethod = "CSQLWhereTemplate::check";
// Deeper nesting than any condition needs; it bounds the parse's recursion.
constexpr int kMaxDepth = 64;

bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// A '$' may continue a name but not start one: A$B is one word, while the '$' of $B becomes an
// Invalid token.
bool isNamePart(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Used by the scan alone, to tell LIKE'a%' from a prefixed literal such as n'a'. The parse
// compares words through _isWord.
bool isKeyword(const std::string& word) {
    for (const char* keyword : {"AND", "OR", "NOT", "LIKE", "ESCAPE", "IN", "IS"})
        if (qel_text::equalNoCase(word.c_str(), keyword))
            return true;
    return false;
}

// check gets its columns in upper case, so an unquoted name is folded before the lookup; a quoted
// name is looked up as written.
std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The end of the quoted text that starts at i (quote doubled inside), or npos.
size_t quotedEnd(const std::string& text, size_t i, std::string& value) {
    const char quote = text[i];
    for (size_t end = i + 1; end < text.size(); ++end) {
        if (text[end] != quote) {
            value += text[end];
            continue;
        }
        // A doubled quote stands for one quote of the value: 'it''s' reads as it's. The end
        // returned is the index just after the closing quote.
        if (end + 1 < text.size() && text[end + 1] == quote) {
            value += quote;
            ++end;
            continue;
        }
        return end + 1;
    }
    return std::string::npos;
}

} // namespace

CSQLWhereTemplate::CSQLWhereTemplate(const std::string& templ) {
    std::vector<bool> escaped;
    for (size_t i = 0; i < templ.size();) {
        if (templ[i] != '\\') {
            _text += templ[i++];
            escaped.push_back(false);
            continue;
        }
        // An escape is the backslash and one character, or four characters when an x follows the
        // backslash. The min below keeps an escape cut off by the end of the template inside the
        // text.
        size_t end = i + 2;
        if (i + 1 < templ.size() && (templ[i + 1] == 'x' || templ[i + 1] == 'X'))
            end = i + 4;
        end = std::min(end, templ.size());
        const std::string expanded = process_control_chars(templ.substr(i, end - i));
        _text += expanded;
        // One flag per resulting character, not per character read, keeps escaped aligned with
        // _text; _scan looks up both with the same index.
        escaped.insert(escaped.end(), expanded.size(), true);
        i = end;
    }
    _scan(escaped);
}

void CSQLWhereTemplate::_scan(const std::vector<bool>& escaped) {
    const std::string& s = _text;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            ++i;
            continue;
        }
        // Starts as a one-character operator, so the branches below set only what differs and the
        // one for '=' has nothing to do. Spans are half open and end after i, so the loop moves
        // forward on every token.
        Token token{Kind::Operator, i, i + 1, std::string(1, c)};
        if (c == '\'' || c == '"') {
            token.value.clear();
            token.end = quotedEnd(s, i, token.value);
            token.kind = c == '\'' ? Kind::Literal : Kind::QuotedName;
            // Without a closing quote the rest of the text belongs to the fault, and a real end
            // replaces npos so that the span can be quoted.
            if (token.end == std::string::npos)
                token = {Kind::Invalid, i, s.size(), std::string()};
        } else if (c == '[' && !escaped[i]) {
            // The value is the name between the brackets: [a] at 5 gives begin 5, end 8 and the
            // value a. A '[' inside a literal never gets here, as the quote branch has already
            // consumed it.
            const size_t close = s.find(']', i + 1);
            token = close == std::string::npos
                        ? Token{Kind::Invalid, i, i + 1, std::string()}
                        : Token{Kind::Placeholder, i, close + 1, s.substr(i + 1, close - i - 1)};
        } else if (isNameStart(c)) {
            while (token.end < s.size() && isNamePart(s[token.end]))
                ++token.end;
            token.kind = Kind::Word;
            token.value = s.substr(i, token.end - i);
            // A literal with a prefix (q'...', x'...', n'...') is not plain SQL text; a
            // keyword of the conditions may stand right before a literal.
            if (token.end < s.size() && (s[token.end] == '\'' || s[token.end] == '"') &&
                !isKeyword(token.value))
                token = {Kind::Invalid, i, token.end + 1, std::string()};
        } else if (isDigit(c)) {
            while (token.end < s.size() && isDigit(s[token.end]))
                ++token.end;
            if (token.end + 1 < s.size() && s[token.end] == '.' && isDigit(s[token.end + 1]))
                for (++token.end; token.end < s.size() && isDigit(s[token.end]);)
                    ++token.end;
            token.kind = Kind::Number;
            // Anything still touching the digits makes the whole run Invalid: 12.5 is a Number,
            // but 1., 1.2.3 and 12ab each become one Invalid token.
            if (token.end < s.size() && (isNamePart(s[token.end]) || s[token.end] == '.')) {
                token.kind = Kind::Invalid;
                while (token.end < s.size() && (isNamePart(s[token.end]) || s[token.end] == '.'))
                    ++token.end;
            }
            token.value = s.substr(i, token.end - i);
        } else if (c == '.') {
            token.kind = Kind::Dot;
        } else if (c == '(') {
            token.kind = Kind::Open;
        } else if (c == ')') {
            token.kind = Kind::Close;
        } else if (c == ',') {
            token.kind = Kind::Comma;
        } else if (c == '-') {
            // Minus is kept apart from Operator because it is accepted only as the sign of a
            // number: T.A = -5 passes, T.A - 5 is refused.
            token.kind = Kind::Minus;
            // A comment: what follows it would hide the caller's text.
            if (i + 1 < s.size() && s[i + 1] == '-')
                token = {Kind::Invalid, i, i + 2, std::string()};
        } else if (c == '=') {
        } else if (c == '<' || c == '>') {
            // Accepts <=, >= and <> as one token; the next branch does the same for !=, ^= and ~=.
            // A lone !, ^ or ~ falls through to Invalid.
            if (i + 1 < s.size() && (s[i + 1] == '=' || (c == '<' && s[i + 1] == '>')))
                token.end = i + 2;
        } else if ((c == '!' || c == '^' || c == '~') && i + 1 < s.size() && s[i + 1] == '=') {
            token.end = i + 2;
        } else {
            // ";", "?", "/*", "|", "+", a bracket an escape gave and every other character.
            token.kind = Kind::Invalid;
            if (c == '/' && i + 1 < s.size() && s[i + 1] == '*')
                token.end = i + 2;
        }
        if (token.kind == Kind::Operator)
            token.value = s.substr(i, token.end - i);
        i = token.end;
        _tokens.push_back(std::move(token));
    }
}

bool CSQLWhereTemplate::takePlaceholder(const std::string& name, size_t& begin, size_t& end) {
    for (Token& token : _tokens)
        if (token.kind == Kind::Placeholder && qel_text::equalNoCase(token.value, name)) {
            // The changed kind keeps the next call for the same name from finding this token
            // again, so repeated calls give repeated placeholders from left to right. The text
            // keeps its brackets; begin and end are set only on success.
            token.kind = Kind::Mark;
            begin = token.begin;
            end = token.end;
            return true;
        }
    return false;
}

size_t CSQLWhereTemplate::marks(const std::string& sql) {
    size_t count = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] == '?') {
            ++count;
        } else if (sql[i] == '\'' || sql[i] == '"') {
            std::string value;
            const size_t end = quotedEnd(sql, i, value);
            // An unclosed quote ends the count; the marks found before it are still returned.
            if (end == std::string::npos)
                break;
            // The loop's own increment then lands on the character after the closing quote. For A
            // = ? AND B = '?' the result is 1.
            i = end - 1;
        }
    }
    return count;
}

void CSQLWhereTemplate::check(const std::set<std::string>& columns,
                              const std::string& className) const {
    // Tested before the empty template, so a class without columns is refused even when there is
    // nothing to check.
    if (columns.empty())
        QEL_THROW(CPrstException<14>, kMethod, CMessage(kFailure),
                  CMessage("Class '%1' has no columns to check '%2' against.") << className
                                                                                 << _text);
    // A template that is empty or all blanks has no tokens and passes as no condition.
    if (_tokens.empty())
        return;
    const Check context{columns, className};
    size_t pos = 0;
    _condition(pos, context, 0);
    // The parse stops at the first token it cannot use. In T.A = 1 ) the condition ends before the
    // parenthesis, and only this test refuses it.
    if (pos < _tokens.size())
        _unexpected(pos);
}

// OR binds loosest, then AND, then NOT, each level calling the next. Chains are read in loops, so
// depth grows only with parentheses and function calls, not with the length of the condition.
void CSQLWhereTemplate::_condition(size_t& pos, const Check& check, int depth) const {
    _conjunction(pos, check, depth);
    while (_isWord(pos, "OR")) {
        ++pos;
        _conjunction(pos, check, depth);
    }
}

void CSQLWhereTemplate::_conjunction(size_t& pos, const Check& check, int depth) const {
    _negation(pos, check, depth);
    while (_isWord(pos, "AND")) {
        ++pos;
        _negation(pos, check, depth);
    }
}

void CSQLWhereTemplate::_negation(size_t& pos, const Check& check, int depth) const {
    while (_isWord(pos, "NOT"))
        ++pos;
    _predicate(pos, check, depth);
}

void CSQLWhereTemplate::_predicate(size_t& pos, const Check& check, int depth) const {
    // A parenthesis here groups a whole condition, never a single operand, so (T.A) = 1 is refused
    // at the closing parenthesis.
    if (_isKind(pos, Kind::Open)) {
        // The outermost level is 0, so 64 nested parentheses pass and the 65th is refused.
        // Function calls draw on the same limit.
        if (depth >= kMaxDepth)
            _unexpected(pos);
        ++pos;
        _condition(pos, check, depth + 1);
        _expect(pos, Kind::Close);
        return;
    }
    _operand(pos, check, depth);
    if (_isKind(pos, Kind::Operator)) {
        ++pos;
        _operand(pos, check, depth);
        return;
    }
    if (_isWord(pos, "IS")) {
        ++pos;
        if (_isWord(pos, "NOT"))
            ++pos;
        if (!_isWord(pos, "NULL"))
            _unexpected(pos);
        ++pos;
        return;
    }
    // After this NOT only LIKE or IN can follow; anything else ends in the refusal below, which
    // names the token after NOT.
    if (_isWord(pos, "NOT"))
        ++pos;
    if (_isWord(pos, "LIKE")) {
        ++pos;
        _operand(pos, check, depth);
        if (_isWord(pos, "ESCAPE")) {
            ++pos;
            _operand(pos, check, depth);
        }
        return;
    }
    if (!_isWord(pos, "IN"))
        _unexpected(pos);
    ++pos;
    _expect(pos, Kind::Open);
    // At least one operand is required, so IN () is refused. A sub-select fails here too, as
    // SELECT is not an operand.
    _operand(pos, check, depth);
    while (_isKind(pos, Kind::Comma)) {
        ++pos;
        _operand(pos, check, depth);
    }
    _expect(pos, Kind::Close);
}

void CSQLWhereTemplate::_operand(size_t& pos, const Check& check, int depth) const {
    if (pos >= _tokens.size())
        _unexpected(pos);
    const Token& token = _tokens[pos];
    switch (token.kind) {
    case Kind::Literal:
    case Kind::Number:
    case Kind::Mark:
        ++pos;
        return;
    case Kind::Minus:
        ++pos;
        if (!_isKind(pos, Kind::Number))
            _unexpected(pos);
        ++pos;
        return;
    case Kind::Word:
    case Kind::QuotedName:
        break;
    default:
        _unexpected(pos);
    }
    // An unquoted t or T is the alias, while a quoted one must be exactly "T".
    const bool alias = token.kind == Kind::Word ? qel_text::equalNoCase(token.value, "T")
                                                : token.value == "T";
    const bool dotted = _isKind(pos + 1, Kind::Dot);
    if (alias && dotted) {
        const size_t column = pos + 2;
        const bool named = _isKind(column, Kind::Word) || _isKind(column, Kind::QuotedName);
        // T.name is looked up as NAME, but T."name" as name, which a set of upper-case columns
        // does not hold.
        if (named && check.columns.count(_tokens[column].kind == Kind::Word
                                             ? upper(_tokens[column].value)
                                             : _tokens[column].value) != 0) {
            pos = column + 1;
            return;
        }
        std::string known;
        for (const std::string& c : check.columns)
            known += (known.empty() ? "" : ", ") + c;
        // Quotes the reference through its column name, or only through the dot when no name
        // follows it.
        const size_t end = named ? _tokens[column].end : _tokens[pos + 1].end;
        QEL_THROW(CPrstException<14>, kMethod, CMessage(kFailure),
                  CMessage("Unknown column '%1' of class '%2' in '%3'. Known columns are: %4.")
                      << _text.substr(token.begin, end - token.begin) << check.className
                      << _text << known);
    }
    if (dotted) {
        // Another alias or a table: named with its column.
        const size_t after = pos + 2;
        const bool named = _isKind(after, Kind::Word) || _isKind(after, Kind::QuotedName);
        _unexpectedText(token.begin, named ? _tokens[after].end : _tokens[pos + 1].end);
    }
    const bool function = token.kind == Kind::Word && _isKind(pos + 1, Kind::Open) &&
                          (_isWord(pos, "COALESCE") || _isWord(pos, "UPPER") ||
                           _isWord(pos, "LOWER"));
    // Any other bare word ends here, so T.A = NULL is refused while T.A IS NULL passes in
    // _predicate.
    if (!function || depth >= kMaxDepth)
        _unexpected(pos);
    // Skips the function name and its parenthesis. Arguments are operands themselves, so calls may
    // nest, one depth deeper each time.
    pos += 2;
    _operand(pos, check, depth + 1);
    while (_isKind(pos, Kind::Comma)) {
        ++pos;
        _operand(pos, check, depth + 1);
    }
    _expect(pos, Kind::Close);
}

// Only unquoted words count, so a quoted "AND" is a name and never joins two conditions.
bool CSQLWhereTemplate::_isWord(size_t pos, const char* word) const {
    return _isKind(pos, Kind::Word) && qel_text::equalNoCase(_tokens[pos].value.c_str(), word);
}

// False past the last token, which lets callers look at pos + 1 or pos + 2 without a bounds test
// of their own.
bool CSQLWhereTemplate::_isKind(size_t pos, Kind kind) const {
    return pos < _tokens.size() && _tokens[pos].kind == kind;
}

void CSQLWhereTemplate::_expect(size_t& pos, Kind kind) const {
    if (!_isKind(pos, kind))
        _unexpected(pos);
    ++pos;
}

void CSQLWhereTemplate::_unexpected(size_t pos) const {
    if (pos >= _tokens.size())
        QEL_THROW(CPrstException<14>, kMethod, CMessage(kFailure),
                  CMessage("Unexpected end of '%1'.") << _text);
    _unexpectedText(_tokens[pos].begin, _tokens[pos].end);
}

void CSQLWhereTemplate::_unexpectedText(size_t begin, size_t end) const {
    QEL_THROW(CPrstException<14>, kMethod, CMessage(kFailure),
              CMessage("Unexpected '%1' in '%2'.") << _text.substr(begin, end - begin) << _text);
}

} // namespace qel
