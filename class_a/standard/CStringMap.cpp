// class_a/standard/CStringMap.cpp
#include "class_a/standard/CStringMap.h"

#include "class_a/standard/qel_text_escape.h"

#include <utility>
#include <vector>

namespace qel {

namespace {

// One whole run of c off the front (back) of the text.
void trimLeftRun(std::string& text, char c) {
    const size_t keep = text.find_first_not_of(c);
    text.erase(0, keep == std::string::npos ? text.size() : keep);
}

void trimRightRun(std::string& text, char c) {
    const size_t last = text.find_last_not_of(c);
    text.erase(last == std::string::npos ? 0 : last + 1);
}

// Keys and values lose trailing spaces, trailing tabs, leading spaces and leading tabs, one
// run of each in that order.
void trimField(std::string& text) {
    trimRightRun(text, ' ');
    trimRightRun(text, '\t');
    trimLeftRun(text, ' ');
    trimLeftRun(text, '\t');
}

// Splits at every separator that the escape character does not precede (as
// qel_text::tokenBySeparator does, without erasing the rest of the text per token). An empty
// separator never splits.
std::vector<std::string> splitTokens(const std::string& text, const std::string& separator,
                                     char escape) {
    std::vector<std::string> tokens;
    size_t start = 0;
    while (start < text.size()) {
        size_t hit = std::string::npos;
        if (!separator.empty()) {
            size_t from = start;
            while ((hit = text.find(separator, from)) != std::string::npos && escape != 0 &&
                   hit > start && text[hit - 1] == escape)
                from = hit + 1;
        }
        if (hit == std::string::npos) {
            tokens.push_back(text.substr(start));
            break;
        }
        tokens.push_back(text.substr(start, hit - start));
        start = hit + separator.size();
    }
    return tokens;
}

} // namespace

bool less_string::lessNoCase(const std::string& a, const std::string& b) {
    // Embedded NUL bytes compare like any other byte, so that the order stays strict and weak.
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        char ca = a[i];
        char cb = b[i];
        if (ca >= 'a' && ca <= 'z')
            ca = static_cast<char>(ca - 'a' + 'A');
        if (cb >= 'a' && cb <= 'z')
            cb = static_cast<char>(cb - 'a' + 'A');
        if (ca != cb)
            return static_cast<signed char>(ca) < static_cast<signed char>(cb);
    }
    return a.size() < b.size();
}

CStringMap::CStringMap(bool ignoreCase) : Base(less_string(!ignoreCase)) {}

CStringMap::CStringMap(const std::string& text, const char* separator, char escape,
                       bool ignoreCase)
    : Base(less_string(!ignoreCase)), _separator(separator ? separator : ""), _escape(escape) {
    parse(text);
}

CStringMap::CStringMap(const char* text, const char* separator, char escape, bool ignoreCase)
    : CStringMap(std::string(text ? text : ""), separator, escape, ignoreCase) {}

CStringMap::CStringMap(const CStringMap& other)
    : CObject(other), Base(other), _separator(other._separator), _escape(other._escape) {}

CStringMap& CStringMap::operator=(const CStringMap& other) {
    if (this == &other)
        return *this;
    clear();
    _separator = other._separator;
    _escape = other._escape;
    for (const auto& pair : other)
        Base::insert(pair);
    return *this;
}

CStringMap::~CStringMap() = default;

CStringMap& CStringMap::assign(const std::string& text) {
    clear();
    parse(text);
    return *this;
}

void CStringMap::append(const CStringMap& other) {
    if (this == &other) {
        const Base pairs(*this);
        for (const auto& pair : pairs)
            Base::insert(pair);
        return;
    }
    for (const auto& pair : other)
        Base::insert(pair);
    _separator = other._separator;
    _escape = other._escape;
}

void CStringMap::update(const CStringMap& other) {
    for (const auto& [key, value] : other)
        (*this)[key] = value;
}

void CStringMap::insertAll(const std::map<std::string, std::string>& pairs) {
    for (const auto& pair : pairs)
        Base::insert(pair);
}

