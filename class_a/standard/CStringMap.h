// class_a/standard/CStringMap.h
#pragma once
#include "class_a/standard/CObject.h"
#include "class_a/standard/CTimeT.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace qel {

/// Key order of string maps: unsigned bytes, or ASCII letters folded to upper case.
class less_string {
public:
    explicit less_string(bool caseSensitive = true) : _caseSensitive(caseSensitive) {}

    bool operator()(const std::string& a, const std::string& b) const {
        return _caseSensitive ? a < b : lessNoCase(a, b);
    }
    /// Folded bytes compared as signed 8-bit values, then the shorter key first.
    static bool lessNoCase(const std::string& a, const std::string& b);

    bool caseSensitive() const { return _caseSensitive; }

private:
    bool _caseSensitive;
};

/// The record form of the system: an ordered multimap of text to text, written and read as
/// key "=" value pairs, one per line by default. Pairs of equal keys keep their insertion order;
/// lookups by key use the first of them.
class CStringMap : public CObject, public std::multimap<std::string, std::string, less_string> {
public:
    using Base = std::multimap<std::string, std::string, less_string>;

    explicit CStringMap(bool ignoreCase = false);
    /// Parses the text with the given separator and escape character; a failed parse keeps
    /// what was read.
    explicit CStringMap(const std::string& text, const char* separator = "\n", char escape = 0,
                        bool ignoreCase = false);
    explicit CStringMap(const char* text, const char* separator = "\n", char escape = 0,
                        bool ignoreCase = false);
    CStringMap(const CStringMap& other);
    /// Takes the pairs, separator and escape character; the target keeps its case mode.
    CStringMap& operator=(const CStringMap& other);
    /// What assignment does, taking the other's pairs rather than copying them when both
    /// compare keys alike; the other is left empty.
    void takePairs(CStringMap& other);
    ~CStringMap() override;

    std::string separator() const { return _separator; }
    char escape() const { return _escape; }
    /// Takes the other's separator and escape character only; pairs and case mode stay.
    void copyFormat(const CStringMap& other) {
        if (_separator != other._separator)
            _separator = other._separator;
        _escape = other._escape;
    }

    /// Clears the pairs, then parses the text with this map's separator and escape character.
    CStringMap& assign(const std::string& text);
    /// Adds the other map's pairs after equal keys, then takes its separator and escape.
    void append(const CStringMap& other);
    /// Sets the value of each of the other map's keys (first pair only), adding absent keys.
    void update(const CStringMap& other);
    void insertAll(const std::map<std::string, std::string>& pairs);

    /// Adds the pairs of the text without clearing; false when reading failed (pairs read
    /// before the failure stay). With a line separator a line's trailing carriage return goes,
    /// so that CR LF texts read as LF texts.
    bool parse(std::string text);
    /// Reads one token of a text (without its separator and, in the line form, its carriage
    /// return) as parse does: runs of the escape character and of spaces off both ends, then
    /// key and value split at the first "=", each trimmed. False for a token that is empty once
    /// trimmed; a token without "=" reads as a key with an empty value, and `equals` says so.
    static bool readPair(std::string_view token, char escape, std::string_view& key,
                         std::string_view& value, bool& equals);
    /// Parses the text up to its first NUL byte.
    void string(const std::string& text) override;
    /// Every pair as key "=" value "\n", whatever the separator.
    std::string string() const override;

    /// wrap key "=" value wrap per pair, each followed by the separator (an empty one means
    /// the map's own) except after the last pair unless `trailing` is set.
    virtual std::string join(const std::string& separator, bool trailing,
                             const std::string& wrap) const;
    /// Replaces the output by the pairs, each followed by the map's separator.
    virtual void writeText(std::string& out) const;
    /// What get and the typed getters without a default read for an absent key: a shared
    /// empty text that nobody can change.
    virtual const std::string& missingValue(const std::string& key) const;

    bool exists(const std::string& key) const;
    /// The key exists and its first value is not empty.
    bool hasValue(const std::string& key) const;
    const std::string& get(const std::string& key) const;
    /// The first value when present and not empty, else the default.
    std::string getOr(const std::string& key, const std::string& defaultValue) const;

    /// The first value of the key, added empty when absent.
    std::string& operator[](const std::string& key);
    void set(const std::string& key, const std::string& value);
    using Base::insert;
    /// Adds a pair even when the key exists, after the pairs of that key.
    iterator insert(const std::string& key, const std::string& value);
    iterator insert(const char* key, const char* value);

