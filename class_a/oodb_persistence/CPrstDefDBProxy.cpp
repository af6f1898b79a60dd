// class_a/oodb_persistence/CPrstDefDBProxy.cpp
#include "class_a/oodb_persistence/CPrstDefDBProxy.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb/CDBTagSpecs.h"
#include "class_a/oodb_persistence/CDBStatementFileReader.h"
#include "class_a/oodb_persistence/CDBStatementSpec.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstConverterTable.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/standard/qel_text.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qel {

CPrstDefDBProxy::CPrstDefDBProxy(const std::string& name, const CDBTypeStringMap& columnTypes,
                                 int32_t deferredOpening, CPrstDBSession* session)
    : CPrstDBProxy(name, columnTypes, session), _deferredOpening(deferredOpening) {
    setTraverseTag(CDBTagNames::fastSelectPk());
    registerConverters();
}

CPrstDefDBProxy::~CPrstDefDBProxy() = default;

void CPrstDefDBProxy::registerConverters() {
    for (const CPrstConverterTable::Row& row : CPrstConverterTable::rows()) {
        _fromConverters[row.tag] = row.makeFrom();
        _toConverters[row.tag] = row.makeTo();
    }
}

bool CPrstDefDBProxy::setUp(const CPrstTableSeqNrPtr& counter, int32_t, bool writeCheck,
                            CStringMap&) {
    _tagCounter = 0;
    _tableSeqNr = counter->value();
    CDBFacadePtr facade = session()->facade();
    const std::string& table = tableName();
    if (writeCheck && !writeDB(table)) {
        facade->setMode(2);
        return false;
    }

    std::map<std::string, CDBTagSpecs> entries;
    for (const CDBTagNames::StandardTag& row : CDBTagNames::standardTags()) {
        CDBTagSpec spec = CDBTagSpec::standard(row, _tableSeqNr);
        if (row.argNames.empty())
            spec.setArgNames(CDBTagNames::noKeyDefined());
        CDBTagSpecs entry(row.tag, ++_tagCounter);
        entry.insert(row.tag, spec);
        entries.emplace(row.tag, entry);
    }
    const auto entry = [&entries](const std::string& tag) -> CDBTagSpecs& {
        return entries.at(tag);
    };

    facade->attachTable(table, session()->databasePath());
    CDBTypeStringMap reported;
    facade->columnTypes(table, reported);
    bindConverters(facade->tableColumns(table));

    for (const std::string* tag :
         {&CDBTagNames::fastSelectPk(), &CDBTagNames::fastSelectPkLt(),
          &CDBTagNames::fastSelectPkGt(), &CDBTagNames::fastSelectFwdPkRange(),
          &CDBTagNames::fastSelectBwdPkRange(), &CDBTagNames::selectWithPrimaryKey()})
        _registerTag(entry(*tag));
    _openIfReq(facade, table, entry(CDBTagNames::selectWithPrimaryKey()));
    setCreateTag(CDBTagNames::selectWithPrimaryKey());
    _registerTag(entry(CDBTagNames::selectLargestPrimaryKey()));
    _openIfReq(facade, table, entry(CDBTagNames::selectLargestPrimaryKey()));
    _openCursorPair(facade, entry(CDBTagNames::selectForCursor()),
                    entry(CDBTagNames::selectSingleForCursor()), table);
    _openCursorPair(facade, entry(CDBTagNames::updateLongUsingCursor()),
                    entry(CDBTagNames::updateShortUsingCursor()), table);
    _openCursorPair(facade, entry(CDBTagNames::deleteLongUsingCursor()),
                    entry(CDBTagNames::deleteShortUsingCursor()), table);
    _openIfReq(facade, table, entry(CDBTagNames::fastSelectPk()));
    for (const std::string* tag :
         {&CDBTagNames::insertAllFields(), &CDBTagNames::insertWithPrimaryKey(),
          &CDBTagNames::nextPkFromGenerator()})
        _registerTag(entry(*tag));
    _openIfReq(facade, table, entry(CDBTagNames::nextPkFromGenerator()));
    _registerTag(entry(CDBTagNames::setPkGeneratorValue()));
    _openIfReq(facade, table, entry(CDBTagNames::setPkGeneratorValue()));
    for (const std::string* tag :
         {&CDBTagNames::updateWithoutCursor(), &CDBTagNames::deleteWithoutCursor(),
          &CDBTagNames::selectPkLowerBound(), &CDBTagNames::selectPkUpperBound()})
        _registerTag(entry(*tag));
    for (const std::string* tag :
         {&CDBTagNames::insertAllFields(), &CDBTagNames::insertWithPrimaryKey(),
          &CDBTagNames::updateWithoutCursor(), &CDBTagNames::deleteWithoutCursor()})
        _openIfReq(facade, table, entry(*tag));
    _registerCatalogueStatements();

    facade->setUpDone(true);
    return true;
}

