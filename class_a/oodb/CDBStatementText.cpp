// class_a/oodb/CDBStatementText.cpp
#include "class_a/oodb/CDBStatementText.h"

#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb/CDBTagSpec.h"
#include "class_a/standard/qel_text.h"

#include <algorithm>

namespace qel {

namespace {

/// Each name followed by the suffix, joined by ",".
std::string joined(const std::vector<std::string>& names, const char* suffix) {
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty())
            out += ',';
        out += name;
        out += suffix;
    }
    return out;
}

/// "?" once per name, joined by ",".
std::string marks(size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += i == 0 ? "?" : ",?";
    return out;
}

void replaceFirst(std::string& text, const std::string& placeholder, const std::string& value) {
    const size_t at = text.find(placeholder);
    if (at != std::string::npos)
        text.replace(at, placeholder.size(), value);
}

} // namespace

std::vector<std::string> CDBStatementText::fieldNames(const CStringMap& typeMap) {
    std::vector<std::string> names;
    names.reserve(typeMap.size());
    for (const auto& pair : typeMap)
        names.push_back(pair.first);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string CDBStatementText::upperCase(const std::string& text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string CDBStatementText::buildText(const std::string& statement, int32_t textMode,
                                        const std::string& clause, const CStringMap& typeMap) {
    if (textMode == 1)
        return statement + " " + clause;
    if (textMode == 0)
        return statement + " " + joined(fieldNames(typeMap), "");
    return statement;
}

void CDBStatementText::replaceAll(std::string& text, const std::string& placeholder,
                                  const std::string& value) {
    if (placeholder.empty())
        return;
    size_t at = text.find(placeholder);
    while (at != std::string::npos) {
        text.replace(at, placeholder.size(), value);
        at = text.find(placeholder, at + value.size());
    }
}

void CDBStatementText::replaceTableNames(std::string& text, const std::string& tableName) {
    replaceAll(text, CDBTagNames::tablePlaceholder(), tableName);
    replaceAll(text, CDBTagNames::upperTablePlaceholder(), upperCase(tableName));
}

std::string CDBStatementText::fieldKeyList(const std::string& text, const CStringMap& typeMap,
                                           const std::string& argNames) {
    const auto has = [&text](const std::string& placeholder) {
        return text.find(placeholder) != std::string::npos;
    };
    std::string keys;
    if (has(CDBTagNames::fieldsPlaceholder()) ||
        (has(CDBTagNames::fieldNamesPlaceholder()) && has(CDBTagNames::fieldValuesPlaceholder())))
        keys = joined(fieldNames(typeMap), "");
    if (argNames != CDBTagNames::noKeyDefined()) {
        keys += kArgumentMark;
        keys += argNames;
    }
    return keys;
}

void CDBStatementText::expandFields(std::string& text, const CStringMap& typeMap) {
    const std::vector<std::string> names = fieldNames(typeMap);
    replaceFirst(text, CDBTagNames::fieldsPlaceholder(), joined(names, "=?") + " ");
    replaceFirst(text, CDBTagNames::fieldNamesPlaceholder(), joined(names, "") + " ");
    replaceFirst(text, CDBTagNames::fieldValuesPlaceholder(), marks(names.size()) + " ");
}

void CDBStatementText::argumentTypes(const std::string& argNames, const std::string& argTypes,
                                     CStringMap& typeMap) {
    std::string names = argNames, types = argTypes, name, type;
    while (qel_text::token(names, ',', name) && qel_text::token(types, ',', type)) {
        if (name != CDBTagNames::noKeyDefined())
            typeMap[name] = type;
    }
}

std::string CDBStatementText::expand(const CDBTagSpec& spec, const std::string& tableName,
                                     const std::string& clause, const CStringMap& typeMap,
                                     std::string& keyList) {
    std::string text = buildText(spec.statement(), spec.textMode(), clause, typeMap);
    replaceTableNames(text, tableName);
    keyList = fieldKeyList(text, typeMap, spec.argNames());
    expandFields(text, typeMap);
    return text;
}

int32_t CDBStatementText::cursorNumber(int32_t cursorIndex, int32_t tableSeqNr,
                                       int32_t& dynamicCounter, int32_t& currentTable) {
    // 64-bit products, cut to 32 bits as the ids are.
    if (cursorIndex == -1) {
        dynamicCounter = static_cast<int32_t>((static_cast<int64_t>(dynamicCounter) + 1) %
                                              kCursorsPerTable);
        if (tableSeqNr != -1)
            currentTable = tableSeqNr;
        return static_cast<int32_t>(static_cast<int64_t>(kCursorsPerTable) * currentTable +
                                    dynamicCounter + kDynamicCursorBase);
    }
    currentTable = tableSeqNr;
    return static_cast<int32_t>(static_cast<int64_t>(kCursorsPerTable) * currentTable +
                                cursorIndex);
}

} // namespace qel
