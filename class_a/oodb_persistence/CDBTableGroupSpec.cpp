// class_a/oodb_persistence/CDBTableGroupSpec.cpp
#include "class_a/oodb_persistence/CDBTableGroupSpec.h"

#include "class_a/standard/qel_text.h"

namespace qel {

namespace {

// The set of the bracket expression that opens at p, matched against c. False without a
// closing "]": the "[" then stands for itself. On success end is the position after the "]".
bool matchSet(const std::string& pattern, size_t p, unsigned char c, bool& inSet, size_t& end) {
    size_t i = p + 1;
    const bool negated = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
    if (negated)
        ++i;
    bool found = false;
    bool first = true;
    while (i < pattern.size()) {
        if (pattern[i] == ']' && !first) {
            inSet = found != negated;
            end = i + 1;
            return true;
        }
        first = false;
        // One member, taken literally after a backslash.
        auto member = [&](size_t& at, unsigned char& out) {
            if (pattern[at] == '\\') {
                if (++at >= pattern.size())
                    return false;
            }
            out = static_cast<unsigned char>(pattern[at++]);
            return true;
        };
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

// Matches the element at p (anything but a star) against c and moves p past it.
bool matchElement(const std::string& pattern, size_t& p, char c) {
    const char e = pattern[p];
    if (e == '?') {
        ++p;
        return true;
    }
    if (e == '\\') {
        // A trailing backslash matches nothing.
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
        if (matchSet(pattern, p, static_cast<unsigned char>(c), inSet, end)) {
            p = end;
            return inSet;
        }
    }
    ++p;
    return e == c;
}

} // namespace

CDBTableGroupSpec::~CDBTableGroupSpec() = default;

void CDBTableGroupSpec::setTables(const std::string& list) {
    _tables.clear();
    std::string rest = list;
    std::string item;
    while (qel_text::token(rest, ',', item)) {
        qel_text::trimLeft(item, ' ');
        qel_text::trimRight(item, ' ');
        _tables.insert(item);
    }
}

bool CDBTableGroupSpec::contains(const std::string& table) const {
    if (_tables.count(table) != 0)
        return true;
    for (const std::string& entry : _tables) {
        if (globMatch(entry, table))
            return true;
    }
    return false;
}

bool CDBTableGroupSpec::globMatch(const std::string& pattern, const std::string& name) {
    return qel_text::starMatch(pattern, name,
                               [&](size_t& p, char c) { return matchElement(pattern, p, c); });
}

} // namespace qel
