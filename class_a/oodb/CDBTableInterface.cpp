// class_a/oodb/CDBTableInterface.cpp
#include "class_a/oodb/CDBTableInterface.h"

#include "class_a/oodb/CDBAbstractFactoryThreadFacade.h"
#include "class_a/oodb/CDBAccessorI.h"
#include "class_a/oodb/CDBBaseSession.h"
#include "class_a/oodb/CDBController.h"
#include "class_a/oodb/CDBErrorCodeMap.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBInternalTransaction.h"
#include "class_a/oodb/CDBPrecompiledStatement.h"
#include "class_a/oodb/CDBPrototypeMgr.h"
#include "class_a/oodb/CDBStatementText.h"
#include "class_a/oodb/CDBTableInterfaceProxy.h"
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb/CDBTagSpec.h"

#include <cstdio>

namespace qel {

namespace {

// Builds and keeps the precompiled statements of one open table. The constructor gets an internal
// transaction and an error-code map from the proxy's facade and prepares the type maps; create
// then takes a tag spec through cursor choice, text expansion and precompilation, and hands the
// result to _insertStmnt. That method and deleteStmnt change _statements and _cursorsInUse
// together, so an id counts as used for as long as its statement is stored.
std::string keyText(double key) {
    // The largest double has 309 digits before the point; a sign, the point and six decimals make
    // 317 characters, so the text fits.
    char buffer[400];
    std::snprintf(buffer, sizeof(buffer), "%lf", key);
    return buffer;
}

// Prefers the session's controller and falls back to the accessor's; null when neither has one, so
// callers must test the result.
CDBController* controllerOf(CDBTableInterfaceProxy* proxy) {
    if (proxy == nullptr)
        return nullptr;
    if (proxy->session() != nullptr && proxy->session()->controller() != nullptr)
        return proxy->session()->controller();
    return proxy->accessor() != nullptr ? proxy->accessor()->controller() : nullptr;
}

} // namespace

CDBTableInterface::CDBTableInterface(CDBTableInterfaceProxy* proxy, const CStringMap& first,
                                     const CStringMap& second)
    : _proxy(proxy),
      _factory(proxy != nullptr ? static_cast<CDBAbstractFactoryFacade*>(proxy->facade())
                                : nullptr) {
    if (_factory == nullptr)
        QEL_THROW(CDBException<13>, "CDBTableInterface::CDBTableInterface",
                  CMessage("Unable to create a table interface for table '%1'.") << tableName(),
                  CMessage("The session has no thread facade."));
    CDBInternalTransaction* internal = nullptr;
    _factory->createInternalTransaction(internal);
    _internalTransaction.reset(internal);
    _functionTypes.set(CDBTagNames::max(), CDBFieldType::dbTypeAnyNumeric());
    _functionTypes.set(CDBTagNames::min(), CDBFieldType::dbTypeAnyNumeric());
    _functionTypes.set(CDBTagNames::avg(), CDBFieldType::dbTypeAnyNumeric());
    _functionTypes.set(CDBTagNames::count(), CDBFieldType::dbTypeNumeric());
    _functionTypes.set(CDBTagNames::sum(), CDBFieldType::dbTypeAny());
    _functionTypes.set(CDBTagNames::utcTime(), CDBFieldType::dbTypeNumeric());
    _functionTypes.set(CDBTagNames::genId(), CDBFieldType::dbTypeInt64());
    _functionTypes.set(CDBTagNames::startValue(), CDBFieldType::dbTypeLong());
    _firstFields = CDBPrototypeMgr::upperKeys(first);
    _secondFields = CDBPrototypeMgr::upperKeys(second);
    CDBErrorCodeMap* errorCodes = nullptr;
    _factory->createErrorCodeMap(errorCodes);
    _errorCodes.reset(errorCodes);
}

// The explicit order matters: statements were given a handle from the internal transaction, so
// they go before it. Left to reverse declaration order, _internalTransaction would be destroyed
// first.
CDBTableInterface::~CDBTableInterface() {
    _errorCodes.reset();
    _statements.clear();
    _internalTransaction.reset();
}

int32_t CDBTableInterface::currentPosition() {
    return -1;
}

bool CDBTableInterface::isDeleted() {
    return false;
}

// The std::string argument selects the engine's virtual overload, so this does not call itself;
// 12.5 is sought as "12.500000".
int32_t CDBTableInterface::seekKey(double key) {
    return seekKey(keyText(key));
}

int32_t CDBTableInterface::seekKeyFrom(double key) {
    return seekKeyFrom(keyText(key));
}

const std::string& CDBTableInterface::tableName() const {
    static const std::string none;
    return _proxy != nullptr ? _proxy->name() : none;
}

// A spec with a fixed number (not -1) gets its id without a check against _cursorsInUse, so two
// statements may share one.
int32_t CDBTableInterface::_cursorNumber(const CDBTagSpec& spec) {
    if (spec.cursorNumber() != -1)
        return CDBStatementText::cursorNumber(spec.cursorNumber(), spec.tableSeqNr(),
                                              _dynamicCounter, _currentTable);
    // Tries at most kCursorsPerTable numbers, so a table with no free number ends in the exception
    // and not in an endless loop.
    for (int32_t tries = 0; tries < CDBStatementText::kCursorsPerTable; ++tries) {
        const int32_t id =
            CDBStatementText::cursorNumber(-1, spec.tableSeqNr(), _dynamicCounter, _currentTable);
        if (_cursorsInUse.count(id) == 0)
            return id;
    }
    QEL_THROW(CDBException<5>, "CDBTableInterface::_cursorNumber",
              CMessage("Unable to allocate a cursor for statement '%1'.") << spec.tag(),
              CMessage("Every dynamic cursor number of the table is in use."));
}

bool CDBTableInterface::create(const std::string& name, const CDBTagSpec& spec,
                               const CStringMap& argumentTypes) {
    // A working copy, so the additions below leave the table's own maps unchanged. Without
    // argument types, statement kinds 0 and 3 start from the first field map and other kinds from
    // the second.
    CDBTypeStringMap types;
    if (!argumentTypes.empty())
        types = CDBPrototypeMgr::upperKeys(argumentTypes);
    else if (spec.statementKind() == 0 || spec.statementKind() == 3)
        types = _firstFields;
    else
        types = _secondFields;

    // Choosing an id reserves nothing; _insertStmnt records it once the statement is stored, so a
    // failure below leaves the id free.
    const int32_t cursor = _cursorNumber(spec);
    CDBPrecompiledStatement* made = nullptr;
    _factory->createPrecompiledStatement(cursor, spec.statementKind(), made);
    std::unique_ptr<CDBPrecompiledStatement> statement(made);
    if (!statement)
        QEL_THROW(CDBException<5>, "CDBTableInterface::create",
                  CMessage("Unable to precompile statement '%1'.") << spec.statement(),
                  CMessage("Illegal arguments."));
    statement->setTransactionHandle(_internalTransaction->handle(spec.accessKind()));

    const std::string suffix = statement->clause();
    std::string keyList;
    const std::string text = CDBStatementText::expand(spec, tableName(), suffix, types, keyList);
    // Added only after expand has been given the field map, so that functions such as count are
    // not taken for columns there.
    for (const auto& [function, type] : _functionTypes)
        types.set(function, type);
    CDBStatementText::argumentTypes(spec.argNames(), spec.argTypes(), types);

    if (!statement->precompile(name, text, keyList, types, spec.textMode(), suffix)) {
        // Told while the statement still exists, because it receives a pointer to it; the
        // statement is then freed before the throw.
        _internalTransaction->failed(spec.textMode(), statement.get());
        statement.reset();
        QEL_THROW(CDBException<5>, "CDBTableInterface::create",
                  CMessage("Unable to precompile statement '%1'.") << text,
                  CMessage("Illegal arguments."));
    }
    _internalTransaction->committed();
    _insertStmnt(name, std::move(statement), cursor);
    return true;
}

void CDBTableInterface::_insertStmnt(const std::string& name,
                                     std::unique_ptr<CDBPrecompiledStatement> statement,
                                     int32_t cursor) {
    // The first statement under a name wins: the new one is destroyed with the parameter that owns
    // it, and its cursor id is not recorded.
    if (_statements.count(name) != 0) {
        if (CDBController* controller = controllerOf(_proxy))
            controller->log(CException::Error, CMessage("Attempt to insert statement '%1' twice.")
                                                   << name);
        return;
    }
    _statements.emplace(name, Statement{std::move(statement), cursor});
    _cursorsInUse.insert(cursor);
}

void CDBTableInterface::deleteStmnt(const std::string& name) {
    const auto it = _statements.find(name);
    if (it == _statements.end())
        QEL_THROW(CDBException<7>, "CDBTableInterface::deleteStmnt",
                  CMessage("Unable to find precompiled statement '%1'.") << name,
                  CMessage("No such statement."));
    std::unique_ptr<CDBPrecompiledStatement> statement = std::move(it->second.statement);
    // Erasing by iterator drops one entry. If two statements share id 5, erasing by value would
    // remove both entries and show 5 as free while one statement still uses it.
    const auto used = _cursorsInUse.find(it->second.cursor);
    if (used != _cursorsInUse.end())
        _cursorsInUse.erase(used);
    _statements.erase(it);
}

CDBPrecompiledStatement* CDBTableInterface::findStmnt(const std::string& name) const {
    const auto it = _statements.find(name);
    return it == _statements.end() ? nullptr : it->second.statement.get();
}

int32_t CDBTableInterface::cursorOf(const std::string& name) const {
    const auto it = _statements.find(name);
    return it == _statements.end() ? -1 : it->second.cursor;
}

// Equal sizes plus each name found with the same type mean that the maps match both ways. First
// maps and table names are not compared, so interfaces of different tables can be equal.
bool CDBTableInterface::operator==(const CDBTableInterface& other) const {
    if (_secondFields.size() != other._secondFields.size())
        return false;
    for (const auto& [field, type] : _secondFields) {
        const auto it = other._secondFields.find(field);
        if (it == other._secondFields.end() || it->second != type)
            return false;
    }
    return true;
}

} // namespace qel
