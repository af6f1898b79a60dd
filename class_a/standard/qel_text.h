// class_a/standard/qel_text.h
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Trimming, splitting, quoting, matching and converting texts. Narrow texts are byte strings
// (UTF-8 where they hold more than ASCII); wide texts are UTF-16. Functions that change a
// text take it by reference; none keeps state.
namespace qel::qel_text {

/// Removes leading (trailing) occurrences of c, at most max of them (0 = no limit); returns
/// how many were removed.
uint64_t trimLeft(std::string& text, char c, uint64_t max = 0);
uint64_t trimRight(std::string& text, char c, uint64_t max = 0);
/// Removes leading (trailing) characters that belong to the set.
void trimLeftAny(std::string& text, const std::string& set);
void trimRightAny(std::string& text, const std::string& set);
bool isOneOf(char c, const std::string& set);

/// Without surrounding spaces, line feeds and tabs, then without all surrounding double quotes.
std::string unquote(const std::string& text);
/// Exactly one double quote at each end.
std::string quote(const std::string& text);
/// "[...]" once surrounding spaces are removed.
bool isBracketed(std::string text);
/// Every byte from 0x20 to 0x7F, a line feed or a carriage return.
bool isPrintable(const std::string& text);
/// A byte below 0x20, 0x7F or from 0x80.
bool hasControlChars(const std::string& text);

/// ASCII letters compared without regard to case, up to the first zero byte.
bool equalNoCase(const std::string& a, const std::string& b);
bool equalNoCase(const char* a, const char* b);
/// The whole text (a zero byte in it included) equals the word, ASCII letters without regard to
/// case.
bool equalsNoCase(const std::string& text, const char* word);
/// Zeroes the text's bytes where it holds them, then empties it; for passwords and keys.
void wipe(std::string& text);
/// How a wildcard's "[...]" sets read. Plain: only "^" negates, the first "]" closes the set
/// and a backslash in a set is itself. Posix, as fnmatch without flags reads them: "!" or "^"
/// negates, a "]" first in the set is a member and a backslash takes the next member literally.
/// In both a "[" without its closing "]" stands for itself.
enum class WildcardSets { Plain, Posix };
/// Shell-style match: "*", "?", "[a-z]" sets and backslash escapes; case-sensitive. A trailing
/// backslash matches nothing.
bool wildcardMatch(const std::string& pattern, const std::string& text,
                   WildcardSets sets = WildcardSets::Plain);
/// The star loop of a wildcard match, anchored at both ends. `element(p, c)` matches the one
/// non-star element at p against c and advances p past it; every element but "*" takes exactly
/// one character, so on a mismatch it is enough to let the last star take one more character.
template <class Element>
bool starMatch(const std::string& pattern, const std::string& text, Element element) {
    const size_t size = pattern.size();
    size_t p = 0, t = 0;
    size_t starP = std::string::npos, starT = 0;
    while (t < text.size()) {
        if (p < size && pattern[p] == '*') {
            while (p < size && pattern[p] == '*')
                ++p;
            if (p == size)
                return true;
            starP = p;
            starT = t;
            continue;
        }
        size_t next = p;
        if (p < size && element(next, text[t])) {
            p = next;
            ++t;
            continue;
        }
        if (starP == std::string::npos)
            return false;
        p = starP;
        t = ++starT;
    }
    while (p < size && pattern[p] == '*')
        ++p;
    return p == size;
}

/// Takes the first field up to a delimiter outside quotes off the front of the text; quote 0
/// means no quoting. False only for an empty text (out is then untouched).
bool token(std::string& text, char delimiter, std::string& out, char quote = 0);
/// Takes the last field off the end of the text. False only for an empty text.
bool tokenFromEnd(std::string& text, char delimiter, std::string& out, char quote = 0);
/// Takes the text before the first separator not preceded by the escape character (0 for
/// none). False only for an empty text. An empty separator never matches.
bool tokenBySeparator(std::string& text, const char* separator, std::string& out, char escape = 0);
/// Appends every field that token takes; the list is not cleared.
void split(std::string text, std::vector<std::string>& list, char delimiter, char quote = 0);
/// The fields of a comma list, each without the blanks (spaces, tabs) around it; fields left
/// empty are kept unless dropEmpty.
std::vector<std::string> listItems(const std::string& text, bool dropEmpty = false);
/// Splits at the last slash or backslash.
void splitPath(const std::string& path, std::string& directory, std::string& name);

/// A copy with every c replaced by the replacement.
std::string replaceChar(const std::string& text, char c, const std::string& replacement);
/// Replaces the first case-insensitive occurrence of the pattern not escaped by a backslash.
bool replaceFirstUnescaped(std::string& text, std::string pattern, const std::string& replacement);
/// Strips leading and trailing dots, slashes and backslashes; true when something is left
/// and it holds no "..".
bool sanitizeRelativePath(std::string& path);

/// UTF-8 to UTF-16 and back; malformed input becomes U+FFFD.
std::u16string toWide(const std::string& text);
std::string toMultiByte(const std::u16string& text);
/// One code unit per byte (the byte's value).
std::u16string widen(const std::string& text);

} // namespace qel::qel_text

// Code outside the namespace qel reaches the module by the same name.
namespace qel_text = qel::qel_text;
