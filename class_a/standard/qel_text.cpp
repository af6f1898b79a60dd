// class_a/standard/qel_text.cpp
#include "class_a/standard/qel_text.h"

#include "platform/Utf.h"

#include <algorithm>
#include <cstring>

namespace qel::qel_text {

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The set of the bracket expression that opens at p, matched against c. False without a
// closing "]": the "[" then stands for itself. On success end is the position after the "]".
bool matchSet(const std::string& pattern, size_t p, unsigned char c, WildcardSets sets,
              bool& inSet, size_t& end) {
    const bool posix = sets == WildcardSets::Posix;
    size_t i = p + 1;
    const bool negated =
        i < pattern.size() && (pattern[i] == '^' || (posix && pattern[i] == '!'));
    if (negated)
        ++i;
    bool found = false;
    bool first = true;
    // One member, taken literally after a backslash where the sets allow escapes.
    auto member = [&](size_t& at, unsigned char& out) {
        if (posix && pattern[at] == '\\') {
            if (++at >= pattern.size())
                return false;
        }
        out = static_cast<unsigned char>(pattern[at++]);
        return true;
    };
    while (i < pattern.size()) {
        if (pattern[i] == ']' && !(posix && first)) {
            inSet = found != negated;
            end = i + 1;
            return true;
        }
        first = false;
        unsigned char low = 0;
        if (!member(i, low))
            return false;
        if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
            ++i;
            unsigned char high = 0;
            if (!member(i, high))
                return false;
            found = found || (c >= low && c <= high);
        } else {
            found = found || c == low;
        }
    }
    return false;
}

// Matches the pattern element at p (anything but a star) against one character and moves p
// past the element.
bool matchElement(const std::string& pattern, size_t& p, char c, WildcardSets sets) {
    const char e = pattern[p];
    if (e == '?') {
        ++p;
        return true;
    }
    if (e == '\\') {
        if (p + 1 >= pattern.size()) {
            p = pattern.size();
            return false;
        }
        p += 2;
        return pattern[p - 1] == c;
    }
    if (e == '[') {
        bool inSet = false;
        size_t end = 0;
        if (matchSet(pattern, p, static_cast<unsigned char>(c), sets, inSet, end)) {
            p = end;
            return inSet;
        }
    }
    ++p;
    return e == c;
}

} // namespace

uint64_t trimLeft(std::string& text, char c, uint64_t max) {
    size_t run = 0;
    while (run < text.size() && text[run] == c)
        ++run;
    if (max != 0 && run > max)
        run = static_cast<size_t>(max);
    text.erase(0, run);
    return run;
}

uint64_t trimRight(std::string& text, char c, uint64_t max) {
    size_t run = 0;
    while (run < text.size() && text[text.size() - 1 - run] == c)
        ++run;
    if (max != 0 && run > max)
        run = static_cast<size_t>(max);
    text.resize(text.size() - run);
    return run;
}

void trimLeftAny(std::string& text, const std::string& set) {
    text.erase(0, std::min(text.find_first_not_of(set), text.size()));
}

void trimRightAny(std::string& text, const std::string& set) {
    const size_t last = text.find_last_not_of(set);
    text.resize(last == std::string::npos ? 0 : last + 1);
}

bool isOneOf(char c, const std::string& set) {
    return set.find(c) != std::string::npos;
}

std::string unquote(const std::string& text) {
    std::string result = text;
    trimLeftAny(result, " \n\t");
    trimRightAny(result, " \n\t");
    trimLeft(result, '"');
    trimRight(result, '"');
    return result;
}

std::string quote(const std::string& text) {
    std::string inner = text;
    trimLeft(inner, '"');
    trimRight(inner, '"');
    return '"' + inner + '"';
}

bool isBracketed(std::string text) {
    trimLeft(text, ' ');
    trimRight(text, ' ');
    return text.size() >= 2 && text.front() == '[' && text.back() == ']';
}

bool isPrintable(const std::string& text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 || u > 0x7F) && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

bool hasControlChars(const std::string& text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F)
            return true;
    }
    return false;
}

bool equalNoCase(const std::string& a, const std::string& b) {
    return equalNoCase(a.c_str(), b.c_str());
}

bool equalNoCase(const char* a, const char* b) {
    if (a == nullptr || b == nullptr)
        return a == b;
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (lowerAscii(*a) != lowerAscii(*b))
            return false;
    }
    return *a == *b;
}

