// class_a/prst_generic/CPrecmplStmntGenerator.h
#pragma once
#include "class_a/oodb/CDBTagSpec.h"
#include "class_a/prst_generic/CPrecmplStmntAdapter.h"

#include <cstdint>
#include <string>

namespace qel {

/// Expands the first "<<name>>" of a templated statement's text, argument names and argument
/// types for N values: per adapter part "alias.column IN ( ?,...,? )" (parts joined by " AND "),
/// the names stem_1..stem_N and N copies of the type. Holds copies of what it was made from.
class CPrecmplStmntGenerator {
public:
    CPrecmplStmntGenerator(const CPrecmplStmntAdapter& adapter, const std::string& tag,
                           const std::string& statement, const std::string& argNames,
                           const std::string& argTypes);
    virtual ~CPrecmplStmntGenerator() = default;

    const std::string& tag() const { return _tag; }
    std::string _createPlaceholders(int32_t count) const;
    std::string _createArgNames(int32_t count) const;
    std::string _createArgTypes(int32_t count) const;
    /// Stores the statement, then the names, then the types; a failing expansion leaves what
    /// was stored before it.
    void generate(int32_t count, CDBTagSpec& spec) const;

private:
    /// The text with its first placeholder replaced; a text without one throws.
    std::string _expand(const std::string& text, const std::string& with, const char* method,
                        const char* message, const char* reason) const;
    /// Every part's names (stem_1..stem_N) or types (N copies), joined by ",".
    std::string _list(int32_t count, bool names) const;

    std::string _argNames;
    std::string _argTypes;
    std::string _statement;
    std::string _tag;
    CPrecmplStmntAdapter _adapter;
};

} // namespace qel
