// class_a/oodb/CDBTagSpec.cpp
#include "class_a/oodb/CDBTagSpec.h"

#include <utility>

namespace qel {

CDBTagSpec::CDBTagSpec(const CDBTagSpec& other)
    : _statement(other._statement), _argNames(other._argNames), _argTypes(other._argTypes),
      _tag(other._tag), _cursorNumber(other._cursorNumber), _textMode(other._textMode),
      _statementKind(other._statementKind), _accessKind(other._accessKind),
      _tableSeqNr(other._tableSeqNr),
      _adapterInfo(other._adapterInfo ? std::make_unique<AdapterInfo>(*other._adapterInfo)
                                      : nullptr) {}

CDBTagSpec& CDBTagSpec::operator=(const CDBTagSpec& other) {
    CDBTagSpec copy(other);
    swap(copy);
    return *this;
}

CDBTagSpec::~CDBTagSpec() = default;

CDBTagSpec CDBTagSpec::standard(const CDBTagNames::StandardTag& row, int32_t tableSeqNr) {
    CDBTagSpec spec;
    spec.setTag(row.tag);
    spec.setArgNames(row.argNames);
    spec.setArgTypes(row.argTypes);
    spec.setStatement(row.statement);
    spec.setAccessKind(row.accessKind);
    spec.setTextMode(row.textMode);
    spec.setStatementKind(row.statementKind);
    spec.setCursorNumber(row.cursorNumber);
    spec.setTableSeqNr(tableSeqNr);
    return spec;
}

void CDBTagSpec::swap(CDBTagSpec& other) noexcept {
    std::swap(_statement, other._statement);
    std::swap(_argNames, other._argNames);
    std::swap(_argTypes, other._argTypes);
    std::swap(_tag, other._tag);
    std::swap(_cursorNumber, other._cursorNumber);
    std::swap(_textMode, other._textMode);
    std::swap(_statementKind, other._statementKind);
    std::swap(_accessKind, other._accessKind);
    std::swap(_tableSeqNr, other._tableSeqNr);
    std::swap(_adapterInfo, other._adapterInfo);
}

} // namespace qel
