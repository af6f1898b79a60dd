// class_a/prst_generic/CPrecmplStmntAdapter.h
#pragma once
#include "class_a/oodb/CDBTagSpec.h"
#include "class_a/prst_generic/CPrecmplStmntAdapterPart.h"

#include <memory>
#include <string>
#include <vector>

namespace qel {

/// The columns that replace one list placeholder ("<<name>>") of a templated statement, in
/// order. Its information form, kept with a precompiled statement's specification, holds the
/// parts by "alias.column", so an adapter rebuilt from it has its parts in that order.
class CPrecmplStmntAdapter {
public:
    using Parts = std::vector<std::unique_ptr<CPrecmplStmntAdapterPart>>;

    CPrecmplStmntAdapter(const std::string& name, std::unique_ptr<CPrecmplStmntAdapterPart> part);
    CPrecmplStmntAdapter(const CPrecmplStmntAdapter& other);
    explicit CPrecmplStmntAdapter(const CDBTagSpec::AdapterInfo& info);
    CPrecmplStmntAdapter& operator=(const CPrecmplStmntAdapter&) = delete;
    virtual ~CPrecmplStmntAdapter() = default;

    /// The placeholder name, without "<<" and ">>".
    const std::string& name() const { return _name; }
    Parts::const_iterator begin() const { return _parts.begin(); }
    Parts::const_iterator end() const { return _parts.end(); }
    size_t size() const { return _parts.size(); }
    void addPart(std::unique_ptr<CPrecmplStmntAdapterPart> part);
    /// A later part of the same alias and column replaces the earlier one.
    std::unique_ptr<CDBTagSpec::AdapterInfo> adapterInfo() const;

private:
    std::string _name;
    Parts _parts;
};

} // namespace qel
