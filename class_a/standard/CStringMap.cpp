// class_a/standard/CStringMap.cpp
#include "class_a/standard/CStringMap.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/qel_text_escape.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace qel {

namespace {

// One whole run of c off the front (back) of the text.
std::string_view dropLeftRun(std::string_view text, char c) {
    const size_t keep = text.find_first_not_of(c);
    return keep == std::string_view::npos ? std::string_view() : text.substr(keep);
}

std::string_view dropRightRun(std::string_view text, char c) {
    const size_t last = text.find_last_not_of(c);
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// Keys and values lose trailing spaces, trailing tabs, leading spaces and leading tabs, one
// run of each in that order.
std::string_view trimField(std::string_view text) {
    return dropLeftRun(dropLeftRun(dropRightRun(dropRightRun(text, ' '), '\t'), ' '), '\t');
}

// Calls `each` with every token of the text, split at every separator that the escape
// character does not precede (as qel_text::tokenBySeparator does, without erasing the rest of
// the text per token). An empty separator never splits.
template <class Each>
void forEachToken(std::string_view text, std::string_view separator, char escape, Each each) {
    size_t start = 0;
    while (start < text.size()) {
        size_t hit = std::string_view::npos;
        if (!separator.empty()) {
            size_t from = start;
            while ((hit = text.find(separator, from)) != std::string_view::npos && escape != 0 &&
                   hit > start && text[hit - 1] == escape)
                from = hit + 1;
        }
        if (hit == std::string_view::npos) {
            each(text.substr(start));
            break;
        }
        each(text.substr(start, hit - start));
        start = hit + separator.size();
    }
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

void CStringMap::takePairs(CStringMap& other) {
    if (this == &other)
        return;
    if (key_comp().caseSensitive() != other.key_comp().caseSensitive()) {
        *this = other;
    } else {
        Base::swap(other);
        _separator = other._separator;
        _escape = other._escape;
    }
    other.clear();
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

bool CStringMap::readPair(std::string_view token, char escape, std::string_view& key,
                          std::string_view& value, bool& equals) {
    if (escape != 0)
        token = dropLeftRun(token, escape);
    token = dropLeftRun(token, ' ');
    if (escape != 0)
        token = dropRightRun(token, escape);
    token = dropRightRun(token, ' ');
    if (token.empty())
        return false;
    const size_t at = token.find('=');
    equals = at != std::string_view::npos;
    if (!equals) {
        key = token;
        value = std::string_view();
        return true;
    }
    key = trimField(token.substr(0, at));
    value = trimField(token.substr(at + 1));
    return true;
}

bool CStringMap::parse(std::string text) {
    try {
        if (text.empty())
            return true;
        // A line form also reads texts with CR LF line ends.
        const bool lines = !_separator.empty() && _separator.back() == '\n';
        forEachToken(text, _separator, _escape, [&](std::string_view line) {
            if (lines && !line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            std::string_view key;
            std::string_view value;
            bool equals = false;
            if (readPair(line, _escape, key, value, equals))
                Base::emplace(std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple(value));
        });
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
    size_t length = 0;
    for (const auto& [key, value] : *this)
        length += key.size() + value.size() + 1 + 2 * wrap.size() + sep.size();
    std::string out;
    out.reserve(length);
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

int16_t CStringMap::getShort(const std::string& key) const {
    return CNumberConversion::toShort(get(key), 10);
}

int32_t CStringMap::getLong(const std::string& key) const {
    return CNumberConversion::toLong(get(key), 10);
}

uint32_t CStringMap::getULong(const std::string& key) const {
    return CNumberConversion::toULong(get(key), 10);
}

int64_t CStringMap::getInt64(const std::string& key) const {
    return CNumberConversion::toInt64(get(key), 10);
}

uint64_t CStringMap::getUInt64(const std::string& key) const {
    return CNumberConversion::toUInt64(get(key), 10);
}

int32_t CStringMap::getInt32(const std::string& key) const {
    return getLong(key);
}

int16_t CStringMap::getInt16(const std::string& key) const {
    return static_cast<int16_t>(getLong(key));
}

int8_t CStringMap::getInt8(const std::string& key) const {
    return static_cast<int8_t>(getLong(key));
}

uint32_t CStringMap::getUInt32(const std::string& key) const {
    return getULong(key);
}

uint16_t CStringMap::getUInt16(const std::string& key) const {
    return static_cast<uint16_t>(getULong(key));
}

uint8_t CStringMap::getUInt8(const std::string& key) const {
    return static_cast<uint8_t>(getULong(key));
}

bool CStringMap::getBool(const std::string& key) const {
    const std::string& text = get(key);
    return text == "true" || text == "TRUE" || text == "True";
}

int16_t CStringMap::getShortOr(const std::string& key, int16_t defaultValue) const {
    const auto it = _first(key);
    return it == end() || it->second.empty() ? defaultValue
                                               : CNumberConversion::toShort(it->second, 10);
}

int32_t CStringMap::getLongOr(const std::string& key, int32_t defaultValue) const {
    const auto it = _first(key);
    return it == end() || it->second.empty() ? defaultValue
                                               : CNumberConversion::toLong(it->second, 10);
}

uint32_t CStringMap::getULongOr(const std::string& key, uint32_t defaultValue) const {
    const auto it = _first(key);
    return it == end() || it->second.empty() ? defaultValue
                                               : CNumberConversion::toULong(it->second, 10);
}

int64_t CStringMap::getInt64Or(const std::string& key, int64_t defaultValue) const {
    const auto it = _first(key);
    return it == end() || it->second.empty() ? defaultValue
                                               : CNumberConversion::toInt64(it->second, 10);
}

uint64_t CStringMap::getUInt64Or(const std::string& key, uint64_t defaultValue) const {
    const auto it = _first(key);
    return it == end() || it->second.empty() ? defaultValue
                                               : CNumberConversion::toUInt64(it->second, 10);
}

uint32_t CStringMap::getUInt32Or(const std::string& key, uint32_t defaultValue) const {
    return getULongOr(key, defaultValue);
}

uint16_t CStringMap::getUInt16Or(const std::string& key, uint16_t defaultValue) const {
    return static_cast<uint16_t>(getULongOr(key, defaultValue));
}

uint8_t CStringMap::getUInt8Or(const std::string& key, uint8_t defaultValue) const {
    return static_cast<uint8_t>(getULongOr(key, defaultValue));
}

namespace {

template <class N> N strictNumber(const std::string& key, const std::string& text) {
    // "-0" is no number a writer means either.
    N value{};
    if (!CNumberConversion::readDecimal(text, value) || (value == 0 && text[0] == '-'))
        QEL_THROW_STATIC(CException, "CStringMap::strictNumber", CMessage("Cannot read a number."),
                         CMessage("Key '%1' holds '%2', not a decimal number from %3 to %4.")
                             << key << text << std::to_string(std::numeric_limits<N>::min())
                             << std::to_string(std::numeric_limits<N>::max()));
    return value;
}

} // namespace

int32_t CStringMap::strictLong(const std::string& key) const {
    return strictNumber<int32_t>(key, get(key));
}

uint32_t CStringMap::strictULong(const std::string& key) const {
    return strictNumber<uint32_t>(key, get(key));
}

int32_t CStringMap::strictLongOr(const std::string& key, int32_t defaultValue) const {
    const auto it = _first(key);
    return it == end() ? defaultValue : strictNumber<int32_t>(key, it->second);
}

uint32_t CStringMap::strictULongOr(const std::string& key, uint32_t defaultValue) const {
    const auto it = _first(key);
    return it == end() ? defaultValue : strictNumber<uint32_t>(key, it->second);
}

float CStringMap::getFloat(const std::string& key, float defaultValue) const {
    const auto it = _first(key);
    if (it == end() || it->second.empty())
        return defaultValue;
    return static_cast<float>(std::atof(it->second.c_str()));
}

double CStringMap::getDouble(const std::string& key, double defaultValue) const {
    const auto it = _first(key);
    if (it == end() || it->second.empty())
        return defaultValue;
    double value = defaultValue;
    if (std::sscanf(it->second.c_str(), "%lf", &value) != 1)
        return defaultValue;
    return value;
}

bool CStringMap::getBoolOr(const std::string& key, bool defaultValue) const {
    const auto it = _first(key);
    if (it == end())
        return defaultValue;
    return !it->second.empty() && getBool(key);
}

uint64_t CStringMap::getMicroseconds(const std::string& key, uint64_t defaultValue) const {
    const auto it = _first(key);
    if (it == end())
        return defaultValue;
    // Digits and other bytes are collected apart: "m5s" is 5 with the unit "ms".
    std::string digits;
    std::string unit;
    for (char c : it->second)
        (c >= '0' && c <= '9' ? digits : unit) += c;
    const uint64_t count = CNumberConversion::toULong(digits, 10);
    uint64_t factor;
    if (unit.empty() || unit == "s")
        factor = 1000000;
    else if (unit == "ms")
        factor = 1000;
    else if (unit == "us")
        factor = 1;
    else
        return defaultValue;
    // A 32-bit count times 10^6 fits in 64 bits.
    return count * factor;
}

CTimeT CStringMap::getTime(const std::string& key, const CTimeT& defaultValue) const {
    return CTimeT(getInt64Or(key, defaultValue.value()));
}

std::string CStringMap::getPath(const std::string& key, const std::string& defaultValue) const {
    std::string path = getOr(key, defaultValue);
    while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

void CStringMap::setBool(const std::string& key, bool value) {
    (*this)[key] = value ? "true" : "false";
}

void CStringMap::setShort(const std::string& key, int16_t value) {
    (*this)[key] = std::to_string(value);
}

void CStringMap::setLong(const std::string& key, int32_t value) {
    (*this)[key] = std::to_string(value);
}

void CStringMap::setULong(const std::string& key, uint32_t value) {
    (*this)[key] = std::to_string(value);
}

void CStringMap::setInt64(const std::string& key, int64_t value) {
    (*this)[key] = std::to_string(value);
}

void CStringMap::setUInt64(const std::string& key, uint64_t value) {
    (*this)[key] = std::to_string(value);
}

void CStringMap::setInt32(const std::string& key, int32_t value) {
    setLong(key, value);
}

void CStringMap::setInt16(const std::string& key, int16_t value) {
    setLong(key, value);
}

void CStringMap::setInt8(const std::string& key, int8_t value) {
    setLong(key, value);
}

void CStringMap::setUInt32(const std::string& key, uint32_t value) {
    setULong(key, value);
}

void CStringMap::setUInt16(const std::string& key, uint16_t value) {
    setULong(key, value);
}

void CStringMap::setUInt8(const std::string& key, uint8_t value) {
    setULong(key, value);
}

void CStringMap::setFloat(const std::string& key, float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    (*this)[key] = text;
}

void CStringMap::setDouble(const std::string& key, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    (*this)[key] = text;
}

void CStringMap::setMicroseconds(const std::string& key, uint32_t value) {
    (*this)[key] = std::to_string(value) + "us";
}

void CStringMap::setMilliseconds(const std::string& key, uint32_t value) {
    (*this)[key] = std::to_string(value) + "ms";
}

void CStringMap::setSeconds(const std::string& key, uint32_t value) {
    (*this)[key] = std::to_string(value) + "s";
}

void CStringMap::setTime(const std::string& key, const CTimeT& value) {
    setInt64(key, value.value());
}

CStringMap operator+(const CStringMap& left, const CStringMap& right) {
    CStringMap result(left);
    result.append(right);
    return result;
}

} // namespace qel