bool equalsNoCase(const std::string& text, const char* word) {
    const size_t length = std::strlen(word);
    if (text.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (lowerAscii(text[i]) != lowerAscii(word[i]))
            return false;
    return true;
}

void wipe(std::string& text) {
    ::explicit_bzero(text.data(), text.size());
    text.clear();
}

bool wildcardMatch(const std::string& pattern, const std::string& text, WildcardSets sets) {
    return starMatch(pattern, text,
                     [&](size_t& p, char c) { return matchElement(pattern, p, c, sets); });
}

bool token(std::string& text, char delimiter, std::string& out, char quote) {
    if (text.empty())
        return false;
    bool inside = false;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != '\0' && c == quote)
            inside = !inside;
        else if (!inside && c == delimiter)
            break;
    }
    out.assign(text, 0, i);
    text.erase(0, i < text.size() ? i + 1 : i);
    return true;
}

bool tokenFromEnd(std::string& text, char delimiter, std::string& out, char quote) {
    if (text.empty())
        return false;
    bool inside = false;
    for (size_t i = text.size() - 1; i >= 1; --i) {
        const char c = text[i];
        if (quote != '\0' && c == quote) {
            inside = !inside;
        } else if (!inside && c == delimiter) {
            out.assign(text, i + 1);
            text.resize(i);
            return true;
        }
    }
    if (text[0] == delimiter && !inside)
        out.assign(text, 1);
    else
        out = text;
    text.clear();
    return true;
}

bool tokenBySeparator(std::string& text, const char* separator, std::string& out, char escape) {
    if (text.empty())
        return false;
    const size_t length = separator == nullptr ? 0 : std::strlen(separator);
    size_t hit = std::string::npos;
    if (length != 0) {
        for (size_t p = text.find(separator, 0); p != std::string::npos;
             p = text.find(separator, p + 1)) {
            if (escape != '\0' && p != 0 && text[p - 1] == escape)
                continue;
            hit = p;
            break;
        }
    }
    if (hit == std::string::npos) {
        out = text;
        text.clear();
    } else {
        out.assign(text, 0, hit);
        text.erase(0, hit + length);
    }
    return true;
}

void split(std::string text, std::vector<std::string>& list, char delimiter, char quote) {
    std::string field;
    while (token(text, delimiter, field, quote))
        list.push_back(field);
}

std::vector<std::string> listItems(const std::string& text, bool dropEmpty) {
    std::vector<std::string> list;
    split(text, list, ',');
    for (std::string& item : list) {
        trimLeftAny(item, " \t");
        trimRightAny(item, " \t");
    }
    if (dropEmpty)
        std::erase_if(list, [](const std::string& item) { return item.empty(); });
    return list;
}

void splitPath(const std::string& path, std::string& directory, std::string& name) {
    directory.clear();
    name.clear();
    const size_t p = path.find_last_of("/\\");
    if (p == std::string::npos) {
        name = path;
        return;
    }
    if (p != 0)
        directory.assign(path, 0, p);
    if (p + 1 < path.size())
        name.assign(path, p + 1);
}

std::string replaceChar(const std::string& text, char c, const std::string& replacement) {
    std::string result;
    result.reserve(text.size());
    for (char x : text) {
        if (x == c)
            result += replacement;
        else
            result += x;
    }
    return result;
}

bool replaceFirstUnescaped(std::string& text, std::string pattern, const std::string& replacement) {
    const size_t length = pattern.size();
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
            continue;
        }
        if (text.size() - i < length)
            return false;
        bool equal = true;
        for (size_t k = 0; k < length && equal; ++k)
            equal = lowerAscii(text[i + k]) == lowerAscii(pattern[k]);
        if (equal) {
            text.replace(i, length, replacement);
            return true;
        }
    }
    return false;
}

bool sanitizeRelativePath(std::string& path) {
    trimLeftAny(path, "./\\");
    trimRightAny(path, "./\\");
    return !path.empty() && path.find("..") == std::string::npos;
}

std::u16string toWide(const std::string& text) {
    return platform::utf8ToUtf16(text);
}

std::string toMultiByte(const std::u16string& text) {
    return platform::utf16ToUtf8(text);
}

std::u16string widen(const std::string& text) {
    std::u16string result;
    result.reserve(text.size());
    for (char c : text)
        result += static_cast<char16_t>(static_cast<unsigned char>(c));
    return result;
}

} // namespace qel::qel_text
