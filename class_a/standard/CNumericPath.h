// class_a/standard/CNumericPath.h
#pragma once
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CObject.h"
#include "class_a/standard/qel_text.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

namespace qel {

/// Up to 100 integers written as text with a separator between them ("1.3.6.1", "43/1/2").
/// The elements live in the object, so a path never allocates. Every element below the capacity
/// reads 0 until it is set. Only the used elements are stored (up to the depth, or all after a
/// non-const operator[]), so that making, copying and clearing a path built by appending costs
/// only its own elements.
template <class T> class CNumericPath : public qel::CObject {
    static_assert(std::is_integral_v<T> && sizeof(T) == 4, "elements are 32-bit integers");

public:
    static constexpr uint64_t maxDepth = 100;

    /// User-provided, so that value-initialisation does not zero-fill the elements.
    CNumericPath() {}
    explicit CNumericPath(T value) : _depth(1), _used(1) { _elements[0] = value; }
    CNumericPath(const T* elements, uint64_t count) {
        if (count > maxDepth)
            QEL_THROW(qel::CException, "CNumericPath::CNumericPath",
                      qel::CMessage("Cannot create numeric path."), _depthReason(count));
        for (uint64_t i = 0; i < count; ++i)
            _elements[i] = elements[i];
        _depth = count;
        _used = count;
    }
    CNumericPath(const std::string& text, char separator) : _separator(separator) { string(text); }
    /// The separator of the copy is '/'; subclasses set their own afterwards.
    CNumericPath(const CNumericPath& other)
        : qel::CObject(other), _depth(other._depth), _used(other._used) {
        for (uint64_t i = 0; i < _used; ++i)
            _elements[i] = other._elements[i];
    }
    ~CNumericPath() override = default;

    CNumericPath& operator=(const CNumericPath& other) {
        if (&other == this)
            return *this;
        for (uint64_t i = 0; i < other._used; ++i)
            _elements[i] = other._elements[i];
        _used = other._used;
        _depth = other._depth;
        _separator = other._separator;
        return *this;
    }
    /// Reads the text with the current separator.
    CNumericPath& operator=(const std::string& text) {
        string(text);
        return *this;
    }
    CNumericPath& operator=(const char* text) {
        string(std::string(text == nullptr ? "" : text));
        return *this;
    }

    uint64_t size() const { return _depth; }
    uint64_t depth() const { return _depth; }
    bool empty() const { return _depth == 0; }
    /// Sets the depth without touching the elements (for decoders that fill them first).
    void size(uint64_t depth) {
        if (depth > maxDepth)
            QEL_THROW(qel::CException, "CNumericPath::size",
                      qel::CMessage("Cannot set numeric path size."),
                      qel::CMessage("Depth %1 is too large.") << depth);
        _use(depth);
        _depth = depth;
    }
    /// Any index below the capacity is accepted, also at or after the depth. The reference may
    /// serve as the start of an array that a decoder fills before size(), so every element
    /// becomes used.
    T& operator[](uint64_t index) {
        _checkIndex(index);
        _use(maxDepth);
        return _elements[index];
    }
    const T& operator[](uint64_t index) const {
        _checkIndex(index);
        static constexpr T zero = 0;
        return index < _used ? _elements[index] : zero;
    }
    T& push_back(T value) {
        if (_depth + 1 > maxDepth)
            QEL_THROW(qel::CException, "CNumericPath::push_back",
                      qel::CMessage("Cannot append to numeric path."), _depthReason(_depth + 1));
        _elements[_depth] = value;
        if (_depth == _used)
            ++_used;
        return _elements[_depth++];
    }
    /// The path must not be empty.
    T& back() { return _elements[_depth - 1]; }
    const T& back() const { return _elements[_depth - 1]; }
    /// Lowers the depth only; an empty path stays empty.
    void pop_back() {
        if (_depth > 0)
            --_depth;
    }
    /// A copy without the last element (the copy of an empty path is empty).
    CNumericPath parent() const {
        CNumericPath result(*this);
        result.pop_back();
        return result;
    }
    void clear() {
        _depth = 0;
        _used = 0;
    }
    void separator(char separator) { _separator = separator; }

    /// Appends all elements of the other path, or fails and changes nothing.
    CNumericPath& operator+=(const CNumericPath& other) {
        if (_depth + other._depth > maxDepth)
            QEL_THROW(qel::CException, "CNumericPath::operator+=",
                      qel::CMessage("Cannot concatenate two numeric paths."),
                      qel::CMessage("Maximum path depth of %1 exceeded.") << maxDepth);
        const uint64_t count = other._depth; // other may be this path
        for (uint64_t i = 0; i < count; ++i)
            _elements[_depth + i] = other._elements[i];
        _depth += count;
        if (_depth > _used)
            _used = _depth;
        return *this;
    }
    CNumericPath& operator+=(T value) { return *this += CNumericPath(value); }
    CNumericPath operator+(const CNumericPath& other) const {
        CNumericPath result(*this);
        result += other;
        return result;
    }
    CNumericPath operator+(T value) const {
        CNumericPath result(*this);
        result += value;
        return result;
    }

    bool operator==(const CNumericPath& other) const {
        if (_depth != other._depth)
            return false;
        for (uint64_t i = 0; i < _depth; ++i)
            if (_elements[i] != other._elements[i])
                return false;
        return true;
    }
    bool operator!=(const CNumericPath& other) const { return !(*this == other); }
    /// Lexicographic in T's own order; a proper prefix is less.
    bool operator<(const CNumericPath& other) const {
        if (_depth > maxDepth || other._depth > maxDepth)
            QEL_THROW(qel::CException, "CNumericPath::operator<",
                      qel::CMessage("Cannot copy numeric path."), _depthReason(_depth));
        const uint64_t common = _depth < other._depth ? _depth : other._depth;
        for (uint64_t i = 0; i < common; ++i)
            if (_elements[i] != other._elements[i])
                return _elements[i] < other._elements[i];
        return _depth < other._depth;
    }
    /// The parent is strictly shorter and a prefix of this path.
    bool isChildOf(const CNumericPath& parent) const {
        if (parent._depth >= _depth)
            return false;
        for (uint64_t i = 0; i < parent._depth; ++i)
            if (_elements[i] != parent._elements[i])
                return false;
        return true;
    }
    /// The elements after the parent's; the result has the default separator.
    CNumericPath relativePath(const CNumericPath& parent) const {
        if (!isChildOf(parent))
            QEL_THROW(qel::CException, "CNumericPath::relativePath",
                      qel::CMessage("Cannot determine relative path."),
                      qel::CMessage("Path '%1' is not a child of path '%2'.")
                          << string() << parent.string());
        return CNumericPath(_elements + parent._depth, _depth - parent._depth);
    }

    /// Reads the path: fields split at the separator outside single quotes, blanks and double
    /// quotes trimmed, empty fields skipped; a 'quoted' field gives one element per character,
    /// any other field is a number (decimal, 0x hexadecimal or 0 octal).
    void string(const std::string& text) override {
        clear();
        std::string rest = text;
        std::string field;
        while (qel_text::token(rest, _separator, field, '\'')) {
            field = qel_text::unquote(field);
            if (field.empty())
                continue;
            if (field.front() == '\'' && field.back() == '\'') {
                qel_text::trimLeft(field, '\'');
                qel_text::trimRight(field, '\'');
                for (char c : field)
                    push_back(static_cast<T>(static_cast<int8_t>(c)));
                continue;
            }
            push_back(static_cast<T>(_readElement(field)));
        }
    }
    void setString(const std::string& text) { string(text); }
    /// Elements up to 0xFFFF in decimal, larger ones as "0x" and lowercase hexadecimal.
    std::string string() const override {
        if (_depth > maxDepth)
            QEL_THROW(qel::CException, "CNumericPath::string",
                      qel::CMessage("Cannot serialize numeric path."), _depthReason(_depth));
        std::string text;
        char digits[16];
        for (uint64_t i = 0; i < _depth; ++i) {
            if (i != 0)
                text += _separator;
            const T v = _elements[i];
            if (v <= static_cast<T>(0xFFFF))
                std::snprintf(digits, sizeof digits, std::is_signed_v<T> ? "%d" : "%u", v);
            else
                std::snprintf(digits, sizeof digits, "0x%x", static_cast<unsigned>(v));
            text += digits;
        }
        return text;
    }

private:
    static qel::CMessage _depthReason(uint64_t depth) {
        return qel::CMessage("Depth %1 is larger than the maximum allowed depth of %2.")
               << depth << maxDepth;
    }
    /// Makes the first `count` elements used: those not used yet become 0.
    void _use(uint64_t count) {
        for (; _used < count; ++_used)
            _elements[_used] = 0;
    }
    void _checkIndex(uint64_t index) const {
        if (index >= maxDepth)
            QEL_THROW(qel::CException, "CNumericPath::operator[]",
                      qel::CMessage("Cannot reference numeric path element."),
                      qel::CMessage("Path index %1 exceeds maximum path elements of %2.")
                          << index << (maxDepth - 1));
    }
    /// The C library's strtoul in base 0 with a 32-bit unsigned long: leading white space and
    /// a sign accepted, reading stops at the first foreign character, no digits give 0, values
    /// beyond 32 bits give 0xFFFFFFFF and a negative one its 32-bit two's complement.
    static uint32_t _readElement(const std::string& text) {
        const char* p = text.c_str();
        while (std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        bool negative = false;
        if (*p == '+' || *p == '-')
            negative = *p++ == '-';
        unsigned base = 10;
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
            std::isxdigit(static_cast<unsigned char>(p[2]))) {
            base = 16;
            p += 2;
        } else if (p[0] == '0') {
            base = 8;
        }
        uint64_t value = 0;
        bool overflow = false;
        for (;; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            unsigned digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'z')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'Z')
                digit = c - 'A' + 10;
            else
                break;
            if (digit >= base)
                break;
            value = value * base + digit;
            if (value > 0xFFFFFFFFu) {
                overflow = true;
                value = 0xFFFFFFFFu;
            }
        }
        if (overflow)
            return 0xFFFFFFFFu;
        return negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(value))
                        : static_cast<uint32_t>(value);
    }

    /// Only [0, _used) is ever read; _depth <= _used.
    T _elements[maxDepth];
    uint64_t _depth = 0;
    uint64_t _used = 0;
    char _separator = '/';
};

} // namespace qel