    /// The text with its backslash escapes resolved and each "%" key "%" replaced by the key's
    /// value, key by key in map order; inserted values are never searched again.
    std::string expand(const std::string& text) const;

    // Typed reads. Integers are decimal with range checks (a bad text throws the number
    // conversion's exception); an empty text reads as 0.
    int16_t getShort(const std::string& key) const;
    int32_t getLong(const std::string& key) const;
    uint32_t getULong(const std::string& key) const;
    int64_t getInt64(const std::string& key) const;
    uint64_t getUInt64(const std::string& key) const;
    // The low bits of getLong / getULong; the narrower range is not checked.
    int32_t getInt32(const std::string& key) const;
    int16_t getInt16(const std::string& key) const;
    int8_t getInt8(const std::string& key) const;
    uint32_t getUInt32(const std::string& key) const;
    uint16_t getUInt16(const std::string& key) const;
    uint8_t getUInt8(const std::string& key) const;
    /// True for exactly "true", "TRUE" or "True".
    bool getBool(const std::string& key) const;

    // Typed reads with a default for an absent key or an empty value.
    int16_t getShortOr(const std::string& key, int16_t defaultValue) const;
    int32_t getLongOr(const std::string& key, int32_t defaultValue) const;
    uint32_t getULongOr(const std::string& key, uint32_t defaultValue) const;
    int64_t getInt64Or(const std::string& key, int64_t defaultValue) const;
    uint64_t getUInt64Or(const std::string& key, uint64_t defaultValue) const;
    uint32_t getUInt32Or(const std::string& key, uint32_t defaultValue) const;
    uint16_t getUInt16Or(const std::string& key, uint16_t defaultValue) const;
    uint8_t getUInt8Or(const std::string& key, uint8_t defaultValue) const;
    // Strict reads, for texts that others write (records), as CNumberConversion::readDecimal
    // reads and without "-0"; any other text throws "Cannot read a number." with the key, the
    // value and the range. The forms with a default give it for an absent key only.
    int32_t strictLong(const std::string& key) const;
    uint32_t strictULong(const std::string& key) const;
    int32_t strictLongOr(const std::string& key, int32_t defaultValue) const;
    uint32_t strictULongOr(const std::string& key, uint32_t defaultValue) const;

    /// atof of the value; a text without a number gives 0.
    float getFloat(const std::string& key, float defaultValue) const;
    /// The leading number of the value; a text without one gives the default.
    double getDouble(const std::string& key, double defaultValue) const;
    /// An empty value is false, not the default.
    bool getBoolOr(const std::string& key, bool defaultValue) const;
    /// A duration with the unit "us", "ms", "s" or none (seconds), in microseconds; an empty
    /// value is 0, any other unit gives the default. The result is 64-bit, so "4295s" is exact.
    uint64_t getMicroseconds(const std::string& key, uint64_t defaultValue) const;
    /// Seconds since 1970.
    CTimeT getTime(const std::string& key, const CTimeT& defaultValue) const;
    /// getOr without trailing slashes and backslashes.
    std::string getPath(const std::string& key, const std::string& defaultValue) const;

    // Typed writes in the stored text forms.
    void setBool(const std::string& key, bool value);
    void setShort(const std::string& key, int16_t value);
    void setLong(const std::string& key, int32_t value);
    void setULong(const std::string& key, uint32_t value);
    void setInt64(const std::string& key, int64_t value);
    void setUInt64(const std::string& key, uint64_t value);
    void setInt32(const std::string& key, int32_t value);
    void setInt16(const std::string& key, int16_t value);
    void setInt8(const std::string& key, int8_t value);
    void setUInt32(const std::string& key, uint32_t value);
    void setUInt16(const std::string& key, uint16_t value);
    void setUInt8(const std::string& key, uint8_t value);
    void setFloat(const std::string& key, float value);
    void setDouble(const std::string& key, double value);
    void setMicroseconds(const std::string& key, uint32_t value);
    void setMilliseconds(const std::string& key, uint32_t value);
    void setSeconds(const std::string& key, uint32_t value);
    void setTime(const std::string& key, const CTimeT& value);

private:
    /// The first pair of the key, or end().
    const_iterator _first(const std::string& key) const;

    std::string _separator = "\n";
    char _escape = 0;
};

/// A copy of the left map with the right map appended.
CStringMap operator+(const CStringMap& left, const CStringMap& right);

} // namespace qel
