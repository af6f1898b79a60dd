// class_a/security/CTableRightsEntry.h
#pragma once
#include "class_a/security/CAccessRights.h"

#include <cstdint>
#include <map>
#include <string>

namespace qel {

/// The rights of one domain per table. The table name "*" stands for every table: lookups fall
/// back to it, but a table's own entry wins over it, also when it holds fewer bits.
class CTableRightsEntry {
public:
    using Tables = std::map<std::string, CAccessRights>;
    using const_iterator = Tables::const_iterator;

    CTableRightsEntry() = default;
    CTableRightsEntry(const CTableRightsEntry& other) = default;
    /// Copy and swap.
    CTableRightsEntry& operator=(const CTableRightsEntry& other);
    virtual ~CTableRightsEntry() = default;

    /// The table has an entry of its own.
    bool contains(const std::string& table) const;
    /// There is an entry for the table or for "*".
    bool has(const std::string& table) const;

    // Two tests with different meanings: allows is any-of (the entry shares a bit with the
    // request, CAccessRights::allows), includes is all-of (the entry holds every requested
    // bit). Checks that need several rights together use includes.
    bool allowsOwn(const std::string& table, int32_t bits) const;
    /// allowsOwn for "*" or for the table.
    bool allows(const std::string& table, int32_t bits) const;
    bool includesOwn(const std::string& table, const CAccessRights& rights) const;
    /// includesOwn for "*" or for the table.
    bool includes(const std::string& table, const CAccessRights& rights) const;

    /// The table's own rights, else those of "*"; throws when neither exists.
    CAccessRights& operator[](const std::string& table);
    const CAccessRights& operator[](const std::string& table) const;

    /// Rights of 0 remove the table's own entry; others create or replace it.
    void set(const std::string& table, const CAccessRights& rights);
    /// Creates the table's entry with exactly these bits (0 too), or ORs them into it.
    void add(const std::string& table, int32_t bits);
    void add(const std::string& table, const CAccessRights& rights);
    /// Adds every table of the other entry.
    void add(const CTableRightsEntry& other);
    /// Removes the table's own entry; false when there was none.
    bool remove(const std::string& table);
    /// When the own entry holds all the given bits: clears them (an entry left at 0 goes) and
    /// returns true; otherwise changes nothing and returns false.
    bool removeRights(const std::string& table, const CAccessRights& rights);
    /// When the own entry holds any of the bits: clears them (an entry left at 0 goes) and
    /// returns true; otherwise changes nothing and returns false.
    bool removeRights(const std::string& table, int32_t bits);

    bool empty() const { return _tables.empty(); }
    const_iterator begin() const { return _tables.begin(); }
    const_iterator end() const { return _tables.end(); }

    void swap(CTableRightsEntry& other) { _tables.swap(other._tables); }

    /// "table:rights" pairs in table order joined by "/", e.g. "*:read/qel_domains:read,write".
    std::string toString() const;

private:
    const CAccessRights* _lookup(const std::string& table) const;

    Tables _tables;
};

} // namespace qel