void CPrstDefDBProxy::_registerCatalogueStatements() {
    // The named statements of the catalogue whose table group holds this table; they open on
    // their first use (or now, when the catalogue asks them to be precompiled).
    for (const auto& [name, statement] : session()->controller()->statementReader().statements()) {
        // Templated statements are a derived proxy's, expanded per count of values.
        if (!statement.genericArgs().empty() || !inTableGroup(statement.group()))
            continue;
        CDBTagSpec spec;
        spec.setTag(name);
        spec.setStatementKind(2);
        spec.setTextMode(3);
        spec.setAccessKind(4);
        spec.setArgNames(statement.argNames().empty() ? CDBTagNames::noKeyDefined()
                                                      : statement.argNames());
        spec.setArgTypes(statement.argTypes());
        spec.setStatement(statement.statement());
        spec.setCursorNumber(static_cast<int32_t>(statement.cursorNumber()));
        spec.setTableSeqNr(_tableSeqNr);
        CDBTagSpecs entry(name, ++_tagCounter);
        entry.insert(name, spec);
        _registerTag(entry);
        if (statement.precompile())
            _openStatement(entry);
    }
}

void CPrstDefDBProxy::_openIfReq(CDBFacadePtr& facade, const std::string& table,
                                 CDBTagSpecs& entry) {
    if (_deferredOpening != 0) {
        _queueTag(entry);
        return;
    }
    if (!facade->openStatement(table, entry))
        QEL_THROW(CDBException<14>, "CPrstDefDBProxy::_openIfReq",
                  CMessage("Unable to open precompiled statement."),
                  CMessage("Statement %1 in table %2 is illegal.") << entry.name() << table);
}

void CPrstDefDBProxy::_openCursorPair(CDBFacadePtr& facade, CDBTagSpecs& longEntry,
                                      CDBTagSpecs& shortEntry, const std::string& table) {
    switch (session()->prepareMode()) {
    case 256:
        _registerTag(shortEntry);
        _openIfReq(facade, table, shortEntry);
        break;
    case 512:
        _registerTag(longEntry);
        _registerTag(shortEntry);
        _openIfReq(facade, table, longEntry);
        _openIfReq(facade, table, shortEntry);
        break;
    default:
        break;
    }
}

bool CPrstDefDBProxy::writeDB(const std::string& table) {
    std::string file = table;
    qel_text::trimLeft(file, '"', 0);
    qel_text::trimRight(file, '"', 0);
    file += "zz";
    // A table named by the database alone is a file beside the database.
    if (file.empty() || file[0] != '/')
        file = session()->databasePath() + "/" + file;
    try {
        // A link in the test file's place is not followed: nothing is made elsewhere.
        const int descriptor =
            ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0)
            QEL_THROW_SYSTEM(CPrstException<3>, "CDBProxy::writeDB",
                             CMessage("Unable to create or open database '%1'.") << table, errno);
        ::close(descriptor);
        ::unlink(file.c_str());
        return true;
    } catch (CException& e) {
        e.report(session()->controller()->masterController()->exceptionFacade());
        return false;
    }
}

void CPrstDefDBProxy::bindConverters(const CDBTypeStringMap& columns) {
    CDBTypeStringMap declared = columnTypes();
    for (const auto& [column, tag] : columns) {
        if (!declared.exists(column)) {
            _bind(column, tag, tag);
            continue;
        }
        _bind(column, declared.get(column), tag);
        declared.erase(column);
    }
    for (const auto& [column, tag] : declared)
        _bind(column, tag, tag);
}

void CPrstDefDBProxy::_bind(const std::string& column, const std::string& converterTag,
                            const std::string& columnTag) {
    const auto from = _fromConverters.find(converterTag);
    const auto to = _toConverters.find(converterTag);
    fromFunctor().setConverter(column, from == _fromConverters.end() ? nullptr : from->second.get(),
                               columnTag);
    toFunctor().setConverter(column, to == _toConverters.end() ? nullptr : to->second.get(),
                             columnTag);
}

} // namespace qel
