// class_a/exp_eval/COperator.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// An operator of the expression language by its code 0..26; the code is also its binding
/// strength: a lower code binds more tightly, and every code is a level of its own.
class COperator {
public:
    enum Code : int32_t {
        Unknown = 0,
        Function = 1,
        ExtraFunction = 2,
        Colon = 3,
        Not = 4,
        Negate = 5,
        Invert = 6,
        Multiply = 7,
        Divide = 8,
        Add = 9,
        Subtract = 10,
        Less = 11,
        LessEqual = 12,
        Greater = 13,
        GreaterEqual = 14,
        Equal = 15,
        NotEqual = 16,
        BitAnd = 17,
        BitXor = 18,
        BitOr = 19,
        And = 20,
        Or = 21,
        Conditional = 22,
        Assign = 23,
        Comma = 24,
        Open = 25,
        Close = 26,
    };

    COperator() = default;
    /// Codes outside 0..26 are refused.
    explicit COperator(int code);
    explicit COperator(unsigned char code);
    /// One of the 24 operator texts, exactly.
    explicit COperator(const std::string& text);
    COperator& operator=(unsigned char code);
    COperator& operator=(const std::string& text);

    int code() const { return _code; }
    explicit operator int() const { return _code; }

    // a < b: a binds more tightly than b.
    bool operator<(const COperator& other) const { return _code < other._code; }
    bool operator<=(const COperator& other) const { return _code <= other._code; }
    bool operator>(const COperator& other) const { return _code > other._code; }
    bool operator>=(const COperator& other) const { return _code >= other._code; }
    bool operator==(const COperator& other) const { return _code == other._code; }
    bool operator!=(const COperator& other) const { return _code != other._code; }

    /// The written text; "unknown" for code 0 (and anything outside 1..26).
    std::string toString() const;
    /// False for the codes 0, 1, 2, 4, 5, 6, 25 and 26.
    bool takesTwoOperands() const;

private:
    void _checkValidity() const;

    int32_t _code = Unknown;
};

} // namespace qel
