// class_a/prst_generic/CPrecmplStmntAdapterPart.cpp
#include "class_a/prst_generic/CPrecmplStmntAdapterPart.h"

#include "class_a/standard/CStringMap.h"

namespace qel {

namespace {
void keepOr(const CStringMap& map, const char* key, std::string& field) {
    const std::string value = map.getOr(key, std::string());
    if (!value.empty())
        field = value;
}
} // namespace

void CPrecmplStmntAdapterPart::string(const std::string& text) {
    const CStringMap map(text);
    keepOr(map, "table_alias", _tableAlias);
    keepOr(map, "column_name", _columnName);
    keepOr(map, "name_templ", _nameTemplate);
    keepOr(map, "type_templ", _typeTemplate);
}

std::string CPrecmplStmntAdapterPart::string() const {
    CStringMap map;
    map.set("table_alias", _tableAlias);
    map.set("column_name", _columnName);
    map.set("name_templ", _nameTemplate);
    map.set("type_templ", _typeTemplate);
    return map.string();
}

} // namespace qel
