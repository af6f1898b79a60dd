// class_a/oodb_persistence/CDBTableGroupSpec.h
#pragma once
#include <set>
#include <string>

namespace qel {

/// One group of the table-group catalogue: the table names and glob patterns it covers.
class CDBTableGroupSpec {
public:
    using Tables = std::set<std::string>;

    CDBTableGroupSpec() = default;
    CDBTableGroupSpec(const CDBTableGroupSpec& other) = default;
    CDBTableGroupSpec& operator=(const CDBTableGroupSpec& other) = default;
    virtual ~CDBTableGroupSpec();

    const std::string& group() const { return _group; }
    void setGroup(const std::string& group) { _group = group; }
    const std::string& description() const { return _description; }
    void setDescription(const std::string& description) { _description = description; }
    const Tables& tables() const { return _tables; }

    /// Replaces the entries by the items of a comma list, each without surrounding blanks.
    void setTables(const std::string& list);
    /// True when an entry equals the table name or, as a glob pattern, matches all of it.
    bool contains(const std::string& table) const;

    /// The glob of the entries, with the syntax of fnmatch without flags: "*", "?", "[...]"
    /// sets with ranges, negated by "!" or "^", and backslash escapes; letter case counts.
    static bool globMatch(const std::string& pattern, const std::string& name);

private:
    std::string _group;
    std::string _description;
    Tables _tables;
};

} // namespace qel
