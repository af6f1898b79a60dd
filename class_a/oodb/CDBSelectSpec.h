// class_a/oodb/CDBSelectSpec.h
#pragma once
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <string>

namespace qel {

/// One select, count, derived-value or row-changing request handed to the database facade: the
/// table or statement, the key condition of a traversal, the columns, named arguments (keys
/// compared without regard to case), the kind, the traversing tag and the caller's extra
/// condition.
class CDBSelectSpec {
public:
    static constexpr int32_t kSelect = 1;
    static constexpr int32_t kCount = 2;
    /// A statement that returns no rows.
    static constexpr int32_t kExecute = 3;

    CDBSelectSpec() : _arguments(true) {}
    CDBSelectSpec(const CDBSelectSpec&) = default;
    /// Every member but the traversing tag, which keeps its value.
    CDBSelectSpec& operator=(const CDBSelectSpec& other);
    /// The same, taking the other's members.
    CDBSelectSpec& operator=(CDBSelectSpec&& other);
    ~CDBSelectSpec();

    const std::string& statement() const { return _statement; }
    void setStatement(const std::string& statement) { _statement = statement; }
    const std::string& selection() const { return _selection; }
    void setSelection(const std::string& selection) { _selection = selection; }
    const std::string& fields() const { return _fields; }
    void setFields(const std::string& fields) { _fields = fields; }
    const CStringMap& arguments() const { return _arguments; }
    /// The pairs of the map; keys still compare without regard to case.
    void setArguments(const CStringMap& arguments) { _arguments = arguments; }
    void setArgument(const std::string& key, const std::string& value) { _arguments[key] = value; }
    /// The argument's value, or "NO_VALUE_FOUND" when it is absent.
    const std::string& argument(const std::string& key) const;
    int32_t kind() const { return _kind; }
    void setKind(int32_t kind) { _kind = kind; }
    const std::string& traverseTag() const { return _traverseTag; }
    void setTraverseTag(const std::string& tag) { _traverseTag = tag; }
    const std::string& constraint() const { return _constraint; }
    void setConstraint(const std::string& constraint) { _constraint = constraint; }

    /// "NO_VALUE_FOUND".
    static const std::string& noValueFound();

private:
    std::string _statement;
    std::string _selection;
    std::string _fields;
    CStringMap _arguments;
    int32_t _kind = kSelect;
    std::string _traverseTag;
    std::string _constraint;
};

} // namespace qel
