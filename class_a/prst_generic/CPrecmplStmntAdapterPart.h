// class_a/prst_generic/CPrecmplStmntAdapterPart.h
#pragma once
#include "class_a/standard/CObject.h"

#include <string>

namespace qel {

/// One column a statement adapter compares with a list of values: the table alias and column
/// written into the condition, the stem of the argument names and the type tag of each value.
class CPrecmplStmntAdapterPart : public CObject {
public:
    CPrecmplStmntAdapterPart() = default;
    CPrecmplStmntAdapterPart(const std::string& tableAlias, const std::string& columnName,
                             const std::string& nameTemplate, const std::string& typeTemplate)
        : _tableAlias(tableAlias), _columnName(columnName), _nameTemplate(nameTemplate),
          _typeTemplate(typeTemplate) {}
    CPrecmplStmntAdapterPart(const CPrecmplStmntAdapterPart&) = default;
    CPrecmplStmntAdapterPart& operator=(const CPrecmplStmntAdapterPart&) = default;
    ~CPrecmplStmntAdapterPart() override = default;

    const std::string& tableAlias() const { return _tableAlias; }
    const std::string& columnName() const { return _columnName; }
    const std::string& nameTemplate() const { return _nameTemplate; }
    const std::string& typeTemplate() const { return _typeTemplate; }

    /// "table_alias", "column_name", "name_templ" and "type_templ" lines; an absent key or an
    /// empty value keeps the field.
    void string(const std::string& text) override;
    std::string string() const override;

private:
    std::string _tableAlias;
    std::string _columnName;
    std::string _nameTemplate;
    std::string _typeTemplate;
};

} // namespace qel
