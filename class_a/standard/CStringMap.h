// class_a/standard/CStringMap.h
#pragma once
#include "class_a/standard/CObject.h"

#include <cstdint>
#include <map>
#include <string>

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
    ~CStringMap() override;

    std::string separator() const { return _separator; }

    /// Clears the pairs, then parses the text with this map's separator and escape character.
    CStringMap& assign(const std::string& text);
    /// Adds the other map's pairs after equal keys, then takes its separator and escape.
    void append(const CStringMap& other);
    /// Sets the value of each of the other map's keys (first pair only), adding absent keys.
    void update(const CStringMap& other);
    void insertAll(const std::map<std::string, std::string>& pairs);

    /// Adds the pairs of the text without clearing; false when reading failed (pairs read
    /// before the failure stay).
    bool parse(std::string text);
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

private:
    /// The first pair of the key, or end().
    const_iterator _first(const std::string& key) const;

    std::string _separator = "\n";
    char _escape = 0;
};

/// A copy of the left map with the right map appended.
CStringMap operator+(const CStringMap& left, const CStringMap& right);

} // namespace qel