bool CStringMap::parse(std::string text) {
    try {
        if (text.empty())
            return true;
        // A line form also reads texts with CR LF line ends.
        const bool lines = !_separator.empty() && _separator.back() == '\n';
        std::vector<std::string> tokens;
        for (std::string& token : splitTokens(text, _separator, _escape)) {
            if (lines && !token.empty() && token.back() == '\r')
                token.pop_back();
            if (_escape != 0)
                trimLeftRun(token, _escape);
            trimLeftRun(token, ' ');
            if (_escape != 0)
                trimRightRun(token, _escape);
            trimRightRun(token, ' ');
            if (!token.empty())
                tokens.push_back(std::move(token));
        }
        for (const std::string& token : tokens) {
            const size_t equals = token.find('=');
            if (equals == std::string::npos) {
                Base::insert(value_type(token, std::string()));
                continue;
            }
            std::string key = token.substr(0, equals);
            std::string value = token.substr(equals + 1);
            trimField(key);
            trimField(value);
            Base::insert(value_type(std::move(key), std::move(value)));
        }
        return true;
    } catch (...) {
        return false;
    }
}

void CStringMap::string(const std::string& text) {
    parse(std::string(text.c_str()));
}

std::string CStringMap::string() const {
    return join("\n", true, std::string());
}

std::string CStringMap::join(const std::string& separator, bool trailing,
                             const std::string& wrap) const {
    const std::string& sep = separator.empty() ? _separator : separator;
    std::string out;
    for (auto it = begin(); it != end();) {
        out += wrap;
        out += it->first;
        out += '=';
        out += it->second;
        out += wrap;
        if (++it != end() || trailing)
            out += sep;
    }
    return out;
}

void CStringMap::writeText(std::string& out) const {
    out.clear();
    for (const auto& [key, value] : *this) {
        out += key;
        out += '=';
        out += value;
        out += _separator;
    }
}

const std::string& CStringMap::missingValue(const std::string&) const {
    static const std::string empty;
    return empty;
}

CStringMap::const_iterator CStringMap::_first(const std::string& key) const {
    const auto it = lower_bound(key);
    return it != end() && !key_comp()(key, it->first) ? it : end();
}

bool CStringMap::exists(const std::string& key) const {
    return _first(key) != end();
}

bool CStringMap::hasValue(const std::string& key) const {
    const auto it = _first(key);
    return it != end() && !it->second.empty();
}

const std::string& CStringMap::get(const std::string& key) const {
    const auto it = _first(key);
    return it != end() ? it->second : missingValue(key);
}

std::string CStringMap::getOr(const std::string& key, const std::string& defaultValue) const {
    const auto it = _first(key);
    return it != end() && !it->second.empty() ? it->second : defaultValue;
}

std::string& CStringMap::operator[](const std::string& key) {
    auto it = lower_bound(key);
    if (it == end() || key_comp()(key, it->first))
        it = Base::insert(it, value_type(key, std::string()));
    return it->second;
}

void CStringMap::set(const std::string& key, const std::string& value) {
    (*this)[key] = value;
}

CStringMap::iterator CStringMap::insert(const std::string& key, const std::string& value) {
    return Base::insert(value_type(key, value));
}

CStringMap::iterator CStringMap::insert(const char* key, const char* value) {
    return Base::insert(value_type(key ? key : "", value ? value : ""));
}

std::string CStringMap::expand(const std::string& text) const {
    // Original text is cut into pieces around the values put in; only original pieces are
    // searched, so a value is never searched again, not even for its own key.
    struct Piece {
        std::string text;
        bool inserted;
    };
    std::vector<Piece> pieces{{process_control_chars(text), false}};
    for (const auto& [key, value] : *this) {
        const std::string pattern = "%" + key + "%";
        std::vector<Piece> next;
        for (Piece& piece : pieces) {
            if (piece.inserted) {
                next.push_back(std::move(piece));
                continue;
            }
            size_t from = 0;
            size_t hit;
            while ((hit = piece.text.find(pattern, from)) != std::string::npos) {
                if (hit > from)
                    next.push_back({piece.text.substr(from, hit - from), false});
                next.push_back({value, true});
                from = hit + pattern.size();
            }
            if (from < piece.text.size())
                next.push_back({piece.text.substr(from), false});
        }
        pieces = std::move(next);
    }
    std::string out;
    for (const Piece& piece : pieces)
        out += piece.text;
    return out;
}

CStringMap operator+(const CStringMap& left, const CStringMap& right) {
    CStringMap result(left);
    result.append(right);
    return result;
}

} // namespace qel
