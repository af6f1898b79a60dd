// class_a/prst_generic/CPrecmplStmntAdapter.cpp
#include "class_a/prst_generic/CPrecmplStmntAdapter.h"

namespace qel {

namespace {
const char* const kPlaceholderKey = "placeholder_templ";
}

CPrecmplStmntAdapter::CPrecmplStmntAdapter(const std::string& name,
                                           std::unique_ptr<CPrecmplStmntAdapterPart> part)
    : _name(name) {
    addPart(std::move(part));
}

CPrecmplStmntAdapter::CPrecmplStmntAdapter(const CPrecmplStmntAdapter& other)
    : _name(other._name) {
    for (const auto& part : other._parts)
        _parts.push_back(std::make_unique<CPrecmplStmntAdapterPart>(*part));
}

CPrecmplStmntAdapter::CPrecmplStmntAdapter(const CDBTagSpec::AdapterInfo& info) {
    for (const auto& [key, map] : info) {
        if (key == kPlaceholderKey) {
            _name = map.getOr(kPlaceholderKey, std::string());
            continue;
        }
        auto part = std::make_unique<CPrecmplStmntAdapterPart>();
        part->string(map.string());
        addPart(std::move(part));
    }
}

void CPrecmplStmntAdapter::addPart(std::unique_ptr<CPrecmplStmntAdapterPart> part) {
    if (part != nullptr)
        _parts.push_back(std::move(part));
}

std::unique_ptr<CDBTagSpec::AdapterInfo> CPrecmplStmntAdapter::adapterInfo() const {
    auto info = std::make_unique<CDBTagSpec::AdapterInfo>();
    CStringMap placeholder;
    placeholder.set(kPlaceholderKey, _name);
    (*info)[kPlaceholderKey] = placeholder;
    for (const auto& part : _parts)
        (*info)[part->tableAlias() + "." + part->columnName()] = CStringMap(part->string());
    return info;
}

} // namespace qel
