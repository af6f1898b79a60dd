// class_a/oodb/CDBTransaction.cpp
#include "class_a/oodb/CDBTransaction.h"

#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBPrecompiledStatement.h"
#include "class_a/oodb/CDBTableInterface.h"
#include "class_a/oodb/CDBTableInterfaceProxy.h"
#include "class_a/oodb/CDBTransParam.h"

#include <vector>

namespace qel {

CDBTransaction::CDBTransaction(CDBTableInterfaceProxy* proxy, const CDBTransParam& param)
    : _proxy(proxy),
      _mode(param.mode() == CDBTransParam::AdaptToAnyAccess ? CDBTransParam::ReadOnlyAccess
                                                            : param.mode()) {
    _setTransaction(param);
}

CDBTransaction::~CDBTransaction() = default;

void CDBTransaction::begin(int32_t, int32_t) {}

bool CDBTransaction::upgrade(const CDBTransParam&, int32_t, CDBTransNotify&) {
    return false;
}

bool CDBTransaction::reset(const CDBTransParam& param) {
    _statements.clear();
    _current = nullptr;
    return _setTransaction(param);
}

bool CDBTransaction::_setTransaction(const CDBTransParam& param) {
    CDBTableInterface* table = _proxy != nullptr ? _proxy->table() : nullptr;
    // Every name is looked up before anything is bound, so that a request naming a statement
    // the table does not hold binds nothing.
    std::vector<std::pair<int32_t, CDBPrecompiledStatement*>> found;
    for (const auto& [cursor, name] : param.statements()) {
        CDBPrecompiledStatement* statement = table != nullptr ? table->findStmnt(name) : nullptr;
        if (statement == nullptr)
            QEL_THROW(CDBException<5>, "CDBTransaction::_setTransaction",
                      CMessage("Unable to find precompiled statement '%1'.") << name,
                      CMessage("No such statement."));
        found.emplace_back(cursor, statement);
    }
    for (const auto& [cursor, statement] : found) {
        if (_current == nullptr)
            _current = statement;
        _statements[cursor] = statement;
    }
    _replace = param.replace();
    return _replace;
}

bool CDBTransaction::_setTransaction(const std::string& name, bool apply) {
    for (const auto& entry : _statements) {
        CDBPrecompiledStatement* statement = entry.second;
        if (statement != nullptr && statement->name() == name) {
            _current = statement;
            statement->setTransaction(this);
            if (apply)
                begin(_mode, _state);
            return true;
        }
    }
    QEL_THROW(CDBException<5>, "CDBTransaction::_setTransaction",
              CMessage("Failed to select precompiled statement '%1'.") << name,
              CMessage("No such statement."));
}

void CDBTransaction::setStatement(int32_t cursorNumber, CDBPrecompiledStatement* statement) {
    _statements[cursorNumber] = statement;
}

CDBFieldSet* CDBTransaction::forwardToStatement(intptr_t first, intptr_t second, intptr_t third) {
    return _current != nullptr ? _current->fields(first, second, third) : nullptr;
}

void CDBTransaction::setMode(int32_t mode) {
    if (mode != CDBTransParam::AdaptToAnyAccess)
        _mode = mode;
}

bool CDBTransaction::acceptsMode(int32_t mode) const {
    if (mode == CDBTransParam::AdaptToAnyAccess)
        return true;
    return !(_mode > 1 && _mode != mode);
}

} // namespace qel
