// class_a/oodb_persistence/CPrstAttrRegistry.h
#pragma once
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel {

class CIPrstAttr;

/// An object's attributes by key, in key order, with the map operations its users need
/// (ordered iteration, find, count, size): a sorted vector, so that an object's registrations
/// make one allocation and its walks read adjacent entries. A key enters once. Iterators and
/// positions hold until the next insertion or erasure.
class CPrstAttrRegistry {
public:
    using value_type = std::pair<std::string, CIPrstAttr*>;
    using const_iterator = std::vector<value_type>::const_iterator;
    using iterator = const_iterator;

    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }
    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    /// The entry at a position in key order.
    const value_type& operator[](size_t position) const { return _entries[position]; }

    const_iterator find(const std::string& key) const {
        const auto it = _lowerBound(key);
        return it != _entries.end() && it->first == key ? it : _entries.end();
    }
    /// The entry whose key is the table, one backslash and the column, without making that key.
    const_iterator find(const std::string& table, const std::string& column) const {
        const auto it = std::lower_bound(_entries.begin(), _entries.end(), 0,
                                         [&](const value_type& entry, int) {
                                             return _compare(entry.first, table, column) < 0;
                                         });
        return it != _entries.end() && _compare(it->first, table, column) == 0 ? it
                                                                               : _entries.end();
    }
    size_t count(const std::string& key) const { return find(key) != end() ? 1 : 0; }
    /// The entry that holds the attribute: an object has a few dozen at most, and comparing
    /// pointers costs less than comparing keys.
    const_iterator findAttribute(const CIPrstAttr* attribute) const {
        return std::find_if(_entries.begin(), _entries.end(), [attribute](const value_type& entry) {
            return entry.second == attribute;
        });
    }

    /// The entry of the key and whether it was added; a present key changes nothing (and is
    /// not moved from).
    std::pair<const_iterator, bool> try_emplace(std::string&& key, CIPrstAttr* attribute) {
        if (_entries.capacity() == 0)
            _entries.reserve(kFirstCapacity);
        const auto it = _lowerBound(key);
        if (it != _entries.end() && it->first == key)
            return {it, false};
        return {_entries.emplace(it, std::move(key), attribute), true};
    }
    std::pair<const_iterator, bool> try_emplace(const std::string& key, CIPrstAttr* attribute) {
        return try_emplace(std::string(key), attribute);
    }
    const_iterator erase(const_iterator position) { return _entries.erase(position); }

private:
    // Room for a binding's attributes in one small block.
    static constexpr size_t kFirstCapacity = 24;

    /// The key against the table, a backslash and the column, in the strings' byte order.
    static int _compare(std::string_view key, std::string_view table, std::string_view column) {
        if (const int c = key.compare(0, table.size(), table); c != 0)
            return c;
        const std::string_view rest = key.substr(table.size());
        if (rest.empty())
            return -1;
        if (rest.front() != '\\')
            return static_cast<unsigned char>(rest.front()) < static_cast<unsigned char>('\\')
                       ? -1
                       : 1;
        return rest.substr(1).compare(column);
    }
    template <class IT> static IT _lowerBound(IT first, IT last, const std::string& key) {
        return std::lower_bound(first, last, key,
                                [](const value_type& entry, const std::string& wanted) {
                                    return entry.first < wanted;
                                });
    }
    const_iterator _lowerBound(const std::string& key) const {
        return _lowerBound(_entries.begin(), _entries.end(), key);
    }
    std::vector<value_type>::iterator _lowerBound(const std::string& key) {
        return _lowerBound(_entries.begin(), _entries.end(), key);
    }

    std::vector<value_type> _entries;
};

} // namespace qel
