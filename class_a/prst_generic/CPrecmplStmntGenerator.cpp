// class_a/prst_generic/CPrecmplStmntGenerator.cpp
#include "class_a/prst_generic/CPrecmplStmntGenerator.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/standard/qel_text.h"

namespace qel {

namespace {
std::string trimmedRight(std::string text) {
    qel_text::trimRight(text, ' ');
    return text;
}
} // namespace

CPrecmplStmntGenerator::CPrecmplStmntGenerator(const CPrecmplStmntAdapter& adapter,
                                               const std::string& tag,
                                               const std::string& statement,
                                               const std::string& argNames,
                                               const std::string& argTypes)
    : _argNames(argNames), _argTypes(argTypes), _statement(statement), _tag(tag),
      _adapter(adapter) {}

std::string CPrecmplStmntGenerator::_expand(const std::string& text, const std::string& with,
                                            const char* method, const char* message,
                                            const char* reason) const {
    const std::string placeholder = "<<" + _adapter.name() + ">>";
    const size_t at = text.find(placeholder);
    if (at == std::string::npos)
        QEL_THROW(CPrstException<14>, method, CMessage(message) << _adapter.name() << text,
                  CMessage(reason));
    return text.substr(0, at) + with + text.substr(at + placeholder.size());
}

std::string CPrecmplStmntGenerator::_list(int32_t count, bool names) const {
    std::string list;
    for (const auto& part : _adapter) {
        const std::string item = trimmedRight(names ? part->nameTemplate() : part->typeTemplate());
        for (int32_t n = 1; n <= count; ++n)
            list += (list.empty() ? "" : ",") + item + (names ? "_" + std::to_string(n) : "");
    }
    return list;
}

std::string CPrecmplStmntGenerator::_createPlaceholders(int32_t count) const {
    std::string conditions;
    for (const auto& part : _adapter) {
        std::string condition =
            trimmedRight(part->tableAlias()) + "." + part->columnName() + " IN (";
        for (int32_t n = 1; n <= count; ++n)
            condition += n == 1 ? " ?" : ",?";
        conditions += (conditions.empty() ? "" : " AND ") + condition + " )";
    }
    return _expand(_statement, " " + conditions + " ",
                   "CPrecmplStmntGenerator::_createPlaceholders",
                   "Unable to find placeholder '<<%1>>' in sql statement template '%2'.",
                   "Placeholder/SQL statement mismatch.");
}

std::string CPrecmplStmntGenerator::_createArgNames(int32_t count) const {
    return _expand(_argNames, _list(count, true), "CPrecmplStmntGenerator::_createArgNames",
                   "Unable to find template '<<%1>>' in column name list '%2'.",
                   "No template for requested name.");
}

std::string CPrecmplStmntGenerator::_createArgTypes(int32_t count) const {
    return _expand(_argTypes, _list(count, false), "CPrecmplStmntGenerator::_createArgTypes",
                   "Unable to find template '<<%1>>' in type list '%2'.",
                   "No template for requested type.");
}

void CPrecmplStmntGenerator::generate(int32_t count, CDBTagSpec& spec) const {
    spec.setStatement(_createPlaceholders(count));
    spec.setArgNames(_createArgNames(count));
    spec.setArgTypes(_createArgTypes(count));
}

} // namespace qel
