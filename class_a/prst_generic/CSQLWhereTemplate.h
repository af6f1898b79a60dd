// class_a/prst_generic/CSQLWhereTemplate.h
#pragma once
#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace qel {

/// A stored query's where template read as the condition it must be over one class: column
/// references "T.<column>", argument placeholders "[name]", literals, comparisons, LIKE, IN
/// lists, IS [NOT] NULL, NOT, AND, OR, parentheses and the scalar functions COALESCE, UPPER
/// and LOWER. Any other text (another alias or table, a sub-select, a comment, ";", a "?" of
/// its own, prefixed literals, unbalanced quotes or parentheses) is refused naming it.
class CSQLWhereTemplate {
public:
    /// Expands the template's backslash escapes; a character an escape gives is SQL text but
    /// never starts a placeholder. A bad escape throws; other faults are refused by check.
    explicit CSQLWhereTemplate(const std::string& templ);

    /// The template with its escapes expanded.
    const std::string& text() const { return _text; }
    bool empty() const { return _tokens.empty(); }
    /// Takes the first placeholder of the name (letter case ignored) not taken yet and gives
    /// its place in text(); false when there is none.
    bool takePlaceholder(const std::string& name, size_t& begin, size_t& end);
    /// Raises unless the tokens form one condition whose columns are among the upper-case
    /// columns of the class; a placeholder not taken is refused as well.
    void check(const std::set<std::string>& columns, const std::string& className) const;
    /// The "?" marks of an SQL text outside its literals and quoted names.
    static size_t marks(const std::string& sql);

private:
    enum class Kind { Word, QuotedName, Literal, Number, Dot, Open, Close, Comma, Operator, Minus,
                      Placeholder, Mark, Invalid };
    struct Token {
        Kind kind;
        size_t begin;
        size_t end;
        std::string value;
    };
    struct Check {
        const std::set<std::string>& columns;
        const std::string& className;
    };

    void _scan(const std::vector<bool>& escaped);
    // The parse of check(): each consumes the tokens it reads from pos.
    void _condition(size_t& pos, const Check& check, int depth) const;
    void _conjunction(size_t& pos, const Check& check, int depth) const;
    void _negation(size_t& pos, const Check& check, int depth) const;
    void _predicate(size_t& pos, const Check& check, int depth) const;
    void _operand(size_t& pos, const Check& check, int depth) const;
    bool _isWord(size_t pos, const char* word) const;
    bool _isKind(size_t pos, Kind kind) const;
    void _expect(size_t& pos, Kind kind) const;
    [[noreturn]] void _unexpected(size_t pos) const;
    [[noreturn]] void _unexpectedText(size_t begin, size_t end) const;

    std::string _text;
    std::vector<Token> _tokens;
};

} // namespace qel
